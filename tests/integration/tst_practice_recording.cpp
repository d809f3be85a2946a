// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Practices recorded as they happen, against the practice server and the student simulator on the
// virtual clock: the home screen's state hands its controllers' events to the registered recorder,
// and the records match what happened (the student and unit, the questions shown in order, the
// countdown's operations beside the "timer" frames the student received, the end). Each way a
// practice ends is kept; when the records fail, the practice goes on exactly as without them.

#include "api/exam_api.h"
#include "channel/web_socket_service.h"
#include "component/dialogs/prompt_choice.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "ex/ex_hint.h"
#include "home/countdown_logic.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "practice_server_process.h"
#include "records/practice_recorder.h"
#include "records/practice_records.h"
#include "server_access_support.h"
#include "services/config_util.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
using Kind = CountdownAction::Kind;
using Reason = PracticeEnd::Reason;

const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');
const QString completePath = u"/teacher/unit/complete"_s;

QCoro::Task<bool> practice(ExamLogic *exam, qint64 studentId, qint64 examId)
{
    co_await exam->startPractice(studentId, examId);
    co_return true;
}

// The "timer" frame's message each countdown operation sends.
QByteArray timerMessage(Kind kind)
{
    switch (kind) {
    case Kind::started:
    case Kind::resumed:
        return "start";
    case Kind::paused:
        return "pause";
    case Kind::segment:
        return "segment";
    case Kind::stopped:
        return "stop";
    case Kind::reset:
        return "reset";
    }
    return {};
}

// The messages of the "timer" frames among `frames`, in order.
QByteArrayList timerMessages(const QByteArrayList &frames)
{
    QByteArrayList messages;
    for (const QByteArray &frame : frames)
        if (frame.startsWith(R"({"type":"timer")"))
            messages.append(
                QJsonDocument::fromJson(frame).object().value(u"message"_s).toString().toUtf8());
    return messages;
}

// The prompt dialog on top of the screen stack, answered as the teacher's click would.
PromptChoice *shownPrompt()
{
    Navigator &navigator = Navigator::instance();
    if (navigator.currentKind() != RouteKind::promptDialog)
        return nullptr;
    const QVariantMap properties
        = navigator.data(navigator.index(navigator.depth() - 1), Navigator::PropertiesRole).toMap();
    return properties.value(u"prompt"_s).value<PromptChoice *>();
}
} // namespace

