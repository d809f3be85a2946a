// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Sign-in and updates, driven through the real views offscreen against the practice server: the
// launch flow, the login screen with its hints, the stored record, the header panel with sign-out,
// the update dialog that cannot be dismissed, the captcha picture, and flows whose owner goes away
// while they wait.

#include "api/user_api.h"
#include "app_driver.h"
#include "component/dialogs/update_dialog_state.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/settings.h"
#include "data/app_data.h"
#include "ex/ex_hint.h"
#include "ex/picture_provider.h"
#include "home/head/head_logic.h"
#include "home/home_page_state.h"
#include "launch/launch_page_state.h"
#include "login/captcha_image.h"
#include "login/login_logic.h"
#include "main.h"
#include "practice_server_process.h"
#include "services/desktop_services.h"
#include "test_environment.h"
#include "test_util.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// The server is started with this as its fixed captcha answer, so a test can type it without
// reading the picture. The refusal test types 0000 to be wrong.
const QString captchaAnswer = QStringLiteral("8888");
const QString classPassword = QStringLiteral("kaoshi101"); // class 101 of the sample data
const QString recordKey = QStringLiteral("teacher_data");
// Both hints appear when the token check returns the expired-login code, the client's first and
// the launch flow's after it. When the check fails for another reason, this one comes alone.
const QString launchExpiredHint = QStringLiteral("登录已过期，请重新登录");
const QString clientExpiredHint = QStringLiteral("登录已失效，需重新登录");

// The exit handler is a free function with no test object to write to, so it leaves its result
// here. Starting from -1 lets a test tell an exit with code 0 from no exit, and the call count
// would show a second exit.
int g_exitCode = -1;
int g_exitCalls = 0;
void recordExit(int code)
{
    g_exitCode = code;
    ++g_exitCalls;
}

// Tests take an empty text to mean that no hint or toast has words on screen, which also holds
// after a deliberately blank hint.
QString shownText()
{
    return ToastOverlayModel::instance().visibleText();
}
int shownKind()
{
    return ToastOverlayModel::instance().visibleKind();
}

// A secure store whose every read waits on the clock and then fails: a load that is still
// running when its owner goes away.
class SlowFailingStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        // The wait is on the replaceable clock, so the load stays suspended until the test
        // advances 100 ms. The throw then happens on resumption, after the test has had time to
        // delete the owner.
        co_await Clock::instance().delay(100);
        throw AppError(QStringLiteral("the keychain is locked"));
    }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

// The in-memory store, whose reads, once `slow` is set, answer only 500 ms later on the clock.
class SlowStore final : public SecureStore
{
public:
    // The spinner test advances the clock by this same constant, which releases a waiting read
    // exactly when it is due.
    static constexpr qint64 readDelayMs = 500;
    MemorySecureStore memory;
    // A read looks at this flag as it starts, so reads made before the switch go straight through
    // to the in-memory store.
    bool slow = false;

    // The key is taken by value because the coroutine may be suspended before it uses it. The copy
    // lives in the coroutine's frame, whereas a reference could outlive the caller's string.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (slow)
            co_await Clock::instance().delay(readDelayMs);
        co_return co_await memory.read(key);
    }
    QCoro::Task<> write(QString key, QString value) override { return memory.write(key, value); }
    QCoro::Task<> remove(QString key) override { return memory.remove(key); }
};

