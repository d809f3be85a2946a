// Signing out and in again, drawn offscreen against the practice server and the student simulator
// on the virtual clock: sign-out leaves no class password or captcha text behind, and a sign-in
// over the home screen left beneath the login screen replaces it with one fresh home screen whose
// controllers, countdown, channel and heartbeat are its own, for the class now signed in.

#include "../integration/server_access_support.h"
#include "app_driver.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "home/countdown_logic.h"
#include "home/exam_logic.h"
#include "home/head/head_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "login/captcha_image.h"
#include "login/login_logic.h"
#include "main.h"
#include "practice_server_process.h"
#include "services/desktop_services.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QQmlApplicationEngine>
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
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::optional<AppDriver> m_app;
    std::unique_ptr<StudentSimProcess> m_student;

    QQuickItem *item(const char *name) const { return m_app->item(name); }
    void click(const char *name) { m_app->click(name); }
    template<typename Done> bool passTimeUntil(Done done, int stepMs = 250)
    {
        return m_app->passTimeUntil(done, stepMs);
    }
    QStringList kinds() const { return Navigator::instance().kinds(); }
    LoginLogic *login() const { return ServiceRegistry::instance().find<LoginLogic>(); }
    HomeLogic *home() const { return ServiceRegistry::instance().find<HomeLogic>(); }
    ExamLogic *exam() const { return ServiceRegistry::instance().find<ExamLogic>(); }
    HomePageState *homeState() const
    {
        QQuickItem *page = item("homePage");
        return page ? page->property("pageState").value<HomePageState *>() : nullptr;
    }

    // Lines of the server's log since the start with `what` in them.
    int serverLines(const QString &what)
    {
        int n = 0;
        for (const QString &line : m_server.requestLog())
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
        QVERIFY(passTimeUntil([this] {
            QQuickItem *captcha = item("captchaImage");
            return login() && !login()->captchaId().isEmpty() && captcha
                && captcha->property("status").toInt() == int(CaptchaImage::Ready);
        }));
        item("passwordInput")->setProperty("text", password);
        item("captchaInput")->setProperty("text", captchaAnswer);
        click("signInButton");
        QTRY_COMPARE(kinds(), QStringList { QStringLiteral("HomePage") });
    }
    void signOutThroughThePanel()
    {
        click("avatar");
        QTRY_VERIFY(item("headCard"));
        QTRY_COMPARE(item("headCard")->parentItem()->parentItem()->opacity(), 1.0);
        click("signOutButton");
        QTRY_COMPARE(kinds(),
                     (QStringList { QStringLiteral("HomePage"), QStringLiteral("LoginPage") }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(practiceServerOptions(k1, k2)), qPrintable(m_server.errorString()));
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), QString::fromLatin1(k1.toBase64()), {} });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_app.emplace(*m_engine, m_env->clock);
        Platform::registerWindowControl(std::make_unique<QuickWindowControl>(*m_engine));
    }
    void cleanupTestCase()
    {
        m_student.reset();
        m_app.reset();
        m_engine.reset();
        m_env.reset();
    }

    void signingInAgainLeavesOneHomeScreen()
    {
        ConsoleCapture console;
        const QtMessageLog qtMessages;

        // Signed in, paired, a practice open and its countdown running.
        runTask(appMain(*m_engine));
        QTRY_VERIFY(m_app->window() && m_app->window()->isExposed());
        signInThroughTheScreen(classPassword);
        QVERIFY(!QTest::currentTestFailed());
        // Nothing of the sign-in is left in the controller, and its captcha is spent.
        QCOMPARE(login()->passwordInput(), QString());
        QCOMPARE(login()->captchaInput(), QString());
        QCOMPARE(login()->captchaId(), QString());
        QTRY_VERIFY(home() && !home()->examCode().isEmpty());
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        m_student = std::make_unique<StudentSimProcess>();
        QVERIFY2(m_student->start(m_server.baseUrl(), home()->examCode(), home()->classId()),
                 qPrintable(m_student->errorString()));
        QTRY_COMPARE(home()->connectionStatus(), pairedText);
        click("pullButton");
        click("startButton0");
        QVERIFY(passTimeUntil([this] { return !exam()->questions().isEmpty(); }, 1000));
        click("timerButton");
        m_env->clock.advanceMs(3000);
        const QPointer<HomePageState> earlierState = homeState();
        QVERIFY(earlierState);
        const QPointer<Countdown> earlierCountdown = earlierState->countdownLogic();
        QVERIFY(earlierCountdown && earlierCountdown->isRunning());
        const QPointer<HomeLogic> earlierHome = home();
        const QPointer<ExamLogic> earlierExam = exam();
        const QPointer<HeadLogic> earlierHead = ServiceRegistry::instance().find<HeadLogic>();

        // Signed out: both inputs empty, in the controller and on the screen, and a new captcha
        // asked for. The home screen beneath keeps its channel and heartbeat.
        const int captchasBefore = captchaRequests();
        signOutThroughThePanel();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(login()->passwordInput(), QString());
        QCOMPARE(login()->captchaInput(), QString());
        QTRY_VERIFY(item("passwordInput") && item("captchaInput"));
        QCOMPARE(item("passwordInput")->property("text").toString(), QString());
        QCOMPARE(item("captchaInput")->property("text").toString(), QString());
        QTRY_VERIFY(captchaRequests() > captchasBefore);
        int beats = heartbeats(console);
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(heartbeats(console), beats + 1);
        QVERIFY(earlierHome && earlierHome->connectionStatus() == pairedText);

        // Signed in again: one home screen, with controllers and a countdown of its own; the
        // earlier ones are released and gone.
        const QString teacherJoined = QStringLiteral("WS teacher");
        const int joinsBefore = serverLines(teacherJoined + QStringLiteral("@101 joined"));
        screenshotTo(QStringLiteral("sign-in-again-login"));
        signInThroughTheScreen(classPassword);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(!earlierState && !earlierCountdown && !earlierHome && !earlierExam
                    && !earlierHead);
        QVERIFY(home() && exam() && homeState());
        QCOMPARE(homeState()->homeLogic(), home());
        QVERIFY(exam()->questions().isEmpty());
        QTRY_VERIFY(homeState()->countdownLogic());
        QCOMPARE(homeState()->countdownLogic()->remainingSeconds(), Countdown::fullSeconds);
        QVERIFY(!homeState()->countdownLogic()->isRunning());

        // Its first connection follows the usual course: the channel opened again one second
        // after the record is loaded, paired with the student still waiting, then exactly one
        // heartbeat every ten seconds.
        QTRY_COMPARE(home()->examCode(), QStringLiteral("582913"));
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(serverLines(teacherJoined + QStringLiteral("@101 joined")), joinsBefore + 1);
        QTRY_COMPARE(home()->connectionStatus(), pairedText);
        beats = heartbeats(console);
        for (int tick = 1; tick <= 3; ++tick) {
            m_env->clock.advanceMs(HomeLogic::heartbeatMs);
            QCOMPARE(heartbeats(console), beats + tick);
        }
        screenshotTo(QStringLiteral("sign-in-again-home"));

        // Another class: its code shown, nothing of the earlier class's roster or practice.
        signOutThroughThePanel();
        QVERIFY(!QTest::currentTestFailed());
        signInThroughTheScreen(QStringLiteral("kaoshi102"));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(home()->examCode(), QStringLiteral("736204"));
        QTRY_COMPARE(item("examCodeText")->property("text").toString(), QStringLiteral("736204"));
        QCOMPARE(home()->classId(), QStringLiteral("102"));
        QVERIFY(home()->students().isEmpty());
        QVERIFY(!home()->dataSource());
        QVERIFY(home()->examInfo().isEmpty());
        QVERIFY(exam()->questions().isEmpty());
        QCOMPARE(exam()->studentName(), QStringLiteral("-")); // none chosen yet
        QCOMPARE(home()->unitId(), qint64(0));
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(serverLines(teacherJoined + QStringLiteral("@102 joined")), 1);

        // The screens that went took nothing of theirs down with a warning.
        for (const QString &message : qtMessages.messages())
            QVERIFY2(!message.contains(QStringLiteral("qrc:/Corvasse/")), qPrintable(message));
    }

private:
    void screenshotTo(const QString &name)
    {
        QVERIFY(m_app->window()->grabWindow().save(artifactPath(name + QStringLiteral(".png"))));
    }
};

QTEST_MAIN(TestSignInAgain)
#include "tst_sign_in_again.moc"