class TestPracticeRecording : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<HomePageState> m_state;
    HomeLogic *m_home = nullptr;
    ExamLogic *m_exam = nullptr;
    PracticeRecorder *m_recorder = nullptr;
    std::unique_ptr<StudentSimProcess> m_student;
    qint64 m_examId = 0;
    qint64 m_studentId = 0;
    QJsonObject m_unit;
    int m_framesBefore = 0;

    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            m_env->clock.advanceMs(1000);
    }
    QByteArrayList newFrames() const { return m_student->frames().mid(m_framesBefore); }
    PracticeSummary lastSummary() const
    {
        return PracticeRecords(m_recorder->database()).list().value(0);
    }

    // Signs in, shows the home screen, which pairs with the student simulator, pulls the exam and
    // starts a practice of the first student in the second unit; returns once its questions are
    // shown.
    void startPractice()
    {
        signIn();
        const QJsonObject exam = runTask(ExamApi::pullExam()).toObject();
        m_examId = exam.value(u"id"_s).toInteger();
        m_studentId = firstStudentId(exam);
        m_unit = runTask(ExamApi::examUnits(QJsonObject { { u"student_id"_s, m_studentId },
                                                          { u"exam_id"_s, m_examId } }))
                     .toObject()
                     .value(u"lists"_s)
                     .toArray()
                     .at(1)
                     .toObject();

        m_state->shown();
        QTRY_VERIFY(!m_home->examCode().isEmpty());
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        m_student = std::make_unique<StudentSimProcess>();
        QVERIFY2(m_student->start(m_server.baseUrl(), m_home->examCode(), m_home->classId(),
                                  { u"--unit"_s, QString::number(m_unit.value(u"id"_s).toInteger()),
                                    u"--select-delay-ms"_s, u"0"_s }),
                 qPrintable(m_student->errorString()));
        QTRY_COMPARE(m_home->connectionStatus(), u"匹配成功"_s);
        QTRY_VERIFY(m_student->frames().contains(QByteArray(R"({"type":"status","status":3})")));
        runTask(m_home->pullExam());
        m_framesBefore = int(m_student->frames().size());

        Started<bool> run(practice(m_exam, m_studentId, m_examId));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);
        QCOMPARE(m_exam->questions().size(), 6);
        QVERIFY(m_recorder->currentPractice() > 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(practiceServerOptions(k1, k2)), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), QString::fromLatin1(k1.toBase64()), {} });
        m_server.control(u"reset"_s);
        runTask(ConfigUtil::initialize());
        // As at start-up: one recorder for the process, in the test's folder.
        m_recorder = ServiceRegistry::instance().findOrPut<PracticeRecorder>();
        QCOMPARE(m_recorder->database().path(), m_env->recordsPath());
        m_state = std::make_unique<HomePageState>();
        m_home = m_state->homeLogic();
        m_exam = m_state->examLogic();
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
    }
    void cleanup()
    {
        m_student.reset();
        m_state.reset();
        m_env.reset();
    }

    void aWholePracticeIsRecordedAsItHappened()
    {
        const QDateTime startedAt = m_env->clock.now();
        startPractice();
        const qint64 practiceId = m_recorder->currentPractice();
        m_exam->chooseQuestion(2);
        m_exam->chooseQuestion(2); // current already: not shown again
        advanceSeconds(1);
        m_exam->animateToItem(4);
        m_state->toggleCountdown();
        advanceSeconds(3);
        m_state->countdownLogic()->markSegment();
        m_state->toggleCountdown();
        m_state->toggleCountdown();
        advanceSeconds(2);
        m_state->stopUnit();
        QTRY_COMPARE(m_recorder->currentPractice(), qint64(0));
        QCOMPARE(m_home->unitId(), qint64(0));

        const PracticeDetail detail = *PracticeRecords(m_recorder->database()).practice(practiceId);
        const PracticeSummary &summary = detail.summary;
        QCOMPARE(summary.start.classId, m_home->classId());
        QCOMPARE(summary.start.examId, m_examId);
        QCOMPARE(summary.start.examName, m_home->examInfoValue(u"name"_s).toString());
        QVERIFY(!summary.start.examName.isEmpty());
        QCOMPARE(summary.start.studentId, m_studentId);
        QCOMPARE(summary.start.studentName, m_exam->studentName());
        QCOMPARE(summary.start.jobCode, m_exam->jobCode());
        QCOMPARE(summary.start.position, m_exam->jobName());
        QCOMPARE(summary.start.unitId, m_unit.value(u"id"_s).toInteger());
        QCOMPARE(summary.start.unitName, m_unit.value(u"name"_s).toString());
        QVERIFY(summary.start.at >= startedAt && summary.start.at < startedAt.addSecs(10));
        QCOMPARE(summary.usedMs, qint64(5000));
        QCOMPARE(summary.endReason, Reason::reported);
        QCOMPARE(summary.durationMs, qint64(6000));

        QList<int> questions;
        QStringList titles;
        QList<Kind> operations;
        QList<qint64> used;
        for (const PracticeEvent &event : detail.timeline) {
            if (event.kind == PracticeEvent::Kind::question) {
                questions.append(event.questionIndex);
                titles.append(event.questionTitle);
            } else if (event.countdown) {
                operations.append(*event.countdown);
                used.append(event.usedMs);
            }
        }
        QCOMPARE(questions, QList<int>({ 0, 2, 4 }));
        QCOMPARE(titles,
                 QStringList({ m_exam->questions().at(0).title, m_exam->questions().at(2).title,
                               m_exam->questions().at(4).title }));
        QCOMPARE(operations,
                 QList<Kind>(
                     { Kind::started, Kind::segment, Kind::paused, Kind::resumed, Kind::stopped }));
        QCOMPARE(used, QList<qint64>({ 0, 3000, 3000, 3000, 5000 }));
        QCOMPARE(detail.timeline.at(4).segmentMs, qint64(3000));
        QCOMPARE(detail.timeline.last().endReason, Reason::reported);

        // The student received one "timer" frame for each operation recorded, in the same order.
        QVERIFY(m_student->waitForFrames(m_framesBefore + 10));
        const QByteArrayList timers = timerMessages(newFrames());
        QByteArrayList expected;
        for (const Kind kind : std::as_const(operations))
            expected.append(timerMessage(kind));
        QCOMPARE(timers, expected);
    }

    void eachWayAPracticeEndsIsKept_data()
    {
        QTest::addColumn<Reason>("reason");
        QTest::newRow("reported") << Reason::reported;
        QTest::newRow("report refused") << Reason::reportRefused;
        QTest::newRow("replaced by the next pull") << Reason::replacedByPull;
        QTest::newRow("signed out") << Reason::signedOut;
        QTest::newRow("window closed") << Reason::windowClosed;
    }
    void eachWayAPracticeEndsIsKept()
    {
        QFETCH(Reason, reason);
        startPractice();
        m_state->toggleCountdown();
        advanceSeconds(2);
        switch (reason) {
        case Reason::reportRefused:
            m_server.control(u"faults"_s, { { u"fail_paths"_s, QJsonArray { completePath } } });
            Q_FALLTHROUGH();
        case Reason::reported:
            m_state->stopUnit();
            break;
        case Reason::replacedByPull:
            m_state->pullForNextStudent();
            QTRY_VERIFY(shownPrompt());
            shownPrompt()->answerNo();
            break;
        case Reason::signedOut:
            m_state->headLogic()->logout();
            break;
        case Reason::windowClosed:
            m_state.reset();
            break;
        case Reason::interrupted:
            break;
        }
        QTRY_COMPARE(lastSummary().endReason, reason);
        const PracticeSummary summary = lastSummary();
        QCOMPARE(summary.usedMs, qint64(reason <= Reason::reportRefused ? 2000 : 0));
        if (reason == Reason::reportRefused) {
            QVERIFY(!summary.endDetail.isEmpty());
            // The unit stays open, and so does its practice: a second stop that is taken ends it.
            QVERIFY(m_home->unitId() > 0);
            QVERIFY(m_recorder->currentPractice() > 0);
            m_server.control(u"faults"_s, { { u"fail_paths"_s, QJsonArray {} } });
            m_state->stopUnit();
            QTRY_COMPARE(lastSummary().endReason, Reason::reported);
            QCOMPARE(lastSummary().endDetail, QString());
        }
        QCOMPARE(m_recorder->currentPractice(), qint64(0));
        QCOMPARE(PracticeRecords(m_recorder->database()).count(), 1);
    }

    // The disk fills in the middle of a practice: recording goes off with one hint, and the
    // countdown, its frames and the report go on as they would without records.
    void aPracticeGoesOnWhenRecordingFails()
    {
        startPractice();
        const qint64 practiceId = m_recorder->currentPractice();
        // No page more, and the room left in the events' pages taken up by the events of a
        // practice of the test's own, so the next event needs a page.
        {
            QSqlQuery fill(m_recorder->database().connection());
            QVERIFY(fill.exec(u"PRAGMA page_count"_s) && fill.next());
            QVERIFY(fill.exec(u"PRAGMA max_page_count = %1"_s.arg(fill.value(0).toInt())));
            QVERIFY(fill.exec(
                u"INSERT INTO practices SELECT * FROM practices WHERE id = %1"_s.arg(practiceId)
                    .replace(u"SELECT *"_s,
                             u"SELECT NULL, class_id, exam_id, exam_name, 0, '填充', "
                             "job_code, position, unit_id, unit_name, started_at, "
                             "used_ms, NULL, NULL, 'reported', NULL"_s)));
            const qint64 filler = fill.lastInsertId().toLongLong();
            for (int size = 2048; size > 0; size /= 2)
                while (
                    fill.exec(u"INSERT INTO events (practice_id, kind, at, offset_ms, detail) "
                              "VALUES (%1, 'filler', 0, 0, printf('%.*c', %2, 'x'))"_s.arg(filler)
                                  .arg(size))) { }
        }
        ConsoleCapture console;
        const int reportsBefore = m_server.requests(u"POST"_s, completePath);
        m_state->toggleCountdown();
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(ToastOverlayModel::instance().visibleText(), u"练习记录已停用：磁盘空间已满"_s);
        advanceSeconds(2);
        m_state->countdownLogic()->markSegment();
        m_state->stopUnit();
        QTRY_COMPARE(m_home->unitId(), qint64(0));
        QTRY_COMPARE(m_server.requests(u"POST"_s, completePath), reportsBefore + 1);
        QCOMPARE(m_state->countdownLogic()->remainingSeconds(), qint64(898));
        QCOMPARE(m_state->countdownLogic()->segmentDurations(), QList<qint64> { 2 });
        QVERIFY(m_student->waitForFrames(m_framesBefore + 5));
        const QByteArrayList timers = timerMessages(newFrames());
        QCOMPARE(timers, QByteArrayList({ "start", "segment", "stop" }));
        QCOMPARE(console.lines().filter(u"Practice records"_s).size(), 1);

        // What was written before stays, and the next start finds it unfinished.
        ServiceRegistry::instance().remove<PracticeRecorder>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PracticeRecorder reopened(m_env->recordsPath());
        const PracticeDetail kept = *PracticeRecords(reopened.database()).practice(practiceId);
        QCOMPARE(kept.summary.endReason, Reason::interrupted);
        QCOMPARE(kept.timeline.first().kind, PracticeEvent::Kind::question);
    }
};

QTEST_MAIN(TestPracticeRecording)
#include "tst_practice_recording.moc"
