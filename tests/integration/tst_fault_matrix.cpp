// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The fault matrix: the practice server failing in one way at a time, and the Secret Service locked
// or absent. Each case checks what the teacher is shown and told (hint, console lines, screens,
// connection status) and that nothing stored is lost or changed: the login record and the kept
// key half in the secure store, the key half's expiry in the preferences, the response cache.

#include "api/exam_api.h"
#include "api/user_api.h"
#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "data/app_data.h"
#include "data/cache_manager.h"
#include "data/http_util.h"
#include "ex/ex_hint.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "launch/launch_page_state.h"
#include "login/login_logic.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "services/config_util.h"
#include "services/keychain_secure_store.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
const QString recordKey = QStringLiteral("teacher_data");
const QString expiredText = QStringLiteral("登录已失效，需重新登录");
const QString pullLine = QStringLiteral("Request [GET] => PATH: /teacher/exam/pull, DATA: null");
const QString cacheKey = QStringLiteral("fault-matrix");
const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');

QString shownHint()
{
    return ToastOverlayModel::instance().visibleText();
}

// A loopback address where nothing listens (a port bound, then let go).
QUrl deadAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// A valid record as a signed-in teacher of class 101 has it.
LoginData teacherRecord()
{
    LoginData record;
    record.token = QStringLiteral("tk-fault-matrix");
    record.user = QStringLiteral("王老师");
    record.examCode = QStringLiteral("582913");
    record.id = 101;
    record.themeName = QStringLiteral("深色");
    record.setExpiryToTomorrow();
    return record;
}

// The console line of LoginData::read for `record`, its token masked.
QString storedLine(const LoginData &record)
{
    return QStringLiteral("Stored login data: ")
        + record.toJson().replace(record.token, QStringLiteral("****"));
}

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

// A secret as the Secret Service carries it: (session, parameters, value, content type).
struct SecretValue
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
QDBusArgument &operator<<(QDBusArgument &argument, const SecretValue &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, SecretValue &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}
} // namespace
Q_DECLARE_METATYPE(SecretValue)
namespace {

// A method call to the Secret Service's daemon, and its answer.
QDBusMessage callSecrets(const QString &path, const QString &interface, const QString &method,
                         const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsName, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QVariant loginCollectionProperty(const QString &name)
{
    const QDBusMessage reply = callSecrets(
        loginCollection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        { QStringLiteral("org.freedesktop.Secret.Collection"), name });
    return reply.type() == QDBusMessage::ReplyMessage
        ? reply.arguments().value(0).value<QDBusVariant>().variant()
        : QVariant();
}

// Unlocks the "login" keyring with its password (set by scripts/with-keyring) the way the
// keyring's own tools do, without a prompt: the password travels in a plain session opened on
// this connection. The daemon's error, empty on success.
QString unlockLoginKeyring()
{
    qDBusRegisterMetaType<SecretValue>();
    const QDBusMessage opened
        = callSecrets(secretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                      QStringLiteral("OpenSession"),
                      { QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString())) });
    if (opened.type() != QDBusMessage::ReplyMessage)
        return opened.errorMessage();
    const SecretValue password { opened.arguments().value(1).value<QDBusObjectPath>(),
                                 {},
                                 qgetenv("CORVASSE_KEYRING_PASSWORD"),
                                 QStringLiteral("text/plain") };
    const QDBusMessage unlocked = callSecrets(
        secretsPath, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"),
        { QVariant::fromValue(QDBusObjectPath(loginCollection)), QVariant::fromValue(password) });
    return unlocked.type() == QDBusMessage::ReplyMessage ? QString() : unlocked.errorMessage();
}

bool secretServiceOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(secretsName);
}

// The keyring daemon run by the test itself, on a session bus where nothing else would start it
// (scripts/with-keyring --daemon-by-command): the "login" keyring unlocked with its password.
class KeyringDaemon
{
public:
    ~KeyringDaemon() { stop(); }
    bool start()
    {
        m_process.start(QStringLiteral("gnome-keyring-daemon"),
                        { QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                          QStringLiteral("--components=secrets") });
        if (!m_process.waitForStarted(10000))
            return false;
        m_process.write(qgetenv("CORVASSE_KEYRING_PASSWORD"));
        m_process.closeWriteChannel();
        return QTest::qWaitFor(secretServiceOnBus, 10000);
    }
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        return m_process.waitForFinished(10000)
            && QTest::qWaitFor([] { return !secretServiceOnBus(); }, 10000);
    }

