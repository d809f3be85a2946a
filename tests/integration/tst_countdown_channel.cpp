// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The countdown of a signed-in teacher paired with the student simulator over the practice server:
// each action's "timer" frame arrives byte for byte, stop reports the practised unit as completed,
// and a refused report fails stop and leaves the countdown stopped.

#include "api/exam_api.h"
#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/service_registry.h"
#include "home/countdown_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "services/config_util.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QtTest>

namespace {
// Used both to count requests and to name the path the server is told to fail, so the count and
// the injected fault concern the same endpoint.
const QString completePath = QStringLiteral("/teacher/unit/complete");

// Built by hand so that key order and spacing are fixed, as the frames are compared as bytes.
// `action` goes in unescaped, so it must need no JSON escaping.
QByteArray timerFrame(const char *action)
{
    return QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":")") + action
        + "\"}";
}
} // namespace

// One server process serves every row, while the environment, the server's state and the home
// screen's state are renewed for each. The channel client is a process-wide singleton, so a row
// that left it open would affect the next.
class TestCountdownChannel : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    WebSocketService &service = WebSocketService::instance();
    std::unique_ptr<HomePageState> m_state;
    // Taken from `m_state` anew in each init(); not to be used once cleanup() has reset it.
    HomeLogic *m_home = nullptr;

    // Pulls the exam and the first student's units and fetches the first unit's questions, which
    // opens a practice of that unit on the server; its id.
    static int openPractice()
    {
        // Needs a signed-in teacher. Each answer supplies ids for the next request; a missing
        // field or an empty list gives id 0 here, not an error.
        const QJsonObject exam = runTask(ExamApi::pullExam()).toObject();
        const int examId = exam.value(QStringLiteral("id")).toInt();
        const int studentId = firstStudentId(exam);
        const int unitId
            = runTask(ExamApi::examUnits(QJsonObject { { QStringLiteral("student_id"), studentId },
                                                       { QStringLiteral("exam_id"), examId } }))
                  .toObject()
                  .value(QStringLiteral("lists"))
                  .toArray()
                  .first()
                  .toObject()
                  .value(QStringLiteral("id"))
                  .toInt();
        // The answer is dropped: the call is made for the practice it opens, which stop() later
        // completes.
        runTask(ExamApi::examQuestions(QJsonObject { { QStringLiteral("student_id"), studentId },
                                                     { QStringLiteral("exam_id"), examId },
                                                     { QStringLiteral("unit_id"), unitId } }));
        return unitId;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start({ QStringLiteral("--test-control"),
                                  QStringLiteral("--captcha-answer"), captchaAnswer }),
                 qPrintable(m_server.errorString()));
    }
    void init()
    {
        // The environment comes first because the settings are applied to it; the reset keeps a
        // fault set by one row from reaching the next.
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), {}, {} });
        m_server.control(QStringLiteral("reset"));
        runTask(ConfigUtil::initialize());
        m_state = std::make_unique<HomePageState>();
        m_home = m_state->homeLogic();
    }
    void cleanup()
    {
        // The home screen's state lets go of the heartbeat and closes the channel.
        m_state.reset();
        // A failure here returns before the environment is reset; the next init() still replaces
        // it through emplace().
        QVERIFY(!service.isConnected());
        m_env.reset();
    }

    void everyActionReachesTheStudentAndStopCompletesTheUnit_data()
    {
        QTest::addColumn<bool>("refused"); // the server fails the completion
        QTest::newRow("completed") << false;
        QTest::newRow("refused") << true;
    }
    void everyActionReachesTheStudentAndStopCompletesTheUnit()
    {
        QFETCH(bool, refused);
        // Signing in stores the record that loadUserData() reads; the exam code and class id from
        // it let the simulator join this teacher.
        signIn();
        const int unitId = openPractice();
        runTask(m_home->loadUserData());
        m_home->connectTeacher();
        StudentSimProcess student;
        QVERIFY2(student.start(m_server.baseUrl(), m_home->examCode(), m_home->classId()),
                 qPrintable(student.errorString()));
        QTRY_COMPARE(m_home->connectionStatus(), QStringLiteral("匹配成功"));
        const QByteArray paired = R"({"type":"status","status":3})";
        QTRY_VERIFY(student.frames().contains(paired));
        // Taken only after both ends have seen the pairing, so the frames compared below are the
        // countdown's alone.
        const int before = int(student.frames().size());
        const int reportsBefore = m_server.requests(QStringLiteral("POST"), completePath);
        if (refused)
            m_server.control(QStringLiteral("faults"),
                             { { QStringLiteral("fail_paths"), QJsonArray { completePath } } });

        Countdown countdown(service, *m_home->logs());
        ConsoleCapture console;
        countdown.startOrResume();
        m_env->clock.advanceMs(2000);
        countdown.markSegment();
        // Called while running, this pauses: the third expected frame is "pause". After the reset
        // the same call sends "start" again.
        countdown.startOrResume();
        countdown.reset();
        countdown.startOrResume();
        m_env->clock.advanceMs(3000);
        const QString failure = failureOf(countdown.stop(unitId));

        // Six calls, six frames: "stop" is expected in the refused row too, so a failed report
        // does not hold it back.
        const QByteArrayList expected { timerFrame("start"), timerFrame("segment"),
                                        timerFrame("pause"), timerFrame("reset"),
                                        timerFrame("start"), timerFrame("stop") };
        QVERIFY(student.waitForFrames(before + int(expected.size())));
        QCOMPARE(student.frames().mid(before), expected);
        // The server's log line comes through its standard error, possibly after its answer.
        QTRY_COMPARE(m_server.requests(QStringLiteral("POST"), completePath), reportsBefore + 1);
        if (!refused)
            QCOMPARE(
                m_server.requestLog().filter(QStringLiteral(" /teacher/unit/complete ")).last(),
                QStringLiteral("practice-server: POST /teacher/unit/complete -> code 0"));
        QCOMPARE(failure.isNull(), !refused);
        QCOMPARE(console.lines().filter(QStringLiteral("Error in completeUnit: ")).size(),
                 refused ? 1 : 0);
        // Stopped either way, with the used time still readable.
        QVERIFY(countdown.isStopped());
        QVERIFY(countdown.isFinished());
        QVERIFY(!countdown.isRunning());
        // The reset discards the first 2 seconds, so only the last 3 count: 900 - 3 = 897. Without
        // it, 895 would remain.
        QCOMPARE(countdown.remainingSeconds(), qint64(897));
        // The reset sends a frame but adds no entry here, and the stop entry appears whether or
        // not the report was refused.
        QCOMPARE(loggedMessages(*m_home->logs()),
                 QStringList({ QStringLiteral("开始连接服务器"), QStringLiteral("开始计时"),
                               QStringLiteral("标记分段计时"), QStringLiteral("暂停计时"),
                               QStringLiteral("开始计时"),
                               QStringLiteral("停止计时 - 单元ID: ") + QString::number(unitId) }));
    }
};

QTEST_MAIN(TestCountdownChannel)
#include "tst_countdown_channel.moc"
