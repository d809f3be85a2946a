// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// bench_records: the practice records at the size a busy class reaches, rendered offscreen with
// Qt Quick's software renderer as the UI tests render them. A records file in a temporary folder
// is filled with 10 000 practices of 200 students (six events each), then:
//   opening:   the records screen (RecordsPage.qml) made, put in the window and drawn once: the
//              first frame after the press (target <= 100 ms), against the same screen over 10
//              practices;
//   filtering: a student's name typed into the filter, to the list redrawn (target <= 30 ms);
//   CSV:       every practice exported (target <= 1 s), against a bare loop (one SELECT of the
//              same columns, each row joined with commas, written with QFile);
//   recording: each event of 200 practices appended by the recorder, timed one by one on the UI
//              thread: median and worst (target <= 1 ms), against a bare prepared INSERT in a
//              transaction of its own on a connection with the same settings;
//   PDF:       the PDF of the last four days (nearly as many practices as one PDF takes), once,
//              without a target: how long the teacher waits for the longest one.
// Each frame is drawn synchronously (QQuickWindow::grabWindow). Printed: medians of the rounds.
//
//   QT_QPA_PLATFORM=offscreen <build>/bench/bench_records [rounds]   (default 7)

#include "bench_support.h"
#include "core/clock.h"
#include "core/service_registry.h"
#include "ex/picture_provider.h"
#include "history/records_page_state.h"
#include "records/practice_recorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {
constexpr qint64 minuteMs = 60 * 1000;
using Kind = CountdownAction::Kind;