private:
    QProcess m_process;
};

// A practice run as a task of its own, watched by the test.
QCoro::Task<bool> practiceRun(ExamLogic *exam, qint64 studentId, qint64 examId)
{
    co_await exam->startPractice(studentId, examId);
    co_return true;
}

bool lockLoginKeyring()
{
    const QDBusMessage reply = callSecrets(
        secretsPath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
        { QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(loginCollection) }) });
    return reply.type() == QDBusMessage::ReplyMessage
        && loginCollectionProperty(QStringLiteral("Locked")).toBool();
}

// The record the store holds, read again once the Secret Service can be read; its JSON.
QString storedRecord()
{
    return runTask(LoginData::read()).toJson();
}
} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<HomePageState> m_state;
    WebSocketService &service = WebSocketService::instance();

    // Everything a case must leave as it found it.
    struct Stored
    {
        QMap<QString, QString> secure;
        QVariantMap preferences;
        QJsonValue cached;
        bool operator==(const Stored &) const = default;
    };
    Stored stored() const
    {
        return { m_env->platform.secureStore->entries, m_env->platform.preferences->values,
                 CacheManager::get(cacheKey) };
    }
    // A signed-in teacher's store: the login record, the kept key half and its expiry, one
    // cached answer.
    LoginData storeEverything()
    {
        const LoginData record = teacherRecord();
        runTask(record.save());
        m_env->platform.secureStore->entries.insert(QStringLiteral("cachedK2"),
                                                    QString::fromLatin1(k2.toBase64()));
        m_env->platform.preferences->values.insert(QStringLiteral("k2CacheExpirationTimestamp"),
                                                   m_env->clock.nowMs() + 3'600'000);
        CacheManager::set(cacheKey, QJsonObject { { QStringLiteral("kept"), true } });
        return record;
    }
    void useServer(const QUrl &url)
    {
        m_env->useSettings({ url, QString::fromLatin1(k1.toBase64()), {} });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring cases need no server.
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.contains(QStringLiteral("aLockedKeyringErasesNothing"))
            || arguments.contains(QStringLiteral("aMissingSecretServiceErasesNothing")))
            return;
        QVERIFY2(m_server.start(practiceServerOptions(k1, k2)), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_env.emplace();
        if (m_server.baseUrl().isValid()) {
            m_server.control(QStringLiteral("reset"));
            useServer(m_server.baseUrl());
        }
    }
    void cleanup()
    {
        m_state.reset();
        service.closeChannel();
        m_env.reset();
    }

    // A request that fails in transport or on its answer: the call ends, with its lines and
    // hint, and nothing stored changes.
    void requestFaultsKeepWhatIsStored_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("errorLine"); // the HTTP client's, when it prints one
        QTest::addColumn<QString>("hint");

        QTest::newRow("server down")
            << QStringLiteral("down") << QStringLiteral("Connection refused")
            << QStringLiteral("Error [null] => MESSAGE: Connection refused") << QString();
        const QString internal = QStringLiteral("Error transferring %1/teacher/exam/pull - server "
                                                "replied: Internal Server Error")
                                     .arg(m_server.baseUrl().toString());
        QTest::newRow("HTTP 500") << QStringLiteral("500") << internal
                                  << QStringLiteral("Error [500] => MESSAGE: ") + internal
                                  << QString();
        QTest::newRow("no answer until the time-out")
            << QStringLiteral("hang") << QStringLiteral("No answer within 300 ms")
            << QStringLiteral("Error [null] => MESSAGE: No answer within 300 ms") << QString();
        QTest::newRow("not JSON") << QStringLiteral("<html><body>502</body></html>")
                                  << QStringLiteral(
                                         "The server's answer is not JSON: illegal value")
                                  << QString() << QString();
        QTest::newRow("JSON, not an object")
            << QStringLiteral(R"([{"code":0,"data":{}}])")
            << QStringLiteral("The server's answer is not a JSON object") << QString() << QString();
        QTest::newRow("an object without a code")
            << QStringLiteral(R"({"status":"ok","data":{}})") << QStringLiteral("请求失败")
            << QString() << QStringLiteral("请求失败");
    }
    void requestFaultsKeepWhatIsStored()
    {
        QFETCH(QString, fault);
        QFETCH(QString, failure);
        QFETCH(QString, errorLine);
        QFETCH(QString, hint);

        const QString path = QStringLiteral("/teacher/exam/pull");
        if (fault == u"down") {
            useServer(deadAddress());
        } else if (fault == u"500") {
            m_server.control(QStringLiteral("faults"),
                             { { QStringLiteral("fail_paths"), QJsonArray { path } } });
        } else if (fault == u"hang") {
            HttpUtil::setTimeout(300ms);
            m_server.control(QStringLiteral("faults"),
                             { { QStringLiteral("hang_paths"), QJsonArray { path } } });
        } else {
            m_server.control(QStringLiteral("faults"),
                             { { QStringLiteral("malformed_paths"), QJsonArray { path } },
                               { QStringLiteral("malformed_body"), fault } });
        }
        const LoginData record = storeEverything();
        const Stored before = stored();

        ConsoleCapture console;
        QCOMPARE(failureOf(ExamApi::pullExam()), failure);
        QStringList lines { storedLine(record), pullLine };
        if (!errorLine.isEmpty())
            lines.append(errorLine);
        lines.append(QStringLiteral("Error in pullExam: ") + failure);
        QCOMPARE(console.lines(), lines);
        QCOMPARE(shownHint(), hint);
        QVERIFY(!console.mentions(record.token));
        QVERIFY(stored() == before);
        if (fault == u"hang")
            QTRY_VERIFY(m_server.requestLog().contains(
                QStringLiteral("practice-server: GET /teacher/exam/pull -> no answer (injected)")));
    }

    // The server down when the application starts: the launch screen's checks fail, the login
    // screen replaces it with the launch screen's hint, and the stored record stays.
    void serverDownAtStartLeadsToTheLoginScreenAndKeepsTheRecord()
    {
        useServer(deadAddress());
        storeEverything();
        const Stored before = stored();
        Navigator::instance().replaceAll(Route::page(RouteKind::launchPage));

        ConsoleCapture console;
        QPointer<LaunchPageState> state = new LaunchPageState;
        runTask(state->run());
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::loginPage });
        QCOMPARE(shownHint(), QStringLiteral("登录已过期，请重新登录"));
        QCOMPARE(console.lines()
                     .filter(QStringLiteral("Error [null] => MESSAGE: Connection refused"))
                     .size(),
                 2); // the version check and the token check
        QVERIFY(stored() == before);
        delete state;
    }

    // A token the server forgot between two steps (sign-in, then two requests at once): both
    // meet the expired-login code. Each shows the hint and clears the record; one login screen
    // opens over the home screen, after the 1-second pause; both calls fail with the hint's text.
    void twoExpiredAnswersAtOnceOpenOneLoginScreen()
    {
        signIn();
        QVERIFY(runTask(LoginData::read()).token.size() > 0);
        m_server.control(QStringLiteral("reset")); // forgets every token
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));

        ConsoleCapture console;
        Started<QJsonValue> first(UserApi::userInfo());
        Started<QJsonValue> second(ExamApi::pullExam());
        QTRY_COMPARE(console.lines().count(QStringLiteral("Login data cleared.")), 2);
        QCOMPARE(shownHint(), expiredText);
        QVERIFY(!m_env->platform.secureStore->entries.contains(recordKey));
        m_env->clock.advanceMs(999);
        QVERIFY(!first.done() && !second.done());
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });

        m_env->clock.advanceMs(1);
        QTRY_VERIFY(first.done() && second.done());
        QCOMPARE(first.failure(), expiredText);
        QCOMPARE(second.failure(), expiredText);
        QCOMPARE(Navigator::instance().kinds(),
                 (QStringList { RouteKind::homePage, RouteKind::loginPage }));
    }

    // A captcha that expires between showing and signing in (the server forgot it): the sign-in
    // is refused with the server's reason, a new captcha is fetched, and the stored record (a
    // signed-out teacher's) is not touched.
    void anExpiredCaptchaIsRefusedAndRenewed()
    {
        LoginData signedOut = teacherRecord();
        signedOut.token.clear();
        signedOut.user.clear();
        runTask(signedOut.save());
        const Stored before = stored();

        auto *login = ServiceRegistry::instance().findOrPut<LoginLogic>();
        QTRY_VERIFY(!login->captchaId().isEmpty());
        const QString shownId = login->captchaId();
        m_server.control(QStringLiteral("reset")); // forgets every captcha
        login->setPasswordInput(classPassword);
        login->setCaptchaInput(captchaAnswer);
        runTask(login->login());
        QTRY_COMPARE(shownHint(), QStringLiteral("登录失败：验证码已失效，请刷新验证码"));
        QVERIFY(!login->loggedIn());
        QCOMPARE(login->captchaInput(), QString());
        QTRY_VERIFY(!login->captchaId().isEmpty() && login->captchaId() != shownId);
        QVERIFY(stored() == before);
    }

    // The channel dropped mid-practice and the server restarted on its ports: the next heartbeat
    // shows "连接失败" and nothing connects again by itself; the practice on screen stays; "连接"
    // pairs again with the restarted server.
    void channelDroppedMidPracticeAndServerRestarted()
    {
        signIn();
        const QJsonObject exam = runTask(ExamApi::pullExam()).toObject();
        const int examId = exam.value(QStringLiteral("id")).toInt();
        const int studentId = firstStudentId(exam);
        runTask(ConfigUtil::initialize());
        m_state = std::make_unique<HomePageState>();
        HomeLogic *home = m_state->homeLogic();
        ExamLogic *practice = m_state->examLogic();
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
        runTask(home->loadUserData());
        home->connectTeacher();
        auto student = std::make_unique<StudentSimProcess>();
        QVERIFY2(student->start(m_server.baseUrl(), home->examCode(), home->classId(),
                                { QStringLiteral("--select-delay-ms"), QStringLiteral("0") }),
                 qPrintable(student->errorString()));
        QTRY_COMPARE(home->connectionStatus(), QStringLiteral("匹配成功"));

        Started<bool> run(practiceRun(practice, studentId, examId));
        // The student chooses at once; the choice is taken as it comes.
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);
        QCOMPARE(run.failure(), QString());
        const QList<Question> questions = practice->questions();
        QVERIFY(!questions.isEmpty());
        practice->chooseQuestion(1);
        const qint64 unitId = home->unitId();
        QVERIFY(unitId > 0);
        const Stored before = stored();
        const auto teacherJoins = [this] {
            return m_server.requestLog().filter(QStringLiteral("WS teacher@101 joined")).size();
        };
        const qsizetype joinsBefore = teacherJoins();

        ConsoleCapture console;
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorString()));
        QTRY_VERIFY(!service.isConnected());
        QVERIFY(console.contains(QStringLiteral("WebSocket Connection Closed")));
        QCOMPARE(home->connectionStatus(), QStringLiteral("匹配成功"));
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(home->connectionStatus(), QStringLiteral("连接失败"));
        QVERIFY(!console.contains(QStringLiteral("Heartbeat sent to server")));
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QVERIFY(!service.isConnected()); // no reconnect of its own
        QCOMPARE(teacherJoins(), joinsBefore);

        // The practice on screen and everything stored are as they were.
        QCOMPARE(practice->questions(), questions);
        QCOMPARE(practice->currentIndex(), 1);
        QCOMPARE(home->unitId(), unitId);
        QVERIFY(stored() == before);

        // The student client comes back, and "连接" pairs again.
        QCOMPARE(student->waitForExit(), 1);
        student = std::make_unique<StudentSimProcess>();
        QVERIFY2(student->start(m_server.baseUrl(), home->examCode(), home->classId()),
                 qPrintable(student->errorString()));
        home->connectTeacher();
        QTRY_COMPARE(home->connectionStatus(), QStringLiteral("匹配成功"));
        QCOMPARE(teacherJoins(), joinsBefore + 1);
        QCOMPARE(practice->questions(), questions);
    }

    // A channel server that takes the connection and never answers the opening handshake: the
    // attempt ends as a channel error at the time-out, and the next heartbeat shows "连接失败".
    void aChannelNeverAnsweredFailsAtTheTimeOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        storeEverything();
        const Stored before = stored();
        ConfigUtil::setValues({}, QStringLiteral("ws://127.0.0.1"),
                              QString::number(silent.serverPort()));
        m_state = std::make_unique<HomePageState>();
        HomeLogic *home = m_state->homeLogic();
        runTask(home->loadUserData());
        ConsoleCapture console;
        home->connectTeacher();
        QTRY_VERIFY(silent.hasPendingConnections());
        m_env->clock.advanceMs(WebSocketService::handshakeTimeoutMs - 1);
        QVERIFY(service.isConnected());
        QCOMPARE(home->connectionStatus(), QStringLiteral("正在连接..."));

        m_env->clock.advanceMs(1);
        QVERIFY(!service.isConnected());
        QVERIFY(console.contains(
            QStringLiteral("WebSocket Error: no answer to the opening handshake within 40000 ms")));
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(home->connectionStatus(), QStringLiteral("连接失败"));
        QVERIFY(stored() == before);
    }

    // Frames from the server that are no message: each is ignored with its console line (a long
    // one cut), the channel stays open and later messages are handled. A frame beyond the size
    // limit is refused unread and ends the channel, shown at the next heartbeat, and "连接"
    // pairs again. Nothing stored changes.
    void framesThatAreNoMessagesAreIgnored_data()
    {
        QTest::addColumn<QJsonObject>("frame"); // the body of /__control/teacher_frame
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ends"); // the channel
        const QString refused = QStringLiteral(
            "WebSocket Error: an incoming frame larger than 4194304 bytes was refused");

        QTest::newRow("garbage text")
            << QJsonObject { { QStringLiteral("text"), QStringLiteral("\x01garbage {") } }
            << QStringLiteral("Error decoding message: not JSON: \x01garbage {") << false;
        QTest::newRow("JSON, not an object")
            << QJsonObject { { QStringLiteral("text"), QStringLiteral("[1,2]") } }
            << QStringLiteral("Error handling message: not a JSON object: [1,2]") << false;
        QTest::newRow("an object of no known type")
            << QJsonObject { { QStringLiteral("text"), QStringLiteral(R"({"type":"夜"})") } }
            << QStringLiteral("Unknown message type: 夜") << false;
        QTest::newRow("binary")
            << QJsonObject { { QStringLiteral("binary"), QStringLiteral("AP8Q") } }
            << QStringLiteral("WebSocket frame ignored: a binary frame of 3 bytes is not a message")
            << false;
        QTest::newRow("binary of 3 MiB")
            << QJsonObject { { QStringLiteral("binary"), QStringLiteral("AAAAAAAA") },
                             { QStringLiteral("repeat"), 3 * 1024 * 1024 / 6 } }
            << QStringLiteral(
                   "WebSocket frame ignored: a binary frame of %1 bytes is not a message")
                   .arg(3 * 1024 * 1024 / 6 * 6)
            << false;
        QTest::newRow("text of 1 MiB, printed cut")
            << QJsonObject { { QStringLiteral("text"), QStringLiteral("{") },
                             { QStringLiteral("repeat"), 1024 * 1024 } }
            << QStringLiteral("Error decoding message: not JSON: ") + QString(200, u'{')
                + QStringLiteral("… (1048576 characters in all)")
            << false;
        QTest::newRow("binary of 16 MiB, refused")
            << QJsonObject { { QStringLiteral("binary"), QStringLiteral("AAAAAAAA") },
                             { QStringLiteral("repeat"), 16 * 1024 * 1024 / 6 } }
            << refused << true;
        QTest::newRow("text of 5 MiB, refused")
            << QJsonObject { { QStringLiteral("text"), QStringLiteral("{") },
                             { QStringLiteral("repeat"), 5 * 1024 * 1024 } }
            << refused << true;
    }
    void framesThatAreNoMessagesAreIgnored()
    {
        QFETCH(QJsonObject, frame);
        QFETCH(QString, line);
        QFETCH(bool, ends);

        storeEverything();
        runTask(ConfigUtil::initialize());
        m_state = std::make_unique<HomePageState>();
        HomeLogic *home = m_state->homeLogic();
        runTask(home->loadUserData());
        home->connectTeacher();
        QTRY_COMPARE(home->connectionStatus(), QStringLiteral("教师端已连接"));
        const Stored before = stored();

        ConsoleCapture console;
        const QJsonObject sent = m_server.control(QStringLiteral("teacher_frame"), frame);
        QCOMPARE(
            sent.value(QStringLiteral("data")).toObject().value(QStringLiteral("teachers")).toInt(),
            1);
        QTRY_VERIFY_WITH_TIMEOUT(console.contains(line), 20000);
        QCOMPARE(console.lines().filter(QStringLiteral("WebSocket Error")).size(), ends ? 1 : 0);
        if (ends) {
            QTRY_VERIFY(!service.isConnected());
            m_env->clock.advanceMs(HomeLogic::heartbeatMs);
            QCOMPARE(home->connectionStatus(), QStringLiteral("连接失败"));
            QVERIFY(home->canConnect());
            home->connectTeacher();
            QTRY_COMPARE(home->connectionStatus(), QStringLiteral("教师端已连接"));
            QVERIFY(stored() == before);
            return;
        }
        QVERIFY(service.isConnected());
        // No console line is longer than a cut frame and its prefix.
        for (const QString &printed : console.lines())
            QVERIFY(printed.size() < 300);

        // Still connected and answered: the heartbeat's status comes back.
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QTRY_VERIFY(
            console.contains(QStringLiteral(R"(receive message: {"type":"status","status":1})")));
        QCOMPARE(home->connectionStatus(), QStringLiteral("教师端已连接"));
        QVERIFY(stored() == before);
    }

    // The real Secret Service with the login keyring locked after a record was stored: every
    // read fails as a store failure, nothing is sent with an empty token, and the flows that
    // read before they write (sign-out) write nothing. Unlocked again, the keyring holds one
    // item, the record as it was saved.
    void aLockedKeyringErasesNothing()
    {
        Platform::registerSecureStore(
            std::make_unique<KeychainSecureStore>(QStringLiteral("Corvasse-fault-matrix")));
        const LoginData record = teacherRecord();
        runTask(record.save());
        QVERIFY(lockLoginKeyring());
        QString failure;
        storesFailuresEraseNothing(&failure);

        QCOMPARE(unlockLoginKeyring(), QString());
        QCOMPARE(qdbus_cast<QList<QDBusObjectPath>>(
                     loginCollectionProperty(QStringLiteral("Items")).value<QDBusArgument>())
                     .size(),
                 1);
        QCOMPARE(storedRecord(), record.toJson());
    }

    // The Secret Service gone from the session bus after a record was stored, and nothing to
    // start it: the same failures, and once the service is back the record is there, whole.
    void aMissingSecretServiceErasesNothing()
    {
        KeyringDaemon daemon;
        QVERIFY(daemon.start());
        Platform::registerSecureStore(
            std::make_unique<KeychainSecureStore>(QStringLiteral("Corvasse-fault-matrix")));
        const LoginData record = teacherRecord();
        runTask(record.save());
        QVERIFY(daemon.stop());

        QString failure;
        storesFailuresEraseNothing(&failure);
        QVERIFY2(failure.contains(QStringLiteral(
                     "The name org.freedesktop.secrets was not provided by any .service files")),
                 qPrintable(failure));

        QVERIFY(daemon.start());
        QCOMPARE(storedRecord(), record.toJson());
    }