// Answers GET /captcha.png with a PNG and anything else with 404.
class PictureServer
{
public:
    // The picture is encoded once into m_png and served from there. Its 90 by 30 size is what the
    // "address" row expects, and differs from the 120 by 40 of the data URL row. The slots capture
    // this object, so it has to stay in place while the server listens.
    PictureServer()
    {
        QImage picture(90, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // Port 0 lets the system pick a free port, so parallel runs do not collide; url()
        // therefore has to ask the server which port it got.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied rather than taking a single socket.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // The space at the end of the prefix ends the path, so a longer one such as /captcha.png2
        // gets the 404.
        const bool found = request.startsWith("GET /captcha.png ");
        const QByteArray body = found ? m_png : QByteArray("not found");
        socket->write((found ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                             : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n")
                      + QByteArray("Connection: close\r\nContent-Length: ")
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closing this way lets the socket finish sending what was written first, so the client
        // still receives the whole body that Content-Length announces.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QByteArray m_png;
};
} // namespace

// One server process runs for the whole class, while the environment, engine and driver are built
// anew for each test. Tests mix two kinds of time: answers from the server take real time and are
// awaited with the QTRY macros, while pauses and hint times pass when m_env->clock is advanced.
class TestSignIn : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    Settings m_settings;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Length of the server's log when the current test began. count() starts from here, so
    // requests of earlier tests are left out.
    qsizetype m_logStart = 0;
    std::optional<AppDriver> m_app;

    // Gives null until a controller is registered. It is looked up again on each call, so no
    // pointer is kept past a controller's removal.
    LoginLogic *loginLogic() const { return ServiceRegistry::instance().find<LoginLogic>(); }
    // The header controller of the home screen shown.
    HeadLogic *headLogic() const
    {
        // Null while no home screen is shown, which lets a test poll this inside QTRY_VERIFY
        // during the launch.
        HomePageState *state = m_app->homeState();
        return state ? state->headLogic() : nullptr;
    }

    // Requests the server has logged since the test began.
    int count(const QString &method, const QString &path)
    {
        // A log line counts when it begins with, for example, "practice-server: POST /base/captcha
        // -> ". The arrow closes the path, so longer paths do not match, and what follows it is
        // not looked at, so refused requests count too.
        const QStringList log = m_server.requestLog();
        const QString prefix
            = QStringLiteral("practice-server: ") + method + u' ' + path + QStringLiteral(" -> ");
        int n = 0;
        for (qsizetype i = m_logStart; i < log.size(); ++i)
            n += log.at(i).startsWith(prefix) ? 1 : 0;
        return n;
    }
    // The same once every request sent so far has been answered: a control request is answered
    // and logged after every earlier one.
    int served(const QString &method, const QString &path)
    {
        // An expected count of 0, or of exactly 1, proves something only after the log has caught
        // up, since a late line would be missed. The control request acts as a marker: once its
        // own line is in the log, the earlier ones are too. After 5 seconds without it, a warning
        // is printed and the present lines are counted.
        const QString controlPath = QStringLiteral("/__control/faults");
        // A test may already have posted to this path itself, as the launch screen test does
        // twice, so the marker is recognised by the count growing and not by the line being there.
        const int before = count(QStringLiteral("POST"), controlPath);
        m_server.control(QStringLiteral("faults"), {});
        if (!QTest::qWaitFor([&] { return count(QStringLiteral("POST"), controlPath) > before; },
                             5000))
            qWarning("the practice server's request log did not catch up");
        return count(method, path);
    }

    // From an empty store to the login screen: the token check fails with the expired-login code.
    void reachLoginScreen()
    {
        // Seeing this hint shows that the token check has been answered. Advancing the clock
        // before that would pass the time before there was a pause to run out, and the login
        // screen would not open.
        QTRY_COMPARE(shownText(), clientExpiredHint);
        m_env->clock.advanceMs(1000); // the HTTP client's pause before it opens the login screen
        // On this route the login screen lies over the launch screen. When the check fails without
        // the expired-login code it takes the launch screen's place instead.
        QTRY_COMPARE(m_app->kinds(),
                     (QStringList { QStringLiteral("LaunchPage"), QStringLiteral("LoginPage") }));
        QTRY_COMPARE(shownText(), launchExpiredHint);
        m_env->clock.advanceMs(
            ToastOverlayModel::animationMs); // it has faded in, the first one out
        // Two captchas: the controller's init hook and the screen's first frame.
        QTRY_COMPARE(count(QStringLiteral("POST"), QStringLiteral("/base/captcha")), 2);
        // Waiting until the picture is ready leaves the captcha settled for the caller, which may
        // go on to read the captcha id or take a screenshot.
        QTRY_COMPARE(m_app->item("captchaImage")->property("status").toInt(),
                     int(CaptchaImage::Ready));
    }

    // Signs in through the endpoints and stores the record as the login screen does.
    void storeValidRecord()
    {
        // The token has to be one the server issued, because the launch flow has it checked there.
        // The captcha is fetched first since the login must name the id its answer belongs to.
        // This adds captcha and login requests to the log but no token check, so callers can still
        // count those.
        const QJsonObject captcha = runTask(UserApi::captcha()).toObject();
        const QJsonObject answer
            = runTask(
                  UserApi::login(QJsonObject {
                      { QStringLiteral("password"), classPassword },
                      { QStringLiteral("captcha"), captchaAnswer },
                      { QStringLiteral("captchaId"), captcha.value(QStringLiteral("captchaId")) },
                  }))
                  .toObject();
        const QString token = answer.value(QStringLiteral("token")).toString();
        QVERIFY(!token.isEmpty());
        // The callback edits the record in place before it is saved. A later call can change a
        // single field, as the test of the nameless teacher does with the user.
        runTask(LoginData::easySave([token](LoginData &record) {
            record.token = token;
            record.user = QStringLiteral("王慧敏");
            record.examCode = QStringLiteral("582913");
            record.id = 101;
        }));
    }

    QJsonObject storedRecord() const
    {
        // Parses the raw entry instead of going through LoginData, so the tests see the JSON that
        // was really written. Without an entry the result is an empty object, whose fields read as
        // empty or zero.
        return QJsonDocument::fromJson(
                   m_env->platform.secureStore->entries.value(recordKey).toUtf8())
            .object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start({ QStringLiteral("--keys"),
                                  QStringLiteral(CORVASSE_SOURCE_DIR "/config/dev-keys.json"),
                                  QStringLiteral("--captcha-answer"), captchaAnswer,
                                  QStringLiteral("--test-control") }),
                 qPrintable(m_server.errorString()));
        // The server was started with this same key file, and its k1 goes into the application's
        // settings, so both sides work with the same key.
        QFile keys(QStringLiteral(CORVASSE_SOURCE_DIR "/config/dev-keys.json"));
        QVERIFY(keys.open(QIODevice::ReadOnly));
        const QString k1 = QJsonDocument::fromJson(keys.readAll())
                               .object()
                               .value(QStringLiteral("k1"))
                               .toString();
        m_settings = { m_server.baseUrl(), k1, {} };
    }

    void init()
    {
        // The environment comes first because the settings, the platform services and the clock
        // used below belong to it.
        m_env.emplace();
        m_env->useSettings(m_settings);
        // Faults and versions set by one test are not undone by that test, so the server is put
        // back to its starting state here. The log position is taken after this.
        m_server.control(QStringLiteral("reset"));
        m_logStart = m_server.requestLog().size();
        g_exitCode = -1;
        g_exitCalls = 0;
        // With this handler the dialog's exit is recorded and the test process goes on, so the
        // tests can check both the code and the moment of the exit.
        UpdateDialogState::setExitHandler(&recordExit);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The window control works on the engine and the driver on both engine and clock, so they
        // are made last, once those exist.
        Platform::registerWindowControl(std::make_unique<QuickWindowControl>(*m_engine));
        m_app.emplace(*m_engine, m_env->clock);
    }

    void cleanup()
    {
        // The views first, then the flows they left waiting: hints and pauses run out on the
        // clock before the test's world goes.
        m_app.reset();
        m_engine.reset();
        // 5000 ms is longer than the pauses met in these tests, such as the client's 1000 ms and
        // the 2000 ms before the update dialog exits. The environment must still exist here, as
        // the resumed flows may use its services.
        m_env->clock.advanceMs(5000);
        m_env.reset();
    }

    void noStoredRecordLeadsToTheLoginScreen()
    {
        // A slow server keeps the launch screen up long enough to be seen.
        m_server.control(QStringLiteral("faults"), { { QStringLiteral("delay_ms"), 300 } });
        m_app->launch();
        QTRY_VERIFY(m_app->item("launchPage"));
        m_app->screenshotPerScale(QStringLiteral("launch"));
        // The delay is lifted before moving on, so that the captcha requests of the login screen
        // are not slowed as well.
        m_server.control(QStringLiteral("faults"), { { QStringLiteral("delay_ms"), 0 } });

        reachLoginScreen();
        // reachLoginScreen() has already seen two captcha requests; asking again through served()
        // makes sure that no third one was on its way.
        QCOMPARE(served(QStringLiteral("POST"), QStringLiteral("/base/captcha")), 2);
        QCOMPARE(shownKind(), int(ToastOverlayModel::Hint));
        QCOMPARE(served(QStringLiteral("GET"), QStringLiteral("/jwt/valid_user")), 1);
        QQuickItem *password = m_app->item("passwordInput");
        QVERIFY(password->property("echoMode").toInt() == 2); // TextInput.Password
        QCOMPARE(password->property("passwordCharacter").toString(), QStringLiteral("•"));
        m_app->screenshotPerScale(QStringLiteral("login-hint"));

        // The hints go after their 2 seconds; the form alone.
        m_env->clock.advanceMs(2000 + ToastOverlayModel::animationMs);
        QTRY_COMPARE(ToastOverlayModel::instance().count(), 0);
        QTRY_VERIFY(!m_app->item("hint"));
        m_app->screenshotPerScale(QStringLiteral("login"));

        // A focused input shows its hint and the primary-coloured border; a filled one keeps its
        // label on the border line.
        m_app->item("passwordInput")->forceActiveFocus();
        // The text goes into the captcha input while the focus stays on the password input, so a
        // single screenshot shows both states: one input focused and empty, the other filled and
        // unfocused.
        m_app->typeInto("captchaInput", captchaAnswer);
        QTRY_VERIFY(m_app->item("passwordInput")->hasActiveFocus());
        for (const char *name : { "passwordInput", "captchaInput" }) {
            QQuickItem *label = findItem(m_app->item(name), QStringLiteral("inputLabel"));
            // Half the label's height above the input's top edge puts its middle on the border
            // line; a label 16 high would sit at -8. The position is polled because the label may
            // still be moving.
            QTRY_COMPARE(label->y(), -label->height() / 2);
        }
        m_app->screenshotPerScale(QStringLiteral("login-focused"));
    }

    void failedChecksLeadToTheLoginScreenInPlaceOfTheLaunchScreen()
    {
        // The version check fails silently; the token check fails without the expired-login code.
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("fail_paths"),
                             QJsonArray { QStringLiteral("/admin/config/version"),
                                          QStringLiteral("/jwt/valid_user") } } });
        // A stored login: the home screen's pictures are prepared, then let go for the login
        // screen.
        m_env->platform.secureStore->entries.insert(
            QStringLiteral("teacher_data"),
            QStringLiteral(R"({"token":"t","expiryDate":"2999-01-01 00:00:00"})"));
        ConsoleCapture console;
        // The spy is set up before the launch so that it sees every toast. The single one expected
        // is the launch flow's hint, which shows that the failed version check put nothing on
        // screen.
        QSignalSpy toasts(&ToastOverlayModel::instance(), &QAbstractItemModel::rowsInserted);
        m_app->launch();
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("LoginPage") });
        QTRY_COMPARE(shownText(), launchExpiredHint);
        QCOMPARE(PictureProvider::on(*m_engine)->preparedCount(), 0);
        QCOMPARE(PictureProvider::on(*m_engine)->takenCount(), 0);
        QCOMPARE(toasts.count(), 1);
        // The failed version check is reported on the console exactly once, and the next line
        // makes sure that the other wording does not appear there.
        QCOMPARE(console.lines().filter(QStringLiteral("检查更新失败: ")).size(), 1);
        QVERIFY(!console.mentions(QStringLiteral("版本检查失败")));
    }

    void refusedSignInShowsTheReasonAndRenewsTheCaptcha_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("captcha");
        QTest::addColumn<QString>("hint");
        // Each row gets one of the two inputs wrong and the other right, so the hint shows which
        // of them the server refused.
        QTest::newRow("wrong captcha")
            << classPassword << QStringLiteral("0000") << QStringLiteral("登录失败：验证码错误");
        QTest::newRow("wrong password") << QStringLiteral("kaoshi999") << captchaAnswer
                                        << QStringLiteral("登录失败：班级密码错误");
    }
    void refusedSignInShowsTheReasonAndRenewsTheCaptcha()
    {
        QFETCH(QString, password);
        QFETCH(QString, captcha);
        QFETCH(QString, hint);
        m_app->launch();
        reachLoginScreen();
        const QString oldCaptchaId = loginLogic()->captchaId();

        m_app->typeInto("passwordInput", password);
        m_app->typeInto("captchaInput", captcha);
        // Checks that the typed text has reached the controller before the click, since signing in
        // works from the controller's copy.
        QCOMPARE(loginLogic()->captchaInput(), captcha);
        m_app->click("signInButton");

        QTRY_COMPARE(shownText(), hint);
        QCOMPARE(m_app->textOf("captchaInput"), QString());
        QCOMPARE(loginLogic()->captchaInput(), QString());
        // Two captchas were fetched on the way to the login screen, so the third is the renewal
        // after the refusal. The changed id then shows that its answer has arrived too.
        QTRY_COMPARE(count(QStringLiteral("POST"), QStringLiteral("/base/captcha")), 3);
        QTRY_VERIFY(loginLogic()->captchaId() != oldCaptchaId);
        QCOMPARE(m_app->kinds().constLast(), QStringLiteral("LoginPage"));
        QVERIFY(!m_env->platform.secureStore->entries.contains(recordKey));
        QVERIFY(!m_env->platform.preferences->values.contains(QStringLiteral("account")));
    }

    void emptyInputsAreRefusedWithoutARequest()
    {
        m_app->launch();
        reachLoginScreen();
        struct Case
        {
            QString password;
            QString captcha;
            QString hint;
        };
        // With both inputs empty the hint is about the password, so that one is checked first. A
        // single space counts as a password, which moves the complaint on to the captcha.
        const Case cases[] = {
            { QString(), QString(), QStringLiteral("密码不能为空") },
            { QString(), captchaAnswer, QStringLiteral("密码不能为空") },
            { classPassword, QString(), QStringLiteral("验证码不能为空") },
            { QStringLiteral(" "), QString(),
              QStringLiteral("验证码不能为空") }, // nothing is trimmed
        };
        for (const Case &c : cases) {
            m_app->typeInto("passwordInput", c.password);
            m_app->typeInto("captchaInput", c.captcha);
            // The first two cases expect the same words. Without the blank in between, the second
            // would pass at once on the hint left by the first.
            ExHint::toHint(QString()); // a blank hint, so each case's hint is seen to arrive
            m_app->click("signInButton");
            QTRY_COMPARE(shownText(), c.hint);
        }
        QCOMPARE(served(QStringLiteral("POST"), QStringLiteral("/base/teacher/login")), 0);
    }

    void signInStoresTheRecordAndOpensHome()
    {
        ConsoleCapture console;
        m_app->launch();
        reachLoginScreen();
        m_app->typeInto("passwordInput", classPassword);
        m_app->typeInto("captchaInput", captchaAnswer);
        // Return in the captcha input has to sign in just as the button does, which the refusal
        // test covers.
        m_app->pressKeyIn("captchaInput", Qt::Key_Return);

        // The home screen takes the place of every screen, and no input is left behind.
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("HomePage") });
        QVERIFY(loginLogic()->loggedIn());
        QCOMPARE(loginLogic()->passwordInput(), QString());
        QCOMPARE(loginLogic()->captchaInput(), QString());
        const QJsonObject record = storedRecord();
        QVERIFY(!record.value(QStringLiteral("token")).toString().isEmpty());
        QCOMPARE(record.value(QStringLiteral("user")).toString(), QStringLiteral("王慧敏"));
        QCOMPARE(record.value(QStringLiteral("examCode")).toString(), QStringLiteral("582913"));
        QCOMPARE(record.value(QStringLiteral("id")).toInteger(), qint64(101));
        // The expected time is computed from the clock now, not at the save, so the clock must not
        // be advanced by a second or more between sign-in and this check.
        QCOMPARE(
            record.value(QStringLiteral("expiryDate")).toString(),
            m_env->clock.now().addSecs(24 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The account text is written back; none was stored, so it is empty.
        QTRY_VERIFY(m_env->platform.preferences->values.contains(QStringLiteral("account")));
        QCOMPARE(m_env->platform.preferences->values.value(QStringLiteral("account")).toString(),
                 QString());
        // The password and the token never reach the console.
        QVERIFY(!console.mentions(classPassword));
        QVERIFY(!console.mentions(record.value(QStringLiteral("token")).toString()));

        // The avatar's picture is drawn, clipped to its circle.
        QQuickItem *avatar = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated until the
        // item exists and the pointer is set when the wait ends.
        QTRY_VERIFY((avatar = m_app->item("avatar")));
        const QImage shot = m_app->screenshotPerScale(QStringLiteral("home"));
        const auto pixelAt = [&](qreal x, qreal y) {
            return colourAt(shot, m_app->window(), avatar->mapToScene({ x, y }));
        };
        // The point (1, 1) lies outside the circle: with a width of 40 it is about 27 from the
        // centre, against a radius of 20. An avatar without a picture, or one filling the whole
        // square with one colour, would give two equal pixels.
        QVERIFY(pixelAt(avatar->width() / 2, avatar->height() / 2) != pixelAt(1, 1));
    }

    void validRecordOpensHomeWithoutAHint()
    {
        storeValidRecord();
        m_env->platform.preferences->values.insert(QStringLiteral("account"),
                                                   QStringLiteral("五班"));
        QSignalSpy toasts(&ToastOverlayModel::instance(), &QAbstractItemModel::rowsInserted);
        m_app->launch();
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("HomePage") });
        QCOMPARE(served(QStringLiteral("GET"), QStringLiteral("/jwt/valid_user")), 1);
        QCOMPARE(toasts.count(), 0);
        // The header's login controller was registered on the way and restored the account.
        QVERIFY(loginLogic());
        QTRY_COMPARE(loginLogic()->accountInput(), QStringLiteral("五班"));
        // The flag stays false although home is open: a stored record does not set it, in contrast
        // to signing in on the login screen.
        QVERIFY(!loginLogic()->loggedIn());
    }

    void signOutPutsTheLoginScreenOverHome()
    {
        storeValidRecord();
        m_app->launch();
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("HomePage") });
        auto *head = headLogic();
        QVERIFY(head);
        // The panel shows the record as it stood on opening, so the load has to end before the
        // click or the greeting would not be there.
        QTRY_VERIFY(head->userLoaded());

        // A click outside the panel closes it.
        m_app->click("avatar");
        QTRY_COMPARE(m_app->kinds(),
                     (QStringList { QStringLiteral("HomePage"), QStringLiteral("HeadPanel") }));
        // The point is well to the left of the card, which reaches from 210 to 10 short of the
        // window's right edge.
        m_app->clickAt(QPointF(400, 600));
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("HomePage") });

        m_app->click("avatar");
        QTRY_VERIFY(m_app->item("greeting"));
        QCOMPARE(m_app->textOf("greeting"), QStringLiteral("你好，王慧敏老师"));
        // White card, 200 wide, 55 below the top and 10 from the right, once the entrance has
        // ended.
        QQuickItem *card = m_app->item("headCard");
        QTRY_COMPARE(card->mapToScene(QPointF(0, 0)),
                     QPointF(m_app->window()->width() - 210.0, 55.0));
        QCOMPARE(card->width(), 200.0);
        // The fade is applied to an item two levels above the card. Waiting for full opacity keeps
        // a half-faded panel out of the screenshot.
        QTRY_COMPARE(card->parentItem()->parentItem()->opacity(), 1.0);
        m_app->screenshotPerScale(QStringLiteral("header-panel"));

        m_app->click("signOutButton");
        QTRY_COMPARE(m_app->kinds(),
                     (QStringList { QStringLiteral("HomePage"), QStringLiteral("LoginPage") }));
        // The record is written asynchronously, so the raw entry is polled before it is read
        // through LoginData below. Sign-out clears the token and the name, while the exam code and
        // the class id remain.
        QTRY_COMPARE(storedRecord().value(QStringLiteral("token")).toString(), QString());
        const LoginData record = runTask(LoginData::read());
        QCOMPARE(record.token, QString());
        QCOMPARE(record.user, QString());
        QCOMPARE(record.examCode, QStringLiteral("582913"));
        QCOMPARE(record.id, qint64(101));
        QCOMPARE(record.expiryDate, m_env->clock.now().addSecs(24 * 3600));
    }

    void headerPanelGreetsATeacherWithoutAName()
    {
        storeValidRecord();
        runTask(LoginData::easySave([](LoginData &record) { record.user.clear(); }));
        m_app->launch();
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("HomePage") });
        // An empty name still counts as loaded, so the panel greets without a name instead of
        // keeping the spinner.
        QTRY_VERIFY(headLogic() && headLogic()->userLoaded());

        m_app->click("avatar");
        QTRY_VERIFY(m_app->item("greeting") && m_app->item("greeting")->isVisible());
        QCOMPARE(m_app->textOf("greeting"), QStringLiteral("你好，老师"));
        QVERIFY(!m_app->item("headSpinner")->isVisible());
        QTRY_COMPARE(m_app->item("headCard")->parentItem()->parentItem()->opacity(), 1.0);
        m_app->screenshotPerScale(QStringLiteral("header-panel-no-name"));
    }

    // The panel shows the record as it stood when it opened: the spinner while the first load
    // is still running, and still the spinner when that load ends; the next opening greets.
    void headerPanelOpenedBeforeTheFirstLoadShowsTheSpinner()
    {
        auto *store = new SlowStore;
        // Ownership passes to the platform while the raw pointer is kept for switching the delay
        // on. The store is registered before the record is saved, so that the record ends up in
        // the store the launch will read.
        Platform::registerSecureStore(std::unique_ptr<SecureStore>(store));
        storeValidRecord();
        // From the moment the home screen, the second screen after the launch screen, opens (and
        // its header controller starts loading the record), reads wait for the clock.
        QObject watch;
        // The signal comes before the row is inserted, so the store is already slow when the home
        // screen's controller starts to load. Using watch as the context ends the connection with
        // this test; the navigator outlives it and would otherwise call a lambda whose store is
        // gone.
        connect(&Navigator::instance(), &QAbstractItemModel::rowsAboutToBeInserted, &watch,
                [store, screens = 0]() mutable {
                    // The launch screen is the first insertion and home the second. The launch
                    // flow's own reads therefore still go through without delay.
                    if (++screens == 2)
                        store->slow = true;
                });
        m_app->launch();
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("HomePage") });
        auto *head = headLogic();
        QVERIFY(head && !head->userLoaded());

        m_app->click("avatar");
        QTRY_VERIFY(m_app->item("headSpinner") && m_app->item("headSpinner")->isVisible());
        QVERIFY(!m_app->item("greeting")->isVisible());
        // The entrance has ended.
        QTRY_COMPARE(m_app->item("headSpinner")->parentItem()->opacity(), 1.0);
        m_app->screenshotPerScale(QStringLiteral("header-panel-loading"));

        m_env->clock.advanceMs(SlowStore::readDelayMs);
        QTRY_VERIFY(head->userLoaded());
        QVERIFY(m_app->item("headSpinner")->isVisible());

        m_app->clickAt(QPointF(400, 600));
        QTRY_COMPARE(m_app->kinds(), QStringList { QStringLiteral("HomePage") });
        // The test runs out no further read delay here, as the controller already holds the record
        // from the first load.
        m_app->click("avatar");
        QTRY_VERIFY(m_app->item("greeting") && m_app->item("greeting")->isVisible());
        QCOMPARE(m_app->textOf("greeting"), QStringLiteral("你好，王慧敏老师"));
    }

    void newerVersionHoldsTheTeacherInTheUpdateDialog()
    {
        m_server.control(QStringLiteral("version"),
                         { { QStringLiteral("app_version"), QStringLiteral("1.0.1") } });
        m_app->launch();
        QTRY_COMPARE(
            m_app->kinds(),
            (QStringList { QStringLiteral("LaunchPage"), QStringLiteral("UpdateDialog") }));
        QTRY_VERIFY(m_app->item("updateTitle"));
        QCOMPARE(m_app->textOf("updateTitle"), QStringLiteral("发现新版本 1.0.1"));

        // Neither Escape nor a click outside closes it.
        m_app->pressKey(Qt::Key_Escape);
        m_app->clickAt(QPointF(20, 20));
        // A screen that stays cannot be waited for, so the pending events are handled once to give
        // a wrongly accepted key or click the chance to close the dialog.
        QCoreApplication::processEvents();
        QCOMPARE(m_app->kinds(),
                 (QStringList { QStringLiteral("LaunchPage"), QStringLiteral("UpdateDialog") }));
        // The launch flow is held at the dialog: the token check has not been sent, and so there
        // is no hint either.
        QCOMPARE(served(QStringLiteral("GET"), QStringLiteral("/jwt/valid_user")), 0);
        QCOMPARE(shownText(), QString());
        m_app->screenshotPerScale(QStringLiteral("update-dialog"));

        m_app->click("exitButton");
        QCOMPARE(g_exitCalls, 1);
        QCOMPARE(g_exitCode, 0);
    }

    void updateNowOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openerAccepts");
        QTest::addColumn<bool>("opens");
        // An address opens when it is a web address with a host and the opener takes it as well.
        // The second row uses the same address as the first, so its refusal comes from the opener
        // alone.
        QTest::newRow("https") << QStringLiteral("https://example.com/corvasse/Corvasse-1.0.1.dmg")
                               << true << true;
        QTest::newRow("refused by the opener")
            << QStringLiteral("https://example.com/corvasse/Corvasse-1.0.1.dmg") << false << false;
        QTest::newRow("not a web address")
            << QStringLiteral("file:///Applications/Corvasse.app") << true << false;
        QTest::newRow("no host") << QStringLiteral("https:Corvasse.dmg") << true << false;
    }
    void updateNowOpensOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openerAccepts);
        QFETCH(bool, opens);
        m_env->platform.urlOpener->accepts = openerAccepts;
        // The version also tests the reading of a leading v and of a number with two parts: v2.0
        // has to count as newer for the dialog to appear.
        m_server.control(QStringLiteral("version"),
                         { { QStringLiteral("app_version"), QStringLiteral("v2.0") },
                           { QStringLiteral("app_url_mac"), address } });
        m_app->launch();
        QTRY_VERIFY(m_app->item("updateButton"));
        m_app->click("updateButton");

        if (!opens) {
            QTRY_COMPARE(shownText(), QStringLiteral("无法打开下载链接"));
            QCOMPARE(shownKind(), int(ToastOverlayModel::PlainToast));
            QVERIFY(m_env->platform.urlOpener->opened.isEmpty());
            // An accepted address leads to the exit after 2000 ms. Going well past that shows that
            // a refused one does not start the same countdown.
            m_env->clock.advanceMs(5000);
            QCOMPARE(g_exitCalls, 0);
            QCOMPARE(m_app->kinds().constLast(),
                     QStringLiteral("UpdateDialog")); // the teacher may try again
            return;
        }
        QTRY_COMPARE(shownText(), QStringLiteral("已在浏览器中打开下载链接，请完成下载后安装"));
        QCOMPARE(shownKind(), int(ToastOverlayModel::PlainToast));
        QCOMPARE(m_env->platform.urlOpener->opened, QList<QUrl> { QUrl(address) });
        // 1999 ms must not be enough and one more must be, which pins the delay at exactly 2000 ms
        // and leaves the teacher that long to read the toast.
        m_env->clock.advanceMs(1999);
        QCOMPARE(g_exitCalls, 0);
        m_env->clock.advanceMs(1);
        QCOMPARE(g_exitCalls, 1);
        QCOMPARE(g_exitCode, 0);
    }

    void captchaPictureFollowsItsSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("status");
        QTest::addColumn<QSize>("size");
        // This function returns before the rows are run, so the server is static: a local one
        // would be gone by the time the test asks for its address.
        static PictureServer pictures;
        QImage png(120, 40, QImage::Format_RGB32);
        png.fill(Qt::white);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        const QString dataUrl
            = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
        QTest::newRow("empty") << QString() << int(CaptchaImage::Empty) << QSize();
        QTest::newRow("data URL") << dataUrl << int(CaptchaImage::Ready) << QSize(120, 40);
        QTest::newRow("data URL, not a picture") << QStringLiteral("data:image/png;base64,aGVsbG8=")
                                                 << int(CaptchaImage::Error) << QSize();
        QTest::newRow("data URL, not Base64")
            << QStringLiteral("data:image/png;base64,#!") << int(CaptchaImage::Error) << QSize();
        QTest::newRow("address") << pictures.url(QStringLiteral("/captcha.png"))
                                 << int(CaptchaImage::Ready) << QSize(90, 30);
        QTest::newRow("address, not found")
            << pictures.url(QStringLiteral("/missing.png")) << int(CaptchaImage::Error) << QSize();
        QTest::newRow("other scheme")
            << QStringLiteral("file:///etc/hostname") << int(CaptchaImage::Error) << QSize();
    }
    void captchaPictureFollowsItsSource()
    {
        QFETCH(QString, source);
        QFETCH(int, status);
        QFETCH(QSize, size);
        CaptchaImage picture;
        // Starting from another source makes even the empty row a real change, and shows that the
        // result comes from the last source set.
        picture.setSource(QStringLiteral("data:image/png;base64,"));
        picture.setSource(source);
        QTRY_COMPARE(int(picture.status()), status);
        // Rows without a picture hold a default QSize, which is (-1, -1) and invalid, while a null
        // image reports (0, 0); the one is turned into the other before comparing.
        QCOMPARE(picture.image().size(), size.isValid() ? size : QSize(0, 0));
        QCOMPARE(QSizeF(picture.implicitWidth(), picture.implicitHeight()),
                 QSizeF(picture.image().size()));
    }

    // Flows whose owner goes away while they wait touch nothing of it when they resume.

    void loginLogicRemovedDuringSignIn()
    {
        QPointer<LoginLogic> logic = ServiceRegistry::instance().findOrPut<LoginLogic>();
        // The controller fetches its captcha on its own once registered, and the sign-in has to
        // send that id, so the test waits for it.
        QTRY_VERIFY(!logic->captchaId().isEmpty());
        logic->setPasswordInput(classPassword);
        logic->setCaptchaInput(captchaAnswer);
        // With a blank hint shown last, an empty text at the end means that the abandoned sign-in
        // put up no hint of its own.
        ExHint::toHint(QString());
        // The sign-in runs as far as its first wait and is then left suspended. The task is kept
        // so that it can be driven to its end after the controller has gone.
        auto signIn = logic->login();
        ServiceRegistry::instance().remove<LoginLogic>();
        // Deferred deletions normally wait for the event loop. Delivering them here makes sure the
        // controller is destroyed before the sign-in resumes, which the null pointer confirms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!logic);

        runTask(std::move(signIn));
        // The request had already gone out and reached the server, but its answer must neither be
        // stored nor open a screen nor show a hint.
        QCOMPARE(served(QStringLiteral("POST"), QStringLiteral("/base/teacher/login")), 1);
        QVERIFY(!m_env->platform.secureStore->entries.contains(recordKey));
        QCOMPARE(m_app->kinds(), QStringList());
        QCOMPARE(shownText(), QString());
    }

    void launchStateGoneDuringTheVersionCheck()
    {
        // A version this high would open the update dialog if the state still existed, so the
        // empty list of screens below is a real check.
        m_server.control(QStringLiteral("version"),
                         { { QStringLiteral("app_version"), QStringLiteral("9.0.0") } });
        QPointer<LaunchPageState> state = new LaunchPageState;
        auto flow = state->run();
        delete state;
        runTask(std::move(flow));
        QCOMPARE(served(QStringLiteral("GET"), QStringLiteral("/admin/config/version")), 1);
        QCOMPARE(served(QStringLiteral("GET"), QStringLiteral("/jwt/valid_user")), 0);
        QCOMPARE(m_app->kinds(), QStringList());
        QCOMPARE(shownText(), QString());
    }

    void headLogicRemovedWhileLoading()
    {
        ConsoleCapture console;
        Platform::registerSecureStore(std::make_unique<SlowFailingStore>());
        LoginLogic &login = *ServiceRegistry::instance().findOrPut<LoginLogic>();
        QPointer<HeadLogic> head = new HeadLogic(login);
        // The constructor starts a load too, as the second controller below shows, so two reads
        // are waiting when the controller is deleted. Both were begun at the same clock time and
        // run out in the one step of 100 ms.
        auto reload = head->refreshUserData();
        delete head;
        m_env->clock.advanceMs(100);
        runTask(std::move(reload));
        QVERIFY(!console.mentions(QStringLiteral("Failed to load user data")));

        // A controller that is still there reports the failed load and has no data.
        HeadLogic alive(login);
        m_env->clock.advanceMs(100);
        QTRY_VERIFY(
            console.contains(QStringLiteral("Failed to load user data: the keychain is locked")));
        QVERIFY(!alive.userLoaded());
    }

    void updateDialogGoneBeforeItsExit()
    {
        QPointer<UpdateDialogState> state = new UpdateDialogState;
        state->setVersionInfo(
            VersionInfo(QStringLiteral("1.0.1"), QStringLiteral("https://example.com/c.dmg")));
        auto download = state->downloadAndInstall();
        // The address is opened before the first wait of the flow, so it can be checked at once,
        // with no advance of the clock.
        QCOMPARE(m_env->platform.urlOpener->opened.size(), 1);
        // The state goes during the 2000 ms between opening the address and the exit. When the
        // time has run out, the flow has to end without calling the exit handler.
        delete state;
        m_env->clock.advanceMs(2000);
        runTask(std::move(download));
        QCOMPARE(g_exitCalls, 0);
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"
