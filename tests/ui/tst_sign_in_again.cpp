// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Signing out and in again, drawn offscreen against the practice server and the student simulator
// on the virtual clock: sign-out leaves no class password or captcha text behind, and a sign-in
// over the home screen left beneath the login screen replaces it with one fresh home screen whose
// controllers, countdown, channel and heartbeat are its own, for the class now signed in.

#include "app_driver.h"
#include "core/console.h"
#include "core/service_registry.h"
#include "home/countdown_logic.h"
#include "home/head/head_logic.h"
#include "home/home_page_state.h"
#include "login/captcha_image.h"
#include "login/login_logic.h"
#include "main.h"
#include "test_util.h"
#include "whole_app.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');
const QString heartbeatLine = QStringLiteral("Heartbeat sent to server");
const QString pairedText = QStringLiteral("匹配成功");
} // namespace

class TestSignInAgain : public QObject
{
    Q_OBJECT
    WholeApp m_app;

    LoginLogic *login() const { return ServiceRegistry::instance().find<LoginLogic>(); }
    HomePageState *homeState() const { return m_app.homeState(); }

    // Lines of the server's log since the start with `what` in them.
    int serverLines(const QString &what)
    {
        int n = 0;
        for (const QString &line : m_app.server.requestLog())
            n += line.contains(what) ? 1 : 0;
        return n;
    }
    int captchaRequests() { return serverLines(QStringLiteral("POST /base/captcha ")); }
    static int heartbeats(const ConsoleCapture &console)
    {
        return int(console.lines().count(heartbeatLine));
    }

