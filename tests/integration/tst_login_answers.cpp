// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The login controller on odd answers of the practice server: captchas it cannot show and sign-in
// answers it must not store, each ending in its own hint.

#include "core/navigator.h"
#include "core/service_registry.h"
#include "ex/ex_hint.h"
#include "login/login_logic.h"
#include "practice_server_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QtTest>

namespace {
// The server is started with this as its captcha answer and the sign-in test enters the same text,
// so the captcha check passes and the hint comes from the steered answer alone.
const QString captchaAnswer = QStringLiteral("8888");
const QString classPassword = QStringLiteral("kaoshi101");
} // namespace

// One server process serves the whole run, while the client environment is built anew around each
// data row. Each test steers one answer of the server and then looks at what the controller shows
// and keeps.
class TestLoginAnswers : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    // An optional, so that init() can build a new environment for each row and cleanup() can
    // destroy it.
    std::optional<TestEnvironment> m_env;

    static QString shownHint() { return ToastOverlayModel::instance().visibleText(); }
    // Sets one answer shape through test control. Code 0 means the server took it; a refused
    // setting fails here, before the test waits for a hint that cannot come.
    void steer(const QString &setting, const QString &shape)
    {
        const QJsonObject answer
            = m_server.control(QStringLiteral("faults"), { { setting, shape } });
        QCOMPARE(answer.value(QStringLiteral("code")).toInt(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start({ QStringLiteral("--test-control"), QStringLiteral("--quiet"),
                                  QStringLiteral("--captcha-answer"), captchaAnswer }),
                 qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), {}, {} });
        // The server outlives the rows, so a shape steered by the previous row has to be undone
        // here.
        m_server.control(QStringLiteral("reset"));
    }
    void cleanup() { m_env.reset(); }

    void captchaAnswersThatCannotBeShown_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("hint");
        QTest::newRow("empty id") << "empty_id"
                                  << "获取验证码失败";
        QTest::newRow("refused") << "refused"
                                 << "网络异常，请重试";
        QTest::newRow("null data") << "null_data"
                                   << "网络异常，请重试";
        QTest::newRow("null id") << "null_id"
                                 << "网络异常，请重试";
    }
    void captchaAnswersThatCannotBeShown()
    {
        QFETCH(QString, shape);
        QFETCH(QString, hint);
        // Steered before the controller exists, since its first captcha request must already get
        // the odd answer.
        steer(QStringLiteral("captcha_shape"), shape);
        // Registering the controller fetches the first captcha.
        LoginLogic *logic = ServiceRegistry::instance().findOrPut<LoginLogic>();
        QTRY_COMPARE(shownHint(), hint);
        QCOMPARE(logic->captchaId(), QString());
        QCOMPARE(logic->captchaImage(), QString());
    }

    void signInAnswersThatAreNotStored_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("hint");
        QTest::newRow("empty token") << "empty_token"
                                     << "登录失败";
        QTest::newRow("email not a number")
            << "email_not_integer"
            << "登录失败：Invalid radix-10 number: \"teacher@example.com\"";
    }
    void signInAnswersThatAreNotStored()
    {
        QFETCH(QString, shape);
        QFETCH(QString, hint);
        LoginLogic *logic = ServiceRegistry::instance().findOrPut<LoginLogic>();
        // The first captcha has to arrive before login() can send its id. It also gives the id
        // that the new captcha is compared with.
        QTRY_VERIFY(!logic->captchaId().isEmpty());
        const QString firstCaptcha = logic->captchaId();
        steer(QStringLiteral("login_shape"), shape);
        logic->setPasswordInput(classPassword);
        logic->setCaptchaInput(captchaAnswer);

        runTask(logic->login());
        QCOMPARE(shownHint(), hint);
        QVERIFY(!logic->loggedIn());
        // The store and the route stack are checked besides loggedIn(), so a half-done sign-in
        // that saved the record or opened the home screen fails too.
        QVERIFY(m_env->platform.secureStore->entries.isEmpty());
        QVERIFY(!Navigator::instance().kinds().contains(RouteKind::homePage));
        // A refused attempt starts over with a new captcha and an empty captcha input.
        QCOMPARE(logic->captchaInput(), QString());
        // Both conditions are needed: an id that was merely cleared also differs from the first
        // one.
        QTRY_VERIFY(logic->captchaId() != firstCaptcha && !logic->captchaId().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLoginAnswers)
#include "tst_login_answers.moc"
