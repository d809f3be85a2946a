// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// bench_lists: long lists against short ones, rendered offscreen with Qt Quick's software
// renderer as the UI tests render them: the roster dialog (StudentsDialog.qml over a
// StudentDataSource) with 10 000 students against 10, and the question panel (QuestionPanel.qml
// over the exam controller's question model) with 2 000 cards against 10. Timed for each:
//   opening: the view made from its component, put in the window and drawn once (the first
//            frame that shows it); for the roster the model's build from the pulled exam is
//            included, as the press that opens it builds it; the question panel's model is filled
//            before, as the practice run fills it;
//   scrolling: frames drawn while the list moves by 60 px a frame (a quick flick, 3600 px/s at
//            60 frames a second) through 20 screens, so new rows or cards keep coming in; a short
//            list moves back and forth within its room instead (the 10-student grid, whose rows
//            all fit, within its 37 px, still showing ten rows each frame).
// Each frame is drawn synchronously (QQuickWindow::grabWindow: polish, sync, render, read back),
// so no frame waits for the render loop's timer. Printed: medians of the rounds, and the long
// lists' figures as ratios against the short ones' (target <= 1.2).
//
//   QT_QPA_PLATFORM=offscreen <build>/bench/bench_lists [rounds]   (default 7)

#include "bench_support.h"
#include "core/platform.h"
#include "core/service_registry.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "home/student_data_source.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class BenchSecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

QJsonArray students(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject {
            { QStringLiteral("student_id"), 1000 + i },
            { QStringLiteral("student_name"), QStringLiteral("考生%1").arg(i) },
            { QStringLiteral("job_code"), QStringLiteral("3001100%1").arg(i, 5, 10, QChar(u'0')) },
            { QStringLiteral("job_name"),
              QStringLiteral("国家税务总局北京市税务局一级行政执法员") },
            { QStringLiteral("practiced_count"), i % 5 },
            { QStringLiteral("not_practiced_count"), 4 - i % 5 },
        });
    return list;
}

struct Figures
{
    double buildMs = 0; // the model
    double openMs = 0; // to the first frame
    double frameMs = 0; // per scrolling frame
    int frames = 0;
};

// Opens the view of `url` with `properties` in `window`, draws it once, then scrolls its list
// named `listName` by one step a frame through 20 screens (a list with less room than that goes
// back and forth within it), and closes it again.
void openAndScroll(QQmlEngine &engine, QQuickWindow &window, const QString &url,
                   const QVariantMap &properties, const QString &listName, qreal step,
                   Figures &figures)
{
    QQmlComponent component(&engine, QUrl(url));
    if (component.isError())
        qFatal("bench_lists: %s", qPrintable(component.errorString()));
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
    auto *view = qobject_cast<QQuickItem *>(made.get());
    if (!view)
        qFatal("bench_lists: %s", qPrintable(component.errorString()));
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    window.grabWindow();
    figures.openMs = msSince(timer);

    auto *list = view->findChild<QQuickItem *>(listName);
    if (!list)
        qFatal("bench_lists: no %s", qPrintable(listName));
    const qreal screen = list->height();
    const int frames = int(20 * screen / step);
    timer.restart();
    for (int frame = 1; frame <= frames; ++frame) {
        // The room is measured again each frame: a list of cards of unequal height estimates it.
        const qreal room = std::max<qreal>(0, list->property("contentHeight").toReal() - screen);
        qreal y = frame * step;
        if (room < 20 * screen) {
            y = std::fmod(y, 2 * room);
            if (y > room)
                y = 2 * room - y;
        }
        list->setProperty("contentY", y);
        window.grabWindow();
    }
    figures.frameMs = msSince(timer) / frames;
    figures.frames = frames;
    // (A ListView counts its items, a TableView its rows.)
    const int length = std::max(list->property("count").toInt(), list->property("rows").toInt());
    if (length > 100 && list->property("contentY").toReal() < 19 * screen)
        qFatal("bench_lists: %s did not scroll", qPrintable(listName));
    // Closed, and its leftovers (items deleted later, scene graph nodes, the script engine's
    // garbage) cleared away, so that they do not weigh on the next view's opening.
    made.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.grabWindow();
    engine.collectGarbage();
}