    // Fills the login screen's inputs once a new captcha is shown, and signs in.
    void signInThroughTheScreen(const QString &password)
    {
        QVERIFY(m_app.passTimeUntil([this] {
            QQuickItem *captcha = m_app.item("captchaImage");
            return login() && !login()->captchaId().isEmpty() && captcha
                && captcha->property("status").toInt() == int(CaptchaImage::Ready);
        }));
        m_app.typeInto("passwordInput", password);
        m_app.typeInto("captchaInput", captchaAnswer);
        m_app.click("signInButton");
        QTRY_COMPARE(m_app.kinds(), QStringList { QStringLiteral("HomePage") });
    }
    void signOutThroughThePanel()
    {
        m_app.click("avatar");
        QTRY_VERIFY(m_app.item("headCard"));
        QTRY_COMPARE(m_app.item("headCard")->parentItem()->parentItem()->opacity(), 1.0);
        m_app.click("signOutButton");
        QTRY_COMPARE(m_app.kinds(),
                     (QStringList { QStringLiteral("HomePage"), QStringLiteral("LoginPage") }));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_app.start(k1, k2), qPrintable(m_app.errorString())); }
    void cleanupTestCase() { m_app.stop(); }

    void signingInAgainLeavesOneHomeScreen()
    {
        ConsoleCapture console;
        const QtMessageLog qtMessages;

        // Signed in, paired, a practice open and its countdown running.
        runTask(appMain(*m_app.engine));
        QTRY_VERIFY(m_app.window() && m_app.window()->isExposed());
        signInThroughTheScreen(classPassword);
        QVERIFY(!QTest::currentTestFailed());
        // Nothing of the sign-in is left in the controller, and its captcha is spent.
        QCOMPARE(login()->passwordInput(), QString());
        QCOMPARE(login()->captchaInput(), QString());
        QCOMPARE(login()->captchaId(), QString());
        QTRY_VERIFY(m_app.home() && !m_app.home()->examCode().isEmpty());
        m_app.env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        m_app.student = std::make_unique<StudentSimProcess>();
        QVERIFY2(m_app.student->start(m_app.server.baseUrl(), m_app.home()->examCode(),
                                      m_app.home()->classId()),
                 qPrintable(m_app.student->errorString()));
        QTRY_COMPARE(m_app.home()->connectionStatus(), pairedText);
        m_app.click("pullButton");
        m_app.click("startButton0");
        QVERIFY(m_app.passTimeUntil([this] { return !m_app.exam()->questions().isEmpty(); }, 1000));
        m_app.click("timerButton");
        m_app.env->clock.advanceMs(3000);
        const QPointer<HomePageState> earlierState = homeState();
        QVERIFY(earlierState);
        const QPointer<Countdown> earlierCountdown = earlierState->countdownLogic();
        QVERIFY(earlierCountdown && earlierCountdown->isRunning());
        const QPointer<HomeLogic> earlierHome = m_app.home();
        const QPointer<ExamLogic> earlierExam = m_app.exam();
        const QPointer<HeadLogic> earlierHead = earlierState->headLogic();

        // Signed out: both inputs empty, in the controller and on the screen, and a new captcha
        // asked for. The home screen beneath keeps its channel and heartbeat.
        const int captchasBefore = captchaRequests();
        signOutThroughThePanel();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(login()->passwordInput(), QString());
        QCOMPARE(login()->captchaInput(), QString());
        QTRY_VERIFY(m_app.item("passwordInput") && m_app.item("captchaInput"));
        QCOMPARE(m_app.textOf("passwordInput"), QString());
        QCOMPARE(m_app.textOf("captchaInput"), QString());
        QTRY_VERIFY(captchaRequests() > captchasBefore);
        int beats = heartbeats(console);
        m_app.env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(heartbeats(console), beats + 1);
        QVERIFY(earlierHome && earlierHome->connectionStatus() == pairedText);

        // Signed in again: one home screen, with controllers and a countdown of its own; the
        // earlier ones are released and gone.
        const QString teacherJoined = QStringLiteral("WS teacher");
        const int joinsBefore = serverLines(teacherJoined + QStringLiteral("@101 joined"));
        m_app.screenshot(QStringLiteral("sign-in-again-login"));
        signInThroughTheScreen(classPassword);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(!earlierState && !earlierCountdown && !earlierHome && !earlierExam
                    && !earlierHead);
        QVERIFY(m_app.home() && m_app.exam() && homeState());
        QCOMPARE(homeState()->homeLogic(), m_app.home());
        QVERIFY(m_app.exam()->questions().isEmpty());
        QTRY_VERIFY(homeState()->countdownLogic());
        QCOMPARE(homeState()->countdownLogic()->remainingSeconds(), Countdown::fullSeconds);
        QVERIFY(!homeState()->countdownLogic()->isRunning());

        // Its first connection follows the usual course: the channel opened again one second
        // after the record is loaded, paired with the student still waiting, then exactly one
        // heartbeat every ten seconds.
        QTRY_COMPARE(m_app.home()->examCode(), QStringLiteral("582913"));
        m_app.env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(serverLines(teacherJoined + QStringLiteral("@101 joined")), joinsBefore + 1);
        QTRY_COMPARE(m_app.home()->connectionStatus(), pairedText);
        beats = heartbeats(console);
        for (int tick = 1; tick <= 3; ++tick) {
            m_app.env->clock.advanceMs(HomeLogic::heartbeatMs);
            QCOMPARE(heartbeats(console), beats + tick);
        }
        m_app.screenshot(QStringLiteral("sign-in-again-home"));

        // Another class: its code shown, nothing of the earlier class's roster or practice.
        signOutThroughThePanel();
        QVERIFY(!QTest::currentTestFailed());
        signInThroughTheScreen(QStringLiteral("kaoshi102"));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(m_app.home()->examCode(), QStringLiteral("736204"));
        QTRY_COMPARE(m_app.textOf("examCodeText"), QStringLiteral("736204"));
        QCOMPARE(m_app.home()->classId(), QStringLiteral("102"));
        QVERIFY(!m_app.home()->dataSource());
        QVERIFY(m_app.home()->examInfo().isEmpty());
        QVERIFY(m_app.exam()->questions().isEmpty());
        QCOMPARE(m_app.exam()->studentName(), QStringLiteral("-")); // none chosen yet
        QCOMPARE(m_app.home()->unitId(), qint64(0));
        m_app.env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(serverLines(teacherJoined + QStringLiteral("@102 joined")), 1);

        // The screens that went took nothing of theirs down with a warning.
        for (const QString &message : qtMessages.messages())
            QVERIFY2(!message.contains(QStringLiteral("qrc:/Corvasse/")), qPrintable(message));
    }
};

QTEST_MAIN(TestSignInAgain)
#include "tst_sign_in_again.moc"
