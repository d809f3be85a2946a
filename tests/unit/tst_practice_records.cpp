// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The practice records on real SQLite files in a temporary folder: a practice kept event by event
// and read back, each way it ends, unfinished practices marked interrupted, lists with filters and
// pages (10 000 practices listed quickly), deletes that take the events with them, a version-1
// file brought up to date, and the bad conditions: a newer file left alone, a damaged file moved
// aside, a file held by another Corvasse, a file that cannot be written, a full disk.

#include "core/console.h"
#include "ex/ex_hint.h"
#include "records/practice_database.h"
#include "records/practice_recorder.h"
#include "records/practice_records.h"
#include "test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>
#include <ctime>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
using Kind = CountdownAction::Kind;
using Reason = PracticeEnd::Reason;

const QString fixtureV1
    = QStringLiteral(CORVASSE_SOURCE_DIR "/tests/fixtures/records/practices-v1.sqlite");

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs `sql` on the file at `path` through a connection of its own (as another program would) and
// returns the first column of every row.
QVariantList query(const QString &path, const QString &sql)
{
    QVariantList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("test-inspection"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery rows(db);
            if (!rows.exec(sql))
                qWarning() << sql << rows.lastError().text();
            while (rows.next())
                values.append(rows.value(0));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-inspection"));
    return values;
}

qint64 threadCpuUs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

QString shownHint()
{
    return ToastOverlayModel::instance().visibleText();
}

QStringList recordLines(const ConsoleCapture &console)
{
    return console.lines().filter(QStringLiteral("Practice records"));
}
} // namespace

class TestPracticeRecords : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;

    QString path() const { return m_env->recordsPath(); }

    PracticeStart startOf(const QString &student, qint64 studentId, qint64 unitId)
    {
        return PracticeStart { QStringLiteral("101"),
                               7,
                               QStringLiteral("2026年春季结构化面试"),
                               studentId,
                               student,
                               QStringLiteral("A") + QString::number(studentId),
                               QStringLiteral("综合管理岗"),
                               unitId,
                               QStringLiteral("单元") + QString::number(unitId),
                               m_env->clock.now(),
                               m_env->clock.steadyMs() };
    }
    QuestionShown questionOf(int index)
    {
        return QuestionShown { index, QStringLiteral("第%1题").arg(index + 1), m_env->clock.now(),
                               m_env->clock.steadyMs() };
    }
    CountdownAction actionOf(Kind kind, qint64 usedMs, std::optional<qint64> segmentMs = {})
    {
        return CountdownAction { kind,      900'000 - usedMs,   usedMs,
                                 segmentMs, m_env->clock.now(), m_env->clock.steadyMs() };
    }
    PracticeEnd endOf(Reason reason, const QString &detail = QString())
    {
        return PracticeEnd { reason, detail, m_env->clock.now(), m_env->clock.steadyMs() };
    }
    // A short practice of `student` in `unit`, ended as reported; its id.
    qint64 recordPractice(PracticeRecorder &recorder, const QString &student, qint64 studentId,
                          qint64 unitId, qint64 usedMs = 1000)
    {
        recorder.recordStart(startOf(student, studentId, unitId));
        const qint64 id = recorder.currentPractice();
        recorder.recordQuestion(questionOf(0));
        recorder.recordCountdown(actionOf(Kind::started, 0));
        m_env->clock.advanceMs(usedMs);
        recorder.recordCountdown(actionOf(Kind::stopped, usedMs));
        recorder.recordEnd(endOf(Reason::reported));
        return id;
    }
    int eventCount() const
    {
        return query(path(), QStringLiteral("SELECT count(*) FROM events")).value(0).toInt();
    }

