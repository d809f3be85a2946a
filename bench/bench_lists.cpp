// bench_lists: the roster dialog (StudentsDialog.qml over a StudentDataSource) with 10 000
// students against the same dialog with 10, rendered offscreen with Qt Quick's software renderer
// as the UI tests render it. Timed for each:
//   opening: the dialog made from its component, put in the window and drawn once (the first
//            frame that shows it); the roster model is built before, as the exam pull builds it;
//   scrolling: frames drawn while the grid moves by one row (60 px) a frame (a quick flick,
//            3600 px/s at 60 frames a second) through 20 screens, so every frame brings in a new
//            row; the 10-student grid, whose rows all fit, moves back and forth within its little
//            room instead (both show ten rows in each frame, the last one cut).
// Each frame is drawn synchronously (QQuickWindow::grabWindow: polish, sync, render, read back),
// so no frame waits for the render loop's timer. Printed: medians of the rounds, and the 10 000-
// student figures as ratios against the 10-student ones (target <= 1.2).
//
//   QT_QPA_PLATFORM=offscreen <build>/bench/bench_lists [rounds]   (default 7)

#include "bench_support.h"
#include "core/platform.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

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

// One round: the dialog for `rows` students opened in `window`, scrolled, and closed again.
Figures roster(QQmlEngine &engine, QQuickWindow &window, int rows)
{
    Figures figures;
    const QJsonArray list = students(rows);
    QElapsedTimer timer;
    timer.start();
    StudentDataSource source(list, 3001);
    figures.buildMs = msSince(timer);

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Corvasse/StudentsDialog.qml")));
    if (component.isError())
        qFatal("bench_lists: %s", qPrintable(component.errorString()));
    timer.restart();
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        { { QStringLiteral("title"), QStringLiteral("模拟考试") },
          { QStringLiteral("dataSource"), QVariant::fromValue(&source) } }));
    auto *dialog = qobject_cast<QQuickItem *>(made.get());
    if (!dialog)
        qFatal("bench_lists: %s", qPrintable(component.errorString()));
    dialog->setParentItem(window.contentItem());
    dialog->setSize(window.size());
    window.grabWindow();
    figures.openMs = msSince(timer);

    auto *table = dialog->findChild<QQuickItem *>(QStringLiteral("studentsTable"));
    if (!table || table->property("rows").toInt() != rows)
        qFatal("bench_lists: the table did not come up with %d rows", rows);
    const qreal screen = table->height();
    const qreal room = std::max<qreal>(0, table->property("contentHeight").toReal() - screen);
    constexpr qreal step = 60; // the grid's row height
    const int frames = int(20 * screen / step);
    timer.restart();
    for (int frame = 1; frame <= frames; ++frame) {
        qreal y = frame * step;
        if (y > room) // the small grid: back and forth within its room
            y = room > 0 ? (frame % 2) * std::min(step, room) : 0;
        table->setProperty("contentY", y);
        window.grabWindow();
    }
    figures.frameMs = msSince(timer) / frames;
    figures.frames = frames;
    if (rows > 100 && table->property("contentY").toReal() < 19 * screen)
        qFatal("bench_lists: the grid did not scroll");
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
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

    std::vector<Figures> small;
    std::vector<Figures> large;
    for (int round = 0; round < rounds; ++round) {
        small.push_back(roster(engine, window, 10));
        large.push_back(roster(engine, window, 10'000));
    }
    const auto of = [](const std::vector<Figures> &all, double Figures::*member) {
        std::vector<double> values;
        for (const Figures &figures : all)
            values.push_back(figures.*member);
        return median(values);
    };
    const double openSmall = of(small, &Figures::openMs);
    const double openLarge = of(large, &Figures::openMs);
    const double frameSmall = of(small, &Figures::frameMs);
    const double frameLarge = of(large, &Figures::frameMs);
    std::printf("roster dialog, offscreen (software renderer), %d rounds, medians\n", rounds);
    std::printf("  model built (before opening): 10 rows %.2f ms, 10000 rows %.2f ms\n",
                of(small, &Figures::buildMs), of(large, &Figures::buildMs));
    std::printf("  opening to first frame:       10 rows %.2f ms, 10000 rows %.2f ms  ratio %.2f\n",
                openSmall, openLarge, openLarge / openSmall);
    std::printf("  scrolling, per frame (%d):   10 rows %.2f ms, 10000 rows %.2f ms  ratio %.2f\n",
                large.front().frames, frameSmall, frameLarge, frameLarge / frameSmall);
    std::printf("  target <= 1.2: opening %s, scrolling %s\n",
                openLarge / openSmall <= 1.2 ? "met" : "NOT met",
                frameLarge / frameSmall <= 1.2 ? "met" : "NOT met");
    return 0;
}