// The roster for `rows` students; the grid moves a row (60 px) a frame.
Figures roster(QQmlEngine &engine, QQuickWindow &window, int rows)
{
    Figures figures;
    const QJsonArray list = students(rows);
    QElapsedTimer timer;
    timer.start();
    const std::optional<ExamRecord> exam
        = ExamRecord::fromJson(QJsonObject { { QStringLiteral("id"), 3001 },
                                             { QStringLiteral("name"), QStringLiteral("模拟考试") },
                                             { QStringLiteral("students"), list } });
    StudentDataSource source(exam->students, exam->id, nullptr, nullptr);
    figures.buildMs = msSince(timer);
    openAndScroll(engine, window, QStringLiteral("qrc:/Corvasse/StudentsDialog.qml"),
                  { { QStringLiteral("title"), QStringLiteral("模拟考试") },
                    { QStringLiteral("dataSource"), QVariant::fromValue(&source) } },
                  QStringLiteral("studentsTable"), 60, figures);
    // The press builds the roster's model, then opens the dialog: both before its first frame.
    figures.openMs += figures.buildMs;
    return figures;
}

// The question panel with `cards` questions of interview length; the list moves 60 px a frame.
Figures questions(QQmlEngine &engine, QQuickWindow &window, ExamLogic &exam, int cards)
{
    static const QStringList titles {
        QStringLiteral("近年来，“网红打卡地”在各地不断涌现，有的带火了当地经济，有的却很快门可罗雀"
                       "。对此，你怎么看？"),
        QStringLiteral(
            "单位要开展一次面向社区老年人的智能手机使用培训，领导交给你负责，你会如何组织？"),
        QStringLiteral("你和同事共同完成的方案被领导批评，同事却把责任推给你，你会怎么处理？"),
    };
    static const QString answer = QStringLiteral(
        "首先，要坚持以人民为中心，深入调查研究，摸清群众急难愁盼问题。其次，统筹协调各方力量，"
        "建立长效机制，做到有计划、有步骤、有检查。最后，及时总结经验，形成可复制可推广的做法，"
        "切实把好事办好、实事办实。");
    Figures figures;
    QList<Question> list;
    for (int i = 0; i < cards; ++i)
        list.append({ titles.at(i % titles.size()), answer.repeated(1 + i % 3) });
    QElapsedTimer timer;
    timer.start();
    exam.examQuestions()->replace(list);
    figures.buildMs = msSince(timer);
    openAndScroll(engine, window, QStringLiteral("qrc:/Corvasse/QuestionPanel.qml"),
                  { { QStringLiteral("examLogic"), QVariant::fromValue(&exam) } },
                  QStringLiteral("questionList"), 60, figures);
    exam.examQuestions()->replace({});
    return figures;
}

void report(const char *what, const char *small, const char *large, const std::vector<Figures> &few,
            const std::vector<Figures> &many)
{
    const auto of = [](const std::vector<Figures> &all, double Figures::*member) {
        std::vector<double> values;
        for (const Figures &figures : all)
            values.push_back(figures.*member);
        return median(values);
    };
    const double openFew = of(few, &Figures::openMs);
    const double openMany = of(many, &Figures::openMs);
    const double frameFew = of(few, &Figures::frameMs);
    const double frameMany = of(many, &Figures::frameMs);
    std::printf("%s\n", what);
    std::printf("  model filled:                  %s %.2f ms, %s %.2f ms\n", small,
                of(few, &Figures::buildMs), large, of(many, &Figures::buildMs));
    std::printf("  opening to first frame:        %s %.2f ms, %s %.2f ms  ratio %.2f\n", small,
                openFew, large, openMany, openMany / openFew);
    std::printf("  scrolling, per frame (%d):    %s %.2f ms, %s %.2f ms  ratio %.2f\n",
                many.front().frames, small, frameFew, large, frameMany, frameMany / frameFew);
    std::printf("  target <= 1.2: opening %s, scrolling %s\n",
                openMany / openFew <= 1.2 ? "met" : "NOT met",
                frameMany / frameFew <= 1.2 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char *argv[])
{
    renderOffscreenUnlessTold();
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    Platform::registerSecureStore(std::make_unique<BenchSecureStore>());
    Platform::registerPreferences(std::make_unique<BenchPreferences>());

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1200, 800);
    window.show();
    window.grabWindow(); // the empty window drawn once

    HomePageState home;
    ExamLogic *exam = home.examLogic();
    std::vector<Figures> fewRows;
    std::vector<Figures> manyRows;
    std::vector<Figures> fewCards;
    std::vector<Figures> manyCards;
    for (int round = 0; round < rounds; ++round) {
        fewRows.push_back(roster(engine, window, 10));
        manyRows.push_back(roster(engine, window, 10'000));
        fewCards.push_back(questions(engine, window, *exam, 10));
        manyCards.push_back(questions(engine, window, *exam, 2'000));
    }
    std::printf("offscreen (software renderer), %d rounds, medians\n", rounds);
    report("roster dialog", "10 rows", "10000 rows", fewRows, manyRows);
    report("question panel", "10 cards", "2000 cards", fewCards, manyCards);
    return 0;
}