private:
    // What the flows that read the record do with a store that cannot be read; `failure` gets
    // the store's failure.
    void storesFailuresEraseNothing(QString *failure)
    {
        useServer(deadAddress()); // any request that got out would fail differently
        ConsoleCapture console;
        *failure = failureOf(LoginData::read());
        QVERIFY2(failure->startsWith(QStringLiteral("Secure store: cannot read teacher_data: ")),
                 qPrintable(*failure));

        // A request fails before it is sent, with the store's failure and no hint.
        QCOMPARE(failureOf(ExamApi::pullExam()), *failure);
        QVERIFY(!console.mentions(QStringLiteral("Request [")));
        QCOMPARE(console.lines().last(), QStringLiteral("Error in pullExam: ") + *failure);
        QCOMPARE(shownHint(), QString());

        // Signing out reads first, so it writes nothing.
        QCOMPARE(failureOf(LoginData::easySave([](LoginData &r) { r.token.clear(); })), *failure);

        // The home screen's reader keeps what it had.
        m_state = std::make_unique<HomePageState>();
        HomeLogic *home = m_state->homeLogic();
        runTask(home->loadUserData());
        QVERIFY(console.contains(QStringLiteral("Failed to load user data: ") + *failure));
        QCOMPARE(home->examCode(), QString());
    }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
