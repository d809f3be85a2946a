// One whole run of the application, drawn offscreen against the practice server and the student
// simulator on the virtual clock: sign-in through the login screen, pairing, a practice with its
// questions deciphered and shown, the countdown started and the unit stopped, then sign-out.
// Everything it prints, and every message Qt logs, is kept: no secret may be among them.

#include "../integration/server_access_support.h"
#include "app_driver.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "data/app_data.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "login/captcha_image.h"
#include "main.h"
#include "practice_server_process.h"
#include "services/desktop_services.h"
#include "services/encr_util.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
const QByteArray k1
    = QByteArray::fromHex("6a1f0c3b9e2d47a8b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9012345");
const QByteArray k2
    = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f00112233445566778899aabbccddeeff0");
} // namespace

class TestWholeRun : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<StudentSimProcess> m_student;
    std::optional<AppDriver> m_app;

    QQuickWindow *window() const { return m_app->window(); }
    QQuickItem *item(const char *name) const { return m_app->item(name); }
    void click(const char *name) { m_app->click(name); }
    template<typename Done> bool passTimeUntil(Done done, int stepMs = 250)
    {
        return m_app->passTimeUntil(done, stepMs);
    }
    QStringList kinds() const { return Navigator::instance().kinds(); }
    HomeLogic *home() const { return ServiceRegistry::instance().find<HomeLogic>(); }
    ExamLogic *exam() const { return ServiceRegistry::instance().find<ExamLogic>(); }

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

    void noSecretReachesTheConsole()
    {
        ConsoleCapture console;
        std::optional<QtMessageLog> qtMessages(std::in_place);

        // Sign-in through the login screen (nothing is stored, so the launch screen leads there).
        runTask(appMain(*m_engine));
        QTRY_VERIFY(window() && window()->isExposed());
        QVERIFY(passTimeUntil([this] { return item("passwordInput") && item("captchaInput"); }));
        QTRY_COMPARE(item("captchaImage")->property("status").toInt(), int(CaptchaImage::Ready));
        item("passwordInput")->setProperty("text", classPassword);
        item("captchaInput")->setProperty("text", captchaAnswer);
        click("signInButton");
        QTRY_VERIFY(item("homePage"));
        const QString token
            = QJsonDocument::fromJson(m_env->platform.secureStore->entries
                                          .value(QString::fromLatin1(LoginData::storeKey))
                                          .toUtf8())
                  .object()
                  .value(QStringLiteral("token"))
                  .toString();
        QVERIFY(!token.isEmpty());

        // Pairing with the student, then a practice: the roster, the student's unit, the
        // questions deciphered and shown, the countdown started and the unit stopped.
        QTRY_VERIFY(home() && !home()->examCode().isEmpty());
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(home()->connectionStatus(), QStringLiteral("教师端已连接"));
        m_student = std::make_unique<StudentSimProcess>();
        QVERIFY2(m_student->start(m_server.baseUrl(), home()->examCode(), home()->classId()),
                 qPrintable(m_student->errorString()));
        QTRY_COMPARE(home()->connectionStatus(), QStringLiteral("匹配成功"));
        click("pullButton");
        click("startButton0");
        QVERIFY(passTimeUntil([this] { return !exam()->questions().isEmpty(); }, 1000));
        QTRY_VERIFY(home()->unitId() > 0);
        QVERIFY(!exam()->questions().first().answer.isEmpty());
        click("timerButton");
        m_env->clock.advanceMs(3000);
        click("stopButton");
        QTRY_COMPARE(home()->unitId(), 0);

        // Sign-out, from the panel under the avatar once its entrance has ended.
        click("avatar");
        QTRY_VERIFY(item("headCard"));
        QTRY_COMPARE(item("headCard")->parentItem()->parentItem()->opacity(), 1.0);
        click("signOutButton");
        QTRY_VERIFY(kinds().endsWith(QStringLiteral("LoginPage")));
        QVERIFY(
            m_env->platform.secureStore->entries.value(QString::fromLatin1(LoginData::storeKey))
                .isEmpty()
            || !m_env->platform.secureStore->entries.value(QString::fromLatin1(LoginData::storeKey))
                    .contains(token));
        const QStringList messages = qtMessages->messages();
        qtMessages.reset();

        // The key every question was deciphered with, in the forms a careless line would print.
        const QByteArray aesKey = EncryptionUtil::combineKey(QString::fromLatin1(k2.toBase64()));
        const QList<std::pair<QString, QString>> secrets {
            { QStringLiteral("password"), classPassword },
            { QStringLiteral("token"), token },
            { QStringLiteral("K1"), QString::fromLatin1(k1.toBase64()) },
            { QStringLiteral("K1 in hex"), QString::fromLatin1(k1.toHex()) },
            { QStringLiteral("K2"), QString::fromLatin1(k2.toBase64()) },
            { QStringLiteral("K2 in hex"), QString::fromLatin1(k2.toHex()) },
            { QStringLiteral("AES key"), QString::fromLatin1(aesKey.toBase64()) },
            { QStringLiteral("AES key in hex"), QString::fromLatin1(aesKey.toHex()) },
        };
        const QString everything = console.lines().join(u'\n') + u'\n' + messages.join(u'\n');
        QVERIFY(console.lines().size() > 10); // the run did print its steps
        for (const auto &[name, secret] : secrets)
            QVERIFY2(!everything.contains(secret, Qt::CaseInsensitive), qPrintable(name));
    }
};

QTEST_MAIN(TestWholeRun)
#include "tst_whole_run.moc"