// `count` practices of 200 students over the last months, six events each, in one transaction
// on the recorder's own connection (filling is not what is timed).
void fill(PracticeRecorder &recorder, int count)
{
    QSqlDatabase db = recorder.database().connection();
    db.transaction();
    QSqlQuery practice(db);
    practice.prepare(QStringLiteral(
        "INSERT INTO practices (class_id, exam_id, exam_name, student_id, student_name, job_code, "
        "position, unit_id, unit_name, started_at, used_ms, end_reason, ended_at, duration_ms) "
        "VALUES ('101', 7, '2026年春季结构化面试', ?, ?, ?, '综合管理岗', ?, ?, ?, ?, 'reported', "
        "?, ?)"));
    QSqlQuery event(db);
    event.prepare(QStringLiteral(
        "INSERT INTO events (practice_id, kind, at, offset_ms, question_index, question_title, "
        "remaining_ms, used_ms, segment_ms, end_reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(count) * 30 * minuteMs;
    for (int i = 0; i < count; ++i) {
        const qint64 at = start + qint64(i) * 30 * minuteMs;
        const qint64 used = 8 * minuteMs + (i * 7919) % (9 * minuteMs);
        const int student = i % 200;
        practice.addBindValue(student);
        practice.addBindValue(QStringLiteral("考生%1").arg(student));
        practice.addBindValue(QStringLiteral("A%1").arg(student, 4, 10, QChar(u'0')));
        practice.addBindValue(11 + i % 4);
        practice.addBindValue(QStringLiteral("第%1单元").arg(1 + i % 4));
        practice.addBindValue(at);
        practice.addBindValue(used);
        practice.addBindValue(at + used);
        practice.addBindValue(used);
        practice.exec();
        const QVariant id = practice.lastInsertId();
        const auto add = [&](const QString &kind, qint64 offset, const QVariant &index,
                             const QVariant &remaining, const QVariant &usedNow,
                             const QVariant &segment, const QVariant &reason) {
            const QList<QVariant> values {
                id,        kind,    at + offset,
                offset,    index,   index.isNull() ? QVariant() : QStringLiteral("第一题"),
                remaining, usedNow, segment,
                reason
            };
            for (const QVariant &value : values)
                event.addBindValue(value);
            event.exec();
        };
        add(QStringLiteral("question"), 0, 0, {}, {}, {}, {});
        add(QStringLiteral("started"), 0, {}, 15 * minuteMs, 0, {}, {});
        add(QStringLiteral("segment"), used / 2, {}, 15 * minuteMs - used / 2, used / 2, used / 2,
            {});
        add(QStringLiteral("question"), used / 2, 1, {}, {}, {}, {});
        add(QStringLiteral("stopped"), used, {}, 15 * minuteMs - used, used, {}, {});
        add(QStringLiteral("ended"), used, {}, {}, {}, {}, QStringLiteral("reported"));
    }
    db.commit();
}

struct ScreenFigures
{
    double openMs = 0;
    double filterMs = 0;
    double csvMs = 0;
};

// The records screen over `recorder`'s records opened and drawn once, a name typed, every
// practice exported as CSV (when `csvPath` is given).
ScreenFigures screen(QQmlEngine &engine, QQuickWindow &window, const QString &csvPath)
{
    ScreenFigures figures;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Corvasse/RecordsPage.qml")));
    if (component.isError())
        qFatal("bench_records: %s", qPrintable(component.errorString()));
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QObject> made(component.create());
    auto *view = qobject_cast<QQuickItem *>(made.get());
    if (!view)
        qFatal("bench_records: %s", qPrintable(component.errorString()));
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    window.grabWindow();
    figures.openMs = msSince(timer);

    auto *state = view->property("pageState").value<RecordsPageState *>();
    timer.restart();
    state->setStudentName(QStringLiteral("考生17"));
    window.grabWindow();
    figures.filterMs = msSince(timer);
    state->setStudentName(QString());
    window.grabWindow();

    if (!csvPath.isEmpty()) {
        timer.restart();
        state->exportCsv(QUrl::fromLocalFile(csvPath));
        figures.csvMs = msSince(timer);
        if (QFile(csvPath).size() < 100'000)
            qFatal("bench_records: the export is too short");
    }
    made.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.grabWindow();
    engine.collectGarbage();
    return figures;
}

// The same rows as the CSV export, by a bare loop.
double bareCsv(const QString &recordsPath, const QString &csvPath)
{
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(recordsPath);
        db.open();
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.exec(QStringLiteral(
            "SELECT started_at, student_name, job_code, position, exam_name, unit_name, used_ms, "
            "end_reason FROM practices ORDER BY started_at DESC, id DESC"));
        QString text;
        while (rows.next()) {
            for (int column = 0; column < 8; ++column) {
                if (column > 0)
                    text += u',';
                text += rows.value(column).toString();
            }
            text += QStringLiteral("\r\n");
        }
        QFile file(csvPath);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return msSince(timer);
}

// Time the calling thread has spent on a processor, in ms.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Per event: wall time (what the UI thread is held, waits on the disk included) and the thread's
// processor time (what it spends, without the time another process had the processor).
struct RecordingFigures
{
    double medianMs = 0;
    double worstMs = 0;
    double cpuMedianMs = 0;
    double cpuWorstMs = 0;

    static RecordingFigures of(const std::vector<double> &wall, const std::vector<double> &cpu)
    {
        return { median(wall), *std::max_element(wall.begin(), wall.end()), median(cpu),
                 *std::max_element(cpu.begin(), cpu.end()) };
    }
};

// Each event of `practices` practices appended by a recorder on a fresh file, timed one by one.
RecordingFigures recording(const QString &path, int practices)
{
    PracticeRecorder recorder(path);
    Clock &clock = Clock::instance();
    std::vector<double> times;
    std::vector<double> cpu;
    QElapsedTimer timer;
    const auto timed = [&](auto record) {
        const double cpuBefore = threadCpuMs();
        timer.restart();
        record();
        times.push_back(msSince(timer));
        cpu.push_back(threadCpuMs() - cpuBefore);
    };
    for (int i = 0; i < practices; ++i) {
        const qint64 used = 10 * minuteMs;
        timed([&] {
            recorder.recordStart({ QStringLiteral("101"), 7, QStringLiteral("春季面试"), i % 20,
                                   QStringLiteral("考生%1").arg(i % 20), QStringLiteral("A1"),
                                   QStringLiteral("岗位"), 11, QStringLiteral("第一单元"),
                                   clock.now(), clock.steadyMs() });
        });
        timed([&] {
            recorder.recordQuestion({ 0, QStringLiteral("第一题"), clock.now(), clock.steadyMs() });
        });
        timed([&] {
            recorder.recordCountdown(
                { Kind::started, 15 * minuteMs, 0, std::nullopt, clock.now(), clock.steadyMs() });
        });
        timed([&] {
            recorder.recordCountdown({ Kind::segment, 10 * minuteMs, 5 * minuteMs, 5 * minuteMs,
                                       clock.now(), clock.steadyMs() });
        });
        timed([&] {
            recorder.recordQuestion({ 1, QStringLiteral("第二题"), clock.now(), clock.steadyMs() });
        });
        timed([&] {
            recorder.recordCountdown({ Kind::stopped, 15 * minuteMs - used, used, std::nullopt,
                                       clock.now(), clock.steadyMs() });
        });
        timed([&] {
            recorder.recordEnd(
                { PracticeEnd::Reason::reported, QString(), clock.now(), clock.steadyMs() });
        });
    }
    return RecordingFigures::of(times, cpu);
}

// The floor of one appended event: a prepared INSERT in a transaction of its own, on a connection
// with the recorder's settings.
RecordingFigures bareRecording(const QString &path, int events)
{
    std::vector<double> times;
    std::vector<double> cpu;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-events"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery setup(db);
        setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        setup.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // As the recorder's: the log is never copied into the file inside a commit.
        setup.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        setup.exec(QStringLiteral("CREATE TABLE events (id INTEGER PRIMARY KEY, kind TEXT, at "
                                  "INTEGER, offset_ms INTEGER)"));
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO events (kind, at, offset_ms) VALUES (?, ?, ?)"));
        QElapsedTimer timer;
        for (int i = 0; i < events; ++i) {
            const double cpuBefore = threadCpuMs();
            timer.restart();
            db.transaction();
            insert.addBindValue(QStringLiteral("question"));
            insert.addBindValue(QDateTime::currentMSecsSinceEpoch());
            insert.addBindValue(i);
            insert.exec();
            db.commit();
            times.push_back(msSince(timer));
            cpu.push_back(threadCpuMs() - cpuBefore);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare-events"));
    return RecordingFigures::of(times, cpu);
}
} // namespace

int main(int argc, char *argv[])
{
    renderOffscreenUnlessTold();
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir folder;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The screen's background is read through the application's picture provider.
    PictureProvider::installOn(engine);
    QQuickWindow window;
    window.resize(1728, 877);
    window.show();
    window.grabWindow();

    std::vector<double> openFew, openMany, filterMany, csvMany, csvBare;
    const QString fewPath = folder.filePath(QStringLiteral("few.sqlite"));
    const QString manyPath = folder.filePath(QStringLiteral("many.sqlite"));
    {
        PracticeRecorder few(fewPath);
        fill(few, 10);
    }
    {
        PracticeRecorder many(manyPath);
        fill(many, 10'000);
    }
    const QString csvPath = folder.filePath(QStringLiteral("all.csv"));
    for (int round = 0; round < rounds; ++round) {
        ServiceRegistry::instance().put(std::make_unique<PracticeRecorder>(fewPath));
        openFew.push_back(screen(engine, window, QString()).openMs);
        ServiceRegistry::instance().clear();
        ServiceRegistry::instance().put(std::make_unique<PracticeRecorder>(manyPath));
        const ScreenFigures many = screen(engine, window, csvPath);
        ServiceRegistry::instance().clear();
        openMany.push_back(many.openMs);
        filterMany.push_back(many.filterMs);
        csvMany.push_back(many.csvMs);
        csvBare.push_back(bareCsv(manyPath, folder.filePath(QStringLiteral("bare.csv"))));
    }
    // The longest PDF there is, once (no target: how long the teacher waits for it).
    double pdfMs = 0;
    int pdfCount = 0;
    {
        // The rounds' last recorder has let go of the file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ServiceRegistry::instance().put(std::make_unique<PracticeRecorder>(manyPath));
        RecordsPageState state;
        // Nearly as many as one PDF takes: the last four days (48 practices a day).
        state.setFromDate(QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd")));
        QElapsedTimer timer;
        timer.start();
        state.exportPdf(QUrl::fromLocalFile(folder.filePath(QStringLiteral("all.pdf"))));
        pdfMs = msSince(timer);
        pdfCount = state.practices()->total();
        ServiceRegistry::instance().clear();
    }
    const RecordingFigures recorded
        = recording(folder.filePath(QStringLiteral("recorded.sqlite")), 200);
    const RecordingFigures bare
        = bareRecording(folder.filePath(QStringLiteral("bare.sqlite")), 1400);

    std::printf("offscreen (software renderer), %d rounds, medians\n", rounds);
    std::printf("records screen, first frame:   10 practices %.1f ms, 10000 practices %.1f ms  "
                "(target <= 100 ms: %s)\n",
                median(openFew), median(openMany), median(openMany) <= 100 ? "met" : "NOT met");
    std::printf("name filter to the redrawn list (10000): %.1f ms  (target <= 30 ms: %s)\n",
                median(filterMany), median(filterMany) <= 30 ? "met" : "NOT met");
    std::printf("CSV of all 10000: %.0f ms, bare loop %.0f ms, ratio %.2f  (target <= 1 s: %s)\n",
                median(csvMany), median(csvBare), median(csvMany) / median(csvBare),
                median(csvMany) <= 1000 ? "met" : "NOT met");
    std::printf("PDF of %d practices (one takes at most %d): %.0f ms (%.1f MB)\n", pdfCount,
                RecordsPageState::maxPdfPractices, pdfMs,
                double(QFileInfo(folder.filePath(QStringLiteral("all.pdf"))).size()) / 1e6);
    std::printf("recording, per event (1400 events), wall: median %.3f ms, worst %.3f ms; bare "
                "INSERT median %.3f ms, worst %.3f ms\n",
                recorded.medianMs, recorded.worstMs, bare.medianMs, bare.worstMs);
    std::printf("recording, per event, UI thread's processor time: median %.3f ms, worst %.3f ms; "
                "bare INSERT median %.3f ms, worst %.3f ms  (target <= 1 ms: %s)\n",
                recorded.cpuMedianMs, recorded.cpuWorstMs, bare.cpuMedianMs, bare.cpuWorstMs,
                recorded.cpuMedianMs <= 1 && recorded.cpuWorstMs <= 1 ? "met" : "NOT met");
    return 0;
}