private Q_SLOTS:
    void init() { m_env.emplace(); }
    void cleanup() { m_env.reset(); }

    // Every event is in the file as soon as it is recorded (another connection reads it), and the
    // practice reads back whole: who, what, when, the timeline in order and its totals.
    void aPracticeIsKeptEventByEvent()
    {
        PracticeRecorder recorder(path());
        QVERIFY(recorder.isRecording());
        const QDateTime startedAt = m_env->clock.now();
        recorder.recordStart(startOf(QStringLiteral("李明"), 3001, 11));
        const qint64 id = recorder.currentPractice();
        QVERIFY(id > 0);
        QCOMPARE(query(path(), QStringLiteral("SELECT student_name FROM practices")),
                 QVariantList { QStringLiteral("李明") });

        recorder.recordQuestion(questionOf(0));
        QCOMPARE(eventCount(), 1);
        m_env->clock.advanceMs(2000);
        recorder.recordCountdown(actionOf(Kind::started, 0));
        m_env->clock.advanceMs(65'000);
        recorder.recordCountdown(actionOf(Kind::segment, 65'000, 65'000));
        recorder.recordQuestion(questionOf(3));
        recorder.recordCountdown(actionOf(Kind::paused, 66'000));
        recorder.recordCountdown(actionOf(Kind::resumed, 66'000));
        m_env->clock.advanceMs(10'000);
        recorder.recordCountdown(actionOf(Kind::segment, 76'000, 10'000));
        recorder.recordQuestion(questionOf(0));
        recorder.recordCountdown(actionOf(Kind::stopped, 76'000));
        QCOMPARE(eventCount(), 9);
        m_env->clock.advanceMs(1000);
        recorder.recordEnd(endOf(Reason::reported));
        QCOMPARE(recorder.currentPractice(), qint64(0));

        const std::optional<PracticeDetail> detail
            = PracticeRecords(recorder.database()).practice(id);
        QVERIFY(detail);
        const PracticeSummary &summary = detail->summary;
        QCOMPARE(summary.start.classId, QStringLiteral("101"));
        QCOMPARE(summary.start.examId, qint64(7));
        QCOMPARE(summary.start.examName, QStringLiteral("2026年春季结构化面试"));
        QCOMPARE(summary.start.studentId, qint64(3001));
        QCOMPARE(summary.start.studentName, QStringLiteral("李明"));
        QCOMPARE(summary.start.jobCode, QStringLiteral("A3001"));
        QCOMPARE(summary.start.position, QStringLiteral("综合管理岗"));
        QCOMPARE(summary.start.unitId, qint64(11));
        QCOMPARE(summary.start.unitName, QStringLiteral("单元11"));
        QCOMPARE(summary.start.at, startedAt);
        QCOMPARE(summary.usedMs, qint64(76'000));
        QCOMPARE(summary.endReason, Reason::reported);
        QCOMPARE(summary.durationMs, qint64(78'000));
        QCOMPARE(summary.endedAt, startedAt.addMSecs(78'000));

        QStringList timeline;
        for (const PracticeEvent &event : detail->timeline) {
            QString line = QString::number(event.offsetMs) + u' ';
            if (event.kind == PracticeEvent::Kind::question)
                line += QStringLiteral("question %1 %2")
                            .arg(event.questionIndex)
                            .arg(event.questionTitle);
            else if (event.kind == PracticeEvent::Kind::ended)
                line += QStringLiteral("ended %1").arg(int(*event.endReason));
            else
                line += QStringLiteral("countdown %1 used %2 left %3 segment %4")
                            .arg(int(*event.countdown))
                            .arg(event.usedMs)
                            .arg(event.remainingMs)
                            .arg(event.segmentMs ? QString::number(*event.segmentMs) : u"-"_s);
            timeline.append(line);
        }
        QCOMPARE(timeline,
                 QStringList({ u"0 question 0 第1题"_s,
                               u"2000 countdown 0 used 0 left 900000 segment -"_s,
                               u"67000 countdown 3 used 65000 left 835000 segment 65000"_s,
                               u"67000 question 3 第4题"_s,
                               u"67000 countdown 1 used 66000 left 834000 segment -"_s,
                               u"67000 countdown 2 used 66000 left 834000 segment -"_s,
                               u"77000 countdown 3 used 76000 left 824000 segment 10000"_s,
                               u"77000 question 0 第1题"_s,
                               u"77000 countdown 4 used 76000 left 824000 segment -"_s,
                               u"78000 ended 0"_s }));
        QCOMPARE(detail->timeline.first().at, startedAt);
        QCOMPARE(detail->questionsShown, 2);
        QCOMPARE(detail->segments, 2);
        QCOMPARE(detail->pauses, 1);
        QCOMPARE(detail->usedMs, qint64(76'000));
        QVERIFY(!PracticeRecords(recorder.database()).practice(id + 1));
    }

    // Each end is kept with its reason and detail; after a refused report the practice stays under
    // way, so the next end is its end and both stay in the timeline. Events after the end of a
    // practice, and before any start, are dropped.
    void eachEndIsKept_data()
    {
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<QString>("detail");
        QTest::newRow("reported") << Reason::reported << QString();
        QTest::newRow("report refused") << Reason::reportRefused << u"服务器错误 (HTTP 500)"_s;
        QTest::newRow("replaced by a pull") << Reason::replacedByPull << QString();
        QTest::newRow("signed out") << Reason::signedOut << QString();
        QTest::newRow("window closed") << Reason::windowClosed << QString();
    }
    void eachEndIsKept()
    {
        QFETCH(Reason, reason);
        QFETCH(QString, detail);
        PracticeRecorder recorder(path());
        recorder.recordCountdown(actionOf(Kind::reset, 0)); // no practice yet: dropped
        recorder.recordStart(startOf(QStringLiteral("王芳"), 3002, 12));
        const qint64 id = recorder.currentPractice();
        recorder.recordCountdown(actionOf(Kind::started, 0));
        m_env->clock.advanceMs(5000);
        recorder.recordCountdown(actionOf(Kind::stopped, 5000));
        recorder.recordEnd(endOf(reason, detail));
        const PracticeRecords records(recorder.database());
        const PracticeSummary summary = records.list().value(0);
        QCOMPARE(summary.id, id);
        QCOMPARE(summary.endReason, reason);
        QCOMPARE(summary.endDetail, detail);
        QCOMPARE(summary.durationMs, qint64(5000));

        recorder.recordCountdown(actionOf(Kind::reset, 0));
        recorder.recordEnd(endOf(Reason::replacedByPull));
        const std::optional<PracticeDetail> practice = records.practice(id);
        QVERIFY(practice);
        if (reason == Reason::reportRefused) {
            // The pull that followed ended it, after the reset.
            QCOMPARE(practice->summary.endReason, Reason::replacedByPull);
            QCOMPARE(practice->timeline.size(), 5);
            QCOMPARE(practice->timeline.at(2).endReason, Reason::reportRefused);
            QCOMPARE(practice->timeline.at(2).detail, detail);
            QCOMPARE(practice->timeline.at(3).countdown, Kind::reset);
        } else {
            QCOMPARE(practice->summary.endReason, reason);
            QCOMPARE(practice->timeline.size(), 3);
        }
        QCOMPARE(practice->timeline.last().kind, PracticeEvent::Kind::ended);
        QCOMPARE(recorder.currentPractice(), qint64(0));
    }

    // Practices a run left unfinished (a crash, a killed process) are marked interrupted when the
    // records are next opened, at their last event, keeping every event; so is a practice under
    // way when another starts. Ended ones stay as they were.
    void unfinishedPracticesAreMarkedInterrupted()
    {
        qint64 ended = 0;
        qint64 unfinished = 0;
        qint64 replaced = 0;
        {
            PracticeRecorder recorder(path());
            ended = recordPractice(recorder, QStringLiteral("李明"), 3001, 11);
            recorder.recordStart(startOf(QStringLiteral("王芳"), 3002, 12));
            replaced = recorder.currentPractice();
            m_env->clock.advanceMs(3000);
            recorder.recordStart(startOf(QStringLiteral("李华"), 3003, 12));
            unfinished = recorder.currentPractice();
            recorder.recordQuestion(questionOf(0));
            recorder.recordCountdown(actionOf(Kind::started, 0));
            m_env->clock.advanceMs(4000);
            recorder.recordCountdown(actionOf(Kind::paused, 4000));
        }
        const QDateTime lastEvent = m_env->clock.now();
        m_env->clock.advanceMs(60'000);
        PracticeRecorder reopened(path());
        const PracticeRecords records(reopened.database());
        QCOMPARE(records.practice(ended)->summary.endReason, Reason::reported);
        const PracticeDetail replacedOne = *records.practice(replaced);
        QCOMPARE(replacedOne.summary.endReason, Reason::interrupted);
        QCOMPARE(replacedOne.summary.durationMs, qint64(3000));
        const PracticeDetail interrupted = *records.practice(unfinished);
        QCOMPARE(interrupted.summary.endReason, Reason::interrupted);
        QCOMPARE(interrupted.summary.endedAt, lastEvent);
        QCOMPARE(interrupted.summary.usedMs, qint64(4000));
        QCOMPARE(interrupted.timeline.size(), 4);
        QCOMPARE(interrupted.timeline.last().endReason, Reason::interrupted);
        QCOMPARE(interrupted.timeline.last().offsetMs, qint64(4000));
    }

    void listsAreFilteredAndPaged_data()
    {
        QTest::addColumn<PracticeFilter>("filter");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("expected"); // indexes into the practices made, in order
        // Six practices a day apart: 0 李明/11, 1 王芳/12, 2 李华/11, 3 李明/12, 4 王芳/11,
        // 5 李明/11. Newest first.
        const QDateTime day3 = QDateTime(QDate(2026, 3, 3), QTime(0, 0));
        QTest::newRow("all") << PracticeFilter {} << 0 << -1 << QList<int> { 5, 4, 3, 2, 1, 0 };
        QTest::newRow("a page") << PracticeFilter {} << 2 << 3 << QList<int> { 3, 2, 1 };
        QTest::newRow("past the end") << PracticeFilter {} << 6 << 10 << QList<int> {};
        QTest::newRow("student's whole name")
            << PracticeFilter { u"李明"_s, {}, {}, {} } << 0 << -1 << QList<int> { 5, 3, 0 };
        QTest::newRow("part of names")
            << PracticeFilter { u"李"_s, {}, {}, {} } << 0 << -1 << QList<int> { 5, 3, 2, 0 };
        QTest::newRow("unit") << PracticeFilter { {}, {}, {}, 12 } << 0 << -1
                              << QList<int> { 3, 1 };
        QTest::newRow("from a day")
            << PracticeFilter { {}, day3, {}, {} } << 0 << -1 << QList<int> { 5, 4, 3, 2 };
        QTest::newRow("until a day")
            << PracticeFilter { {}, {}, day3, {} } << 0 << -1 << QList<int> { 1, 0 };
        QTest::newRow("all filters")
            << PracticeFilter { u"王"_s, day3, day3.addDays(3), 11 } << 0 << -1 << QList<int> { 4 };
        QTest::newRow("nobody") << PracticeFilter { u"赵"_s, {}, {}, {} } << 0 << -1
                                << QList<int> {};
    }
    void listsAreFilteredAndPaged()
    {
        QFETCH(PracticeFilter, filter);
        QFETCH(int, offset);
        QFETCH(int, limit);
        QFETCH(QList<int>, expected);
        PracticeRecorder recorder(path());
        const QList<std::tuple<QString, qint64, qint64>> made {
            { u"李明"_s, 3001, 11 }, { u"王芳"_s, 3002, 12 }, { u"李华"_s, 3003, 11 },
            { u"李明"_s, 3001, 12 }, { u"王芳"_s, 3002, 11 }, { u"李明"_s, 3001, 11 },
        };
        QList<qint64> ids;
        for (const auto &[student, studentId, unitId] : made) {
            ids.append(recordPractice(recorder, student, studentId, unitId, 1000 * ids.size()));
            m_env->clock.advanceMs(24 * 3600 * 1000);
        }
        const PracticeRecords records(recorder.database());
        QList<qint64> expectedIds;
        for (const int index : expected)
            expectedIds.append(ids.at(index));
        QList<qint64> listed;
        for (const PracticeSummary &summary : records.list(filter, offset, limit))
            listed.append(summary.id);
        QCOMPARE(listed, expectedIds);
        if (offset == 0 && limit < 0)
            QCOMPARE(records.count(filter), int(expected.size()));

        QCOMPARE(records.units(),
                 QList<RecordChoice>({ { 11, u"单元11"_s }, { 12, u"单元12"_s } }));
        QCOMPARE(records.students().size(), 3);
        QList<qint64> used;
        for (const StudentSeriesPoint &point : records.studentSeries(3001))
            used.append(point.usedMs);
        QCOMPARE(used, QList<qint64>({ 0, 3000, 5000 }));
    }

    // 10 000 practices list, whole and by the page, well within 100 ms.
    void tenThousandPracticesListQuickly()
    {
        PracticeRecorder recorder(path());
        QSqlDatabase db = recorder.database().connection();
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(
            u"INSERT INTO practices (class_id, exam_id, exam_name, student_id, student_name, "
            "job_code, position, unit_id, unit_name, started_at, used_ms, end_reason) VALUES "
            "('101', 7, '2026年春季结构化面试', ?, ?, 'A1', '综合管理岗', ?, '综合分析', ?, ?, "
            "'reported')"_s));
        const qint64 start = m_env->clock.nowMs();
        for (int i = 0; i < 10'000; ++i) {
            insert.bindValue(0, 3000 + i % 40);
            insert.bindValue(1, QStringLiteral("考生%1").arg(i % 40));
            insert.bindValue(2, 10 + i % 6);
            insert.bindValue(3, start + i * 60'000LL);
            insert.bindValue(4, 600'000 + i);
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());
        const PracticeRecords records(recorder.database());
        // Judged by the processor time this thread spends, which other work on a busy machine
        // does not stretch; the wall time is printed beside it.
        QElapsedTimer wall;
        wall.start();
        const qint64 before = threadCpuUs();
        const QList<PracticeSummary> all = records.list();
        const qint64 wholeUs = threadCpuUs() - before;
        const QList<PracticeSummary> page = records.list({}, 5000, 50);
        const int students = int(records.list(PracticeFilter { u"考生7"_s, {}, {}, {} }).size());
        const qint64 filteredUs = threadCpuUs() - before - wholeUs;
        qInfo("10 000 practices: whole list %lld ms, then a page and a filtered list %lld ms of "
              "processor time (%lld ms of wall time in all)",
              wholeUs / 1000, filteredUs / 1000, wall.elapsed());
        QCOMPARE(all.size(), 10'000);
        QCOMPARE(all.first().usedMs, qint64(609'999));
        QCOMPARE(page.first().usedMs, qint64(604'999));
        QCOMPARE(students, 250);
#ifndef __SANITIZE_ADDRESS__ // instrumented code is several times slower: no measure of speed
        QVERIFY2(wholeUs < 100'000, qPrintable(QString::number(wholeUs)));
        QVERIFY2(filteredUs < 100'000, qPrintable(QString::number(filteredUs)));
#endif
    }

    // Each event costs the UI thread well under a millisecond: its statements are prepared once,
    // and its transaction commits without waiting for the disk.
    void anEventCostsLittle()
    {
        PracticeRecorder recorder(path());
        recorder.recordStart(startOf(u"李明"_s, 3001, 11));
        constexpr int events = 400;
        QElapsedTimer wall;
        wall.start();
        const qint64 before = threadCpuUs();
        for (int i = 0; i < events / 2; ++i) {
            recorder.recordQuestion(questionOf(i % 6));
            recorder.recordCountdown(actionOf(i % 2 ? Kind::paused : Kind::resumed, i * 1000));
        }
        const qint64 cpuUs = threadCpuUs() - before;
        qInfo("%d events: %lld us of processor time each (%lld us of wall time)", events,
              cpuUs / events, wall.nsecsElapsed() / 1000 / events);
        QVERIFY(recorder.isRecording());
        QCOMPARE(eventCount(), events);
#ifndef __SANITIZE_ADDRESS__
        QVERIFY2(cpuUs / events < 1000, qPrintable(QString::number(cpuUs / events)));
#endif
    }

    // Deleting a practice, a student's or all takes their events too; deleting the practice under
    // way drops its later events without turning the records off.
    void deletesTakeTheEventsWithThem()
    {
        PracticeRecorder recorder(path());
        PracticeRecords records(recorder.database());
        const qint64 first = recordPractice(recorder, u"李明"_s, 3001, 11);
        recordPractice(recorder, u"王芳"_s, 3002, 11);
        recordPractice(recorder, u"李明"_s, 3001, 12);
        recordPractice(recorder, u"李华"_s, 3003, 12);
        QCOMPARE(eventCount(), 16);
        QCOMPARE(records.removePractice(first), 1);
        QCOMPARE(eventCount(), 12);
        QCOMPARE(records.removeStudent(3001), 1);
        QCOMPARE(eventCount(), 8);
        QCOMPARE(records.count(), 2);

        recorder.recordStart(startOf(u"赵强"_s, 3004, 11));
        const qint64 underWay = recorder.currentPractice();
        QCOMPARE(records.removePractice(underWay), 1);
        QCOMPARE(recorder.currentPractice(), qint64(0));
        recorder.recordQuestion(questionOf(0));
        QVERIFY(recorder.isRecording());
        QCOMPARE(eventCount(), 8);
        QCOMPARE(records.removeAll(), 2);
        QCOMPARE(eventCount(), 0);
        QCOMPARE(records.count(), 0);
        QCOMPARE(records.removeAll(), 0);
    }

    // A file of version 1 is brought to version 2 with every row kept, and records on.
    void aVersion1FileIsBroughtUpToDate()
    {
        QVERIFY(QFile::copy(fixtureV1, path()));
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ConsoleCapture console;
        std::optional<PracticeRecorder> recorder(std::in_place, path());
        QVERIFY(recorder->isRecording());
        QCOMPARE(recordLines(console),
                 QStringList { QStringLiteral("Practice records: ") + path()
                               + QStringLiteral(" brought from schema version 1 to 2") });
        QCOMPARE(query(path(), u"PRAGMA user_version"_s), QVariantList { 2 });
        QCOMPARE(eventCount(), 10);

        const PracticeRecords records(recorder->database());
        const QList<PracticeSummary> listed = records.list();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).start.studentName, u"王芳"_s);
        QCOMPARE(listed.at(0).endReason, Reason::reportRefused);
        QCOMPARE(listed.at(0).endDetail, QString());
        QCOMPARE(listed.at(1).start.studentName, u"李明"_s);
        QCOMPARE(listed.at(1).start.examName, u"2026年春季结构化面试"_s);
        QCOMPARE(listed.at(1).start.at, QDateTime::fromMSecsSinceEpoch(1780295400000));
        QCOMPARE(listed.at(1).usedMs, qint64(125'000));
        const PracticeDetail first = *records.practice(1);
        QCOMPARE(first.timeline.size(), 6);
        QCOMPARE(first.timeline.at(2).questionTitle, u"如何组织一次调研活动"_s);
        QCOMPARE(first.timeline.at(3).countdown, Kind::segment);
        QCOMPARE(first.timeline.at(3).segmentMs, std::nullopt); // not kept by version 1

        const qint64 added = recordPractice(*recorder, u"李华"_s, 3003, 11);
        QCOMPARE(records.count(), 3);
        QCOMPARE(records.practice(added)->summary.endReason, Reason::reported);
        // Opened again: nothing more to bring up.
        recorder.reset();
        recorder.emplace(path());
        QVERIFY(recorder->isRecording());
        QCOMPARE(recordLines(console).size(), 1);
    }

    // A file from a newer Corvasse is not touched, not even to set its journal mode: recording is
    // off with one hint and one console line, and later events go nowhere without a word.
    void aNewerFileIsLeftAlone()
    {
        query(path(), u"PRAGMA user_version = 3"_s);
        query(path(), u"CREATE TABLE practices (id INTEGER PRIMARY KEY, newer TEXT)"_s);
        const QByteArray before = contents(path());
        ConsoleCapture console;
        PracticeRecorder recorder(path());
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recordLines(console),
                 QStringList { QStringLiteral("Practice records off: ") + path()
                               + QStringLiteral(" has schema version 3, newer than this Corvasse "
                                                "knows (2)") });
        QCOMPARE(shownHint(), u"练习记录已停用：记录文件来自更新版本的 Corvasse"_s);
        recordPractice(recorder, u"李明"_s, 3001, 11);
        QCOMPARE(recordLines(console).size(), 1);
        QCOMPARE(contents(path()), before);
        QVERIFY(!QFileInfo::exists(path() + u"-wal"_s));
        QVERIFY_THROWS_EXCEPTION(AppError, PracticeRecords(recorder.database()).list());
    }

    // A damaged file is kept under a name with the time, with its -wal and -shm, and a new one is
    // started, with one console line and one hint saying where the old one went.
    void aDamagedFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("damage"); // how the file is damaged
        QTest::newRow("not a database") << QByteArray("text");
        QTest::newRow("a damaged page") << QByteArray("page");
        QTest::newRow("tables of another program") << QByteArray("foreign");
    }
    void aDamagedFileIsMovedAside()
    {
        QFETCH(QByteArray, damage);
        if (damage == "text") {
            write(path(), QByteArray("这不是数据库。").repeated(300));
            write(path() + u"-wal"_s, "a write-ahead log");
            write(path() + u"-shm"_s, "shared memory");
        } else if (damage == "foreign") {
            query(path(), u"CREATE TABLE notes (text TEXT)"_s);
        } else {
            {
                PracticeRecorder recorder(path());
                for (int i = 0; i < 40; ++i)
                    recordPractice(recorder, u"李明"_s, 3001, 11);
            }
            query(path(), u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
            QByteArray bytes = contents(path());
            QVERIFY(bytes.size() > 4 * 4096);
            // The third page, a b-tree page, overwritten.
            bytes.replace(2 * 4096, 4096, QByteArray(4096, '\x5a'));
            write(path(), bytes);
        }
        const QByteArray before = contents(path());
        const QByteArray walBefore = contents(path() + u"-wal"_s);
        m_env->clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(15, 30, 12)));
        const QString keptAs = path() + u".damaged-20261217-153012"_s;
        // Something of that name is never overwritten.
        write(keptAs, "an earlier one");

        ConsoleCapture console;
        PracticeRecorder recorder(path());
        QVERIFY(recorder.isRecording());
        const QString movedTo = keptAs + u"-2"_s;
        QCOMPARE(contents(keptAs), QByteArray("an earlier one"));
        QCOMPARE(contents(movedTo), before);
        if (damage == "text") {
            QCOMPARE(contents(movedTo + u"-wal"_s), walBefore);
            QCOMPARE(contents(movedTo + u"-shm"_s), QByteArray("shared memory"));
        }
        const QStringList lines = recordLines(console);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Practice records: ") + path()
                                          + u" was damaged ("_s),
                 qPrintable(lines.first()));
        QVERIFY2(lines.first().endsWith(u"); kept as "_s + movedTo + u", and a new one started"_s),
                 qPrintable(lines.first()));
        QCOMPARE(
            shownHint(),
            u"练习记录文件已损坏，已另存为 practices.sqlite.damaged-20261217-153012-2，并新建了记录文件"_s);
        const qint64 id = recordPractice(recorder, u"王芳"_s, 3002, 12);
        QCOMPARE(PracticeRecords(recorder.database()).list().value(0).id, id);
        QCOMPARE(query(path(), u"PRAGMA user_version"_s), QVariantList { 2 });
    }

    // Another Corvasse holding the records: this one records nothing and says so once; the holder
    // goes on. A lock left by a process that is gone is taken over.
    void aFileHeldByAnotherCorvasseIsLeftAlone()
    {
        PracticeRecorder holder(path());
        ConsoleCapture console;
        PracticeRecorder second(path());
        QVERIFY(!second.isRecording());
        QCOMPARE(recordLines(console),
                 QStringList { QStringLiteral("Practice records off: ") + path()
                               + QStringLiteral(" is in use by another Corvasse (process %1)")
                                     .arg(QCoreApplication::applicationPid()) });
        QCOMPARE(shownHint(), u"练习记录已停用：记录文件正被另一个 Corvasse 使用"_s);
        recordPractice(second, u"李明"_s, 3001, 11);
        recordPractice(holder, u"王芳"_s, 3002, 12);
        QCOMPARE(recordLines(console).size(), 1);
        QCOMPARE(query(path(), u"SELECT student_name FROM practices"_s),
                 QVariantList { u"王芳"_s });
    }
    void aLockLeftByAGoneProcessIsTakenOver()
    {
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        write(path() + u".lock"_s,
              QByteArray::number(pid) + "\nCorvasse\n" + QSysInfo::machineHostName().toUtf8()
                  + "\n");
        ConsoleCapture console;
        PracticeRecorder recorder(path());
        QVERIFY(recorder.isRecording());
        QCOMPARE(recordLines(console), QStringList());
    }

    // A file that cannot be written turns recording off, with one hint and one console line; what
    // is there is kept. A folder without write permission does not stop root, so that route runs
    // only for other users; a read-only connection refuses writes for everyone.
    void anUnwritableFileTurnsRecordingOff_data()
    {
        QTest::addColumn<bool>("folderReadOnly"); // else the file is opened read-only
        QTest::addColumn<QString>("hint");
        QTest::newRow("folder without write permission")
            << true << u"练习记录已停用：记录文件夹不可写入"_s;
        QTest::newRow("file opened read-only") << false << u"练习记录已停用：记录文件不可写入"_s;
    }
    void anUnwritableFileTurnsRecordingOff()
    {
        QFETCH(bool, folderReadOnly);
        QFETCH(QString, hint);
        if (folderReadOnly && geteuid() == 0)
            QSKIP("Running as root, whom folder permissions do not stop; the read-only row covers "
                  "a refused write");
        {
            PracticeRecorder recorder(path());
            recordPractice(recorder, u"李明"_s, 3001, 11);
            recorder.recordStart(startOf(u"王芳"_s, 3002, 12));
        }
        query(path(), u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        const QByteArray before = contents(path());
        const QString folder = QFileInfo(path()).absolutePath();
        const QFileDevice::Permissions folderPermissions = QFile::permissions(folder);
        if (folderReadOnly)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ConsoleCapture console;
        {
            PracticeRecorder recorder(path(),
                                      folderReadOnly ? QString() : u"QSQLITE_OPEN_READONLY"_s);
            QVERIFY(!recorder.isRecording());
            recordPractice(recorder, u"李华"_s, 3003, 11);
        }
        QFile::setPermissions(folder, folderPermissions);
        const QStringList lines = recordLines(console);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"Practice records off: "_s), qPrintable(lines.first()));
        QCOMPARE(shownHint(), hint);
        QCOMPARE(contents(path()), before);
    }

    // The write-ahead log is copied into the file by a worker as practices go on: it stays small,
    // and every event is in the file once the recorder is closed.
    void theLogIsCopiedIntoTheFileAsPracticesGoOn()
    {
        qint64 largestLog = 0;
        {
            PracticeRecorder recorder(path());
            for (int i = 0; i < 300; ++i) {
                recordPractice(recorder, u"考生%1"_s.arg(i), 5000 + i, 11);
                largestLog = qMax(largestLog, QFileInfo(path() + u"-wal"_s).size());
                // Practices come minutes apart: a copy has ended before the next one starts, and
                // the next write starts the log over.
                recorder.database().waitForCheckpoint();
            }
            recorder.database().waitForCheckpoint();
        }
        // 300 practices append 1 500 transactions: 16 MB of log were it never copied. The log starts
        // over only when a write begins after a whole copy with no reader in it; the passive copy
        // waits for no one, so a start-over can be missed and the log run on for a while (under a
        // loaded machine up to 6.6 MB was seen), but never to what an uncopied log reaches.
        QVERIFY2(largestLog < 10 * 1024 * 1024, qPrintable(QString::number(largestLog)));
        QCOMPARE(query(path(), u"SELECT count(*) FROM practices"_s).value(0).toInt(), 300);
        QVERIFY(!QFile::exists(path() + u"-wal"_s) || QFileInfo(path() + u"-wal"_s).size() == 0);
    }

    // A full disk in the middle of a practice turns recording off with one hint and one console
    // line; the later events are dropped without a word, and everything written before is kept.
    void aFullDiskTurnsRecordingOff()
    {
        ConsoleCapture console;
        qint64 id = 0;
        int written = 0;
        {
            PracticeRecorder recorder(path());
            recordPractice(recorder, u"李明"_s, 3001, 11);
            recorder.recordStart(startOf(u"王芳"_s, 3002, 12));
            id = recorder.currentPractice();
            QSqlQuery pages(recorder.database().connection());
            QVERIFY(pages.exec(u"PRAGMA page_count"_s) && pages.next());
            const int pageCount = pages.value(0).toInt();
            QVERIFY(pages.exec(u"PRAGMA max_page_count = %1"_s.arg(pageCount + 1)));
            pages.finish();
            for (int i = 0; i < 20 && recorder.isRecording(); ++i) {
                recorder.recordQuestion(
                    QuestionShown { i, QString(2000, QChar(u'题')), m_env->clock.now(), 0 });
                written += recorder.isRecording() ? 1 : 0;
            }
            QVERIFY(!recorder.isRecording());
            recorder.recordCountdown(actionOf(Kind::started, 0));
            recorder.recordEnd(endOf(Reason::reported));
        }
        const QStringList lines = recordLines(console);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Practice records off: cannot write a "
                                                         "question shown to ")
                                          + path() + u": "_s),
                 qPrintable(lines.first()));
        QCOMPARE(shownHint(), u"练习记录已停用：磁盘空间已满"_s);

        PracticeRecorder reopened(path());
        const PracticeDetail kept = *PracticeRecords(reopened.database()).practice(id);
        QCOMPARE(kept.timeline.size(), written + 1); // and the interrupted end
        QCOMPARE(kept.summary.endReason, Reason::interrupted);
        QCOMPARE(PracticeRecords(reopened.database()).count(), 2);
    }

    // A new file is for its owner alone, in WAL mode with foreign keys on.
    void aNewFileIsTheOwnersAlone()
    {
        PracticeRecorder recorder(path());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path()) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path()) & QFileDevice::WriteOwner);
        QSqlQuery pragma(recorder.database().connection());
        QVERIFY(pragma.exec(u"PRAGMA journal_mode"_s) && pragma.next());
        QCOMPARE(pragma.value(0).toString(), u"wal"_s);
        QVERIFY(pragma.exec(u"PRAGMA foreign_keys"_s) && pragma.next());
        QCOMPARE(pragma.value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPracticeRecords)
#include "tst_practice_records.moc"
