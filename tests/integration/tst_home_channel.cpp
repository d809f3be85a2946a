// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The home controller and the channel client against the practice server's dialogue channel, with
// the student simulator as the student client: pairing and its status texts, the student's
// confirmation and unit choice, every frame the teacher sends arriving byte for byte, a dropped
// channel shown by the heartbeat and connected again, and an expired code signing out.

#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "ex/ex_hint.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "login/server_reactions.h"
#include "practice_server_process.h"
#include "services/config_util.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QtTest>

namespace {
const QString code = QStringLiteral("582913"); // the student login code of class 101
const QString record = QStringLiteral(
    R"({"token":"t","user":"王老师","id":101,"examCode":"582913","expiryDate":"2999-01-01 00:00:00"})");
} // namespace

class TestHomeChannel : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    WebSocketService &service = WebSocketService::instance();
    std::unique_ptr<HomePageState> m_state;
    HomeLogic *m_home = nullptr;

    static QString shownHint() { return ToastOverlayModel::instance().visibleText(); }
    // What the practice run sends, built as the exam controller builds it.
    static OrderedJsonObject teacherMessage(const QString &type)
    {
        return OrderedJsonObject()
            .add(QStringLiteral("type"), type)
            .add(QStringLiteral("code"), code)
            .add(QStringLiteral("user_type"), QStringLiteral("teacher"))
            .add(QStringLiteral("status"), 3);
    }
    // Connects the home controller as the home screen does.
    void connectTeacher()
    {
        runTask(m_home->loadUserData());
        m_home->connectTeacher();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start({ QStringLiteral("--test-control"), QStringLiteral("--quiet") }),
                 qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), {}, {} });
        m_server.control(QStringLiteral("reset"));
        m_env->platform.secureStore->entries.insert(QStringLiteral("teacher_data"), record);
        runTask(ConfigUtil::initialize());
        m_state = std::make_unique<HomePageState>();
        m_home = m_state->homeLogic();
    }
    void cleanup()
    {
        // The home screen's state lets go of the heartbeat and closes the channel.
        m_state.reset();
        QVERIFY(!service.isConnected());
        m_env.reset();
    }

    void aPracticeOverThePairedChannel()
    {
        connectTeacher();
        QTRY_COMPARE(m_home->connectionStatus(), QStringLiteral("教师端已连接"));

        StudentSimProcess student;
        QVERIFY2(student.start(m_server.baseUrl(), code, QStringLiteral("101"),
                               { QStringLiteral("--select-delay-ms"), QStringLiteral("0") }),
                 qPrintable(student.errorString()));
        QTRY_COMPARE(m_home->connectionStatus(), QStringLiteral("匹配成功"));
        QTRY_COMPARE(shownHint(), QStringLiteral("Student: 李明 has confirmed the connection."));
        const int before = int(student.frames().size()); // its own status reports

        // Everything the teacher sends reaches the student unchanged.
        const QList<OrderedJsonObject> units {
            OrderedJsonObject()
                .add(QStringLiteral("id"), 12)
                .add(QStringLiteral("name"), QStringLiteral("综合分析")),
            OrderedJsonObject()
                .add(QStringLiteral("id"), 13)
                .add(QStringLiteral("name"), QStringLiteral("应急应变")),
        };
        const QList<OrderedJsonObject> questions {
            OrderedJsonObject()
                .add(QStringLiteral("title"), QStringLiteral("谈谈你对\"慢就业\"现象的看法"))
                .add(QStringLiteral("answer"), QStringLiteral("一、现象\\原因\n二、对策")),
        };
        const QList<OrderedJsonObject> sent {
            teacherMessage(QStringLiteral("animate"))
                .add(QStringLiteral("message"), QStringLiteral("0")),
            teacherMessage(QStringLiteral("select_start")).add(QStringLiteral("units"), units),
            teacherMessage(QStringLiteral("question")).add(QStringLiteral("questions"), questions),
            OrderedJsonObject()
                .add(QStringLiteral("type"), QStringLiteral("timer"))
                .add(QStringLiteral("user_type"), QStringLiteral("teacher"))
                .add(QStringLiteral("status"), 3)
                .add(QStringLiteral("message"), QStringLiteral("start")),
        };
        ConsoleCapture console;
        for (const OrderedJsonObject &message : sent)
            service.sendMessage(message);
        QVERIFY(student.waitForFrames(before + int(sent.size())));
        QByteArrayList expected;
        for (const OrderedJsonObject &message : sent)
            expected.append(message.toJson());
        QCOMPARE(student.frames().mid(before, sent.size()), expected);

        // The student's answers: the unit choice and the countdown reports.
        QTRY_COMPARE(m_home->selectedUnitId(), qint64(12));
        QVERIFY(console.contains(QStringLiteral("receive select: 12")));
        QTRY_VERIFY(!console.lines().filter(QStringLiteral(" seconds remaining.")).isEmpty());

        // The heartbeat is answered with the pairing status.
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QVERIFY(console.contains(QStringLiteral("Heartbeat sent to server")));
        QTRY_VERIFY(
            console.contains(QStringLiteral(R"(receive message: {"type":"status","status":3})")));
    }

    void aDroppedChannelShowsAtTheNextBeatAndConnectsAgain()
    {
        StudentSimProcess student;
        QVERIFY2(student.start(m_server.baseUrl(), code, QStringLiteral("101")),
                 qPrintable(student.errorString()));
        // The server cuts the teacher's channel shortly after it opens.
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("drop_teacher_after_ms"), 1500 } });
        connectTeacher();
        QTRY_COMPARE(m_home->connectionStatus(), QStringLiteral("匹配成功"));
        QTRY_VERIFY(!service.isConnected());
        QCOMPARE(m_home->connectionStatus(), QStringLiteral("匹配成功"));
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(m_home->connectionStatus(), QStringLiteral("连接失败"));

        m_server.control(QStringLiteral("reset"));
        m_home->connectTeacher();
        QTRY_COMPARE(m_home->connectionStatus(), QStringLiteral("匹配成功"));
    }

    void anExpiredCodeSignsTheTeacherOut()
    {
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("exam_code_expired"), true } });
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
        ConsoleCapture console;
        connectTeacher();
        QTRY_COMPARE(shownHint(), QStringLiteral("登录已失效，需重新登录"));
        QVERIFY(console.contains(QStringLiteral("receive error: 登录码已过期，请重新登录")));
        QTRY_VERIFY(!m_env->platform.secureStore->entries.contains(QStringLiteral("teacher_data")));
        m_env->clock.advanceMs(ServerReactions::signOutPauseMs);
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::loginPage });
    }
};

QTEST_GUILESS_MAIN(TestHomeChannel)
#include "tst_home_channel.moc"
