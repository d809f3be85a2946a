// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// HttpUtil and the endpoint catalogue against the practice server on loopback (and, for what
// only the wire shows, a bare TCP listener): request and error lines, the envelope's outcomes
// with their hints, the expired-login path on the virtual clock, time-outs and TLS trust.

#include "api/config_api.h"
#include "api/exam_api.h"
#include "api/user_api.h"
#include "api/version_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "data/app_data.h"
#include "data/cache_manager.h"
#include "data/http_util.h"
#include "ex/ex_hint.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "test_certificates.h"
#include "test_environment.h"
#include "test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// These two lines appear when a request looks for a login record and the store holds none. They
// precede the Request line in the expected lists below; a call that fails its field check logs
// neither, because it stops before the record is read.
const QString noRecordLine1 = QStringLiteral("Stored login data: none");
const QString noRecordLine2 = QStringLiteral("Data is null or invalid");
const QString expiredText = QStringLiteral("登录已失效，需重新登录");

// Gives an empty text when no toast is showing, so comparing with QString() asserts that nothing
// was shown.
QString hint()
{
    return ToastOverlayModel::instance().visibleText();
}

// A listener that records each raw request and answers it with one fixed envelope.
class WireRecorder
{
public:
    WireRecorder()
    {
        // Port 0 lets the system pick a free port, which url() then reads back from the listener.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several queued connections, so the loop drains the queue
            // until it gets null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket is also the context object, so the handler is dropped together with
                // the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { read(socket); });
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    QList<QByteArray> requests;

private:
    // TCP may deliver a request in pieces, so this runs on every readyRead, collects the bytes per
    // socket and answers once header and body are complete.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        // Splitting on the line feed leaves a carriage return at each line's end, which trimmed()
        // removes. The name with its colon is 15 characters, hence mid(15). Without such a line
        // the length stays 0, so a GET is complete at its blank line.
        for (const QByteArray &line : buffer.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank-line separator. With the header ending at offset 120 and a length of
        // 50, the request is complete at 174 bytes; with fewer, the next readyRead carries on.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        // The request is copied into the list before the answer is written, so a test whose call
        // has finished finds it there. The copy must also come before remove(), which destroys the
        // entry that buffer refers to.
        requests.append(buffer);
        m_buffers.remove(socket);
        const QByteArray body = R"({"code":0,"msg":"","data":{}})";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: "
                      "close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closing waits until the written bytes have gone out. Together with the Connection: close
        // header this keeps one request to a socket, which the per-socket buffer relies on.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The header lines of a raw request, by lower-case name.
QMap<QByteArray, QByteArray> headersOf(const QByteArray &request)
{
    QMap<QByteArray, QByteArray> headers;
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return headers;
}

// A reply that reports its end whenever told, as often as told.
class EndingReply final : public QNetworkReply
{
public:
    EndingReply() { open(QIODevice::ReadOnly); }
    void end()
    {
        // The finished state is set before the signal, so isFinished() already holds for whoever
        // the signal resumes, and for a wait that begins later.
        setFinished(true);
        Q_EMIT finished();
    }
    void abort() override { }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};
} // namespace

// One server process serves the whole class, while the environment with its settings, store and
// clock is made anew for every test. Server faults outlive a test, so init() resets them. Tests
// call the API through runTask or failureOf when the call can finish by itself, and through
// Started when they must look at it while it is pending.
class TestHttpClient : public QObject
{
    Q_OBJECT

    std::optional<TestEnvironment> m_env;
    PracticeServerProcess m_server;

    // Replaces both values at once: leaving out caFile also takes away a CA that an earlier call
    // configured.
    void useServer(const QUrl &url, const QString &caFile = {})
    {
        Settings settings;
        settings.serverUrl = url;
        settings.caFile = caFile;
        m_env->useSettings(settings);
    }

    // Serves `body` (HTTP 200) in place of the envelope of `path`.
    void answerWith(const QString &path, const QByteArray &body)
    {
        // The body travels as text inside the control message, so it must be valid UTF-8. The
        // fault stays in force until the next reset.
        m_server.control(
            QStringLiteral("faults"),
            QJsonObject { { QStringLiteral("malformed_paths"), QJsonArray { path } },
                          { QStringLiteral("malformed_body"), QString::fromUtf8(body) } });
    }

private Q_SLOTS:
    // A reply can report its end twice (an abort racing a completion already queued); only the
    // first resumes the wait, and the flow that has ended since is never resumed again.
    void aReplyThatEndsTwiceResumesItsWaitOnce()
    {
        EndingReply reply;
        int resumed = 0;
        // The reply and the counter are passed as parameters, not captured: parameters are copied
        // into the coroutine's frame, whereas captures would die with this temporary lambda while
        // the coroutine is still suspended.
        [](QNetworkReply *waitedFor, int *count) -> QCoro::Task<> {
            co_await ReplyFinished(waitedFor);
            ++*count;
        }(&reply, &resumed);
        QCOMPARE(resumed, 0);
        // The count is checked without running the event loop, so the wait must resume directly
        // within the signal.
        reply.end();
        QCOMPARE(resumed, 1);
        // By now the coroutine has run to its end and its frame is gone; resuming it again would
        // touch freed memory.
        reply.end();
        QCOMPARE(resumed, 1);
        // A reply already ended is not waited for.
        [](QNetworkReply *waitedFor, int *count) -> QCoro::Task<> {
            co_await ReplyFinished(waitedFor);
            ++*count;
        }(&reply, &resumed);
        // No end() was called after the second coroutine started, so reaching 2 shows that it saw
        // the finished state and went straight on.
        QCOMPARE(resumed, 2);
    }

    void initTestCase()
    {
        // Fixing the captcha answer lets the tests log in without reading the picture.
        QVERIFY2(m_server.start({ QStringLiteral("--test-control"),
                                  QStringLiteral("--captcha-answer"), captchaAnswer }),
                 qPrintable(m_server.errorString()));
    }
    void init()
    {
        // The environment has to exist before useServer(), which writes its settings through
        // m_env. The reset in between removes faults that the previous test left on the shared
        // server.
        m_env.emplace();
        m_server.control(QStringLiteral("reset"));
        useServer(m_server.baseUrl());
    }
    void cleanup() { m_env.reset(); }

    // The calls form a chain in which the later ones use earlier results: the captcha id goes into
    // the login, the login's token into the stored record, and the exam, student and unit ids into
    // the question and completion calls. The captured console is compared at the end as one
    // ordered list.
    void everyEndpointOnItsMainPath()
    {
        ConsoleCapture console;
        const QJsonObject captcha = runTask(UserApi::captcha()).toObject();
        const QString captchaId = captcha.value(QStringLiteral("captchaId")).toString();
        QVERIFY(!captchaId.isEmpty());
        QVERIFY(captcha.value(QStringLiteral("picPath"))
                    .toString()
                    .startsWith(QStringLiteral("data:image/png;base64,")));

        const QJsonObject login
            = runTask(UserApi::login(QJsonObject { { QStringLiteral("password"), classPassword },
                                                   { QStringLiteral("captcha"), captchaAnswer },
                                                   { QStringLiteral("captchaId"), captchaId } }))
                  .toObject();
        const QString token = login.value(QStringLiteral("token")).toString();
        QVERIFY(!token.isEmpty());
        const QJsonObject user = login.value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("userName")).toString(), QStringLiteral("王慧敏"));
        QCOMPARE(user.value(QStringLiteral("email")).toString(), QStringLiteral("101"));
        // Stores the token so that the following calls send it; a token the server does not know
        // would take them down the expired-login path.
        runTask(LoginData::easySave([&](LoginData &record) { record.token = token; }));

        runTask(UserApi::userInfo());
        const QJsonObject exam = runTask(ExamApi::pullExam()).toObject();
        const int examId = exam.value(QStringLiteral("id")).toInt();
        const int studentId = firstStudentId(exam);
        // toInt() gives 0 for a missing or non-numeric value, so the check also catches an absent
        // exam id.
        QVERIFY(examId > 0 && studentId > 0);

        const QJsonArray units
            = runTask(ExamApi::examUnits(QJsonObject { { QStringLiteral("student_id"), studentId },
                                                       { QStringLiteral("exam_id"), examId } }))
                  .toObject()
                  .value(QStringLiteral("lists"))
                  .toArray();
        QVERIFY(!units.isEmpty());
        const int unitId = units.first().toObject().value(QStringLiteral("id")).toInt();

        const QJsonObject questions
            = runTask(
                  ExamApi::examQuestions(QJsonObject { { QStringLiteral("student_id"), studentId },
                                                       { QStringLiteral("exam_id"), examId },
                                                       { QStringLiteral("unit_id"), unitId } }))
                  .toObject();
        QVERIFY(!questions.value(QStringLiteral("questions")).toArray().isEmpty());
        QVERIFY(questions.value(QStringLiteral("student")).isObject());

        runTask(ExamApi::completeUnit(QJsonObject { { QStringLiteral("unit_id"), unitId } }));
        const QJsonObject proto = runTask(ConfigApi::configProto()).toObject();
        QVERIFY(proto.value(QStringLiteral("ws_port")).isString());
        // With the cache emptied, configEncr cannot be answered from an entry left by an earlier
        // call; the list below expects a request line for it.
        CacheManager::clear();
        QVERIFY(runTask(ConfigApi::configEncr())
                    .toObject()
                    .value(QStringLiteral("server_key"))
                    .isString());
        const QJsonObject version = runTask(VersionApi::checkVersion());
        QCOMPARE(version.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.0.0"));
        QVERIFY(version.value(QStringLiteral("app_url_mac")).isString());

        // Keeps just the request lines, dropping what the console says about the login record.
        QStringList requests
            = console.lines().filter(QRegularExpression(QStringLiteral("^Request ")));
        // The comparison fixes the order and number of requests as well as their text. GET lines
        // show DATA: null even for units and questions, which were given parameters, and the login
        // body has its password masked and its keys in alphabetical order.
        QCOMPARE(
            requests,
            (QStringList {
                QStringLiteral("Request [POST] => PATH: /base/captcha, DATA: null"),
                QStringLiteral(
                    R"(Request [POST] => PATH: /base/teacher/login, DATA: {"captcha":"ABCD","captchaId":"%1","password":"******"})")
                    .arg(captchaId),
                QStringLiteral("Request [GET] => PATH: /jwt/valid_user, DATA: null"),
                QStringLiteral("Request [GET] => PATH: /teacher/exam/pull, DATA: null"),
                QStringLiteral("Request [GET] => PATH: /teacher/exam/units, DATA: null"),
                QStringLiteral("Request [GET] => PATH: /teacher/exam/questions, DATA: null"),
                QStringLiteral(
                    R"(Request [POST] => PATH: /teacher/unit/complete, DATA: {"unit_id":%1})")
                    .arg(unitId),
                QStringLiteral("Request [GET] => PATH: /admin/config/config/proto, DATA: null"),
                QStringLiteral("Request [GET] => PATH: /admin/config/config/encr, DATA: null"),
                QStringLiteral("Request [GET] => PATH: /admin/config/version, DATA: null"),
            }));
        // Secrets never reach the console.
        QVERIFY(!console.mentions(token));
        QVERIFY(!console.mentions(classPassword));
        // Some API methods log their failures with a line starting "Error in", so this also rules
        // out a failure that was logged along the way.
        QVERIFY(!console.mentions(QStringLiteral("Error")));
    }

    void requiredFields_data()
    {
        // The lines column is the whole expected console output. An empty list therefore means
        // that the call failed before reading the login record or sending anything.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("lines");

        // A complete set of fields from which the rows derive their variants. Its captchaId is
        // empty on purpose, since an empty text must pass the field check.
        const QJsonObject login { { QStringLiteral("password"), QStringLiteral("secret") },
                                  { QStringLiteral("captcha"), QStringLiteral("x") },
                                  { QStringLiteral("captchaId"), QStringLiteral("") } };
        auto without = [&](const QString &field) {
            QJsonObject params = login;
            params.remove(field);
            return params;
        };
        auto nulled = [&](const QString &field) {
            QJsonObject params = login;
            params.insert(field, QJsonValue::Null);
            return params;
        };

        QTest::newRow("login without password")
            << QStringLiteral("login") << without(QStringLiteral("password"))
            << QStringLiteral("Missing required field: password") << QStringList();
        QTest::newRow("login without captcha")
            << QStringLiteral("login") << without(QStringLiteral("captcha"))
            << QStringLiteral("Missing required field: captcha") << QStringList();
        QTest::newRow("login without captchaId")
            << QStringLiteral("login") << without(QStringLiteral("captchaId"))
            << QStringLiteral("Missing required field: captchaId") << QStringList();
        QTest::newRow("login with a null captchaId")
            << QStringLiteral("login") << nulled(QStringLiteral("captchaId"))
            << QStringLiteral("Missing required field: captchaId") << QStringList();
        // With all fields missing, the message shows which one is checked first.
        QTest::newRow("password missing is named first")
            << QStringLiteral("login") << QJsonObject()
            << QStringLiteral("Missing required field: password") << QStringList();
        // An empty text counts as present, so the request goes out and the failure text is the
        // server's own. The masked password is part of the expected line.
        QTest::newRow("an empty captchaId is sent")
            << QStringLiteral("login") << login << QStringLiteral("验证码已失效，请刷新验证码")
            << QStringList {
                   noRecordLine1, noRecordLine2,
                   QStringLiteral(
                       R"(Request [POST] => PATH: /base/teacher/login, DATA: {"captcha":"x","captchaId":"","password":"******"})")
               };
        // completeUnit logs its own error line before failing, while the login rows above expect
        // an empty console for the same kind of failure.
        QTest::newRow("completeUnit without unit_id")
            << QStringLiteral("completeUnit") << QJsonObject { { QStringLiteral("unit"), 3 } }
            << QStringLiteral("Missing required field: unit_id")
            << QStringList { QStringLiteral(
                   "Error in completeUnit: Missing required field: unit_id") };
        QTest::newRow("completeUnit with a null unit_id")
            << QStringLiteral("completeUnit")
            << QJsonObject { { QStringLiteral("unit_id"), QJsonValue::Null } }
            << QStringLiteral("Missing required field: unit_id")
            << QStringList { QStringLiteral(
                   "Error in completeUnit: Missing required field: unit_id") };
    }
    void requiredFields()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, params);
        QFETCH(QString, failure);
        QFETCH(QStringList, lines);

        // The count is compared relative to this value, so requests already in the server's log do
        // not matter.
        const int before = m_server.requestLog().size();
        ConsoleCapture console;
        QCOMPARE(failureOf(operation == u"login" ? UserApi::login(params)
                                                 : ExamApi::completeUnit(params)),
                 failure);
        QCOMPARE(console.lines(), lines);
        // Whether a request is due is derived from the expected lines. For the empty captchaId it
        // is true: the log grows by 1 and the hint equals the failure. For a missing field it is
        // false: the log stays as it was and no hint appears.
        const bool sent = !lines.filter(QRegularExpression(QStringLiteral("^Request "))).isEmpty();
        QTRY_COMPARE(m_server.requestLog().size(), before + (sent ? 1 : 0));
        QCOMPARE(hint(), sent ? failure : QString());
    }

    void envelopeOutcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("data"); // undefined when the call fails
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shownHint");

        // Undefined marks the rows in which the call fails. It differs from null, which is a valid
        // result of a successful call.
        const QJsonValue failed(QJsonValue::Undefined);
        QTest::newRow("code 0 with null data")
            << QByteArray(R"({"code":0,"msg":"成功","data":null})") << QJsonValue(QJsonValue::Null)
            << QString() << QString();
        // A missing data member must arrive as null, not as undefined.
        QTest::newRow("code 0 without data")
            << QByteArray(R"({"code":0})") << QJsonValue(QJsonValue::Null) << QString()
            << QString();
        QTest::newRow("code 0 with a list")
            << QByteArray(R"({"code":0,"data":[1,"二"]})")
            << QJsonValue(QJsonArray { 1, QStringLiteral("二") }) << QString() << QString();
        QTest::newRow("refused") << QByteArray(R"({"code":7,"msg":"班级密码错误","data":null})")
                                 << failed << QStringLiteral("班级密码错误")
                                 << QStringLiteral("班级密码错误");
        // Without a usable msg the text is made from the code, here 7; the next row shows that an
        // empty msg counts as missing.
        QTest::newRow("refused without msg")
            << QByteArray(R"({"code":7,"data":null})") << failed
            << QStringLiteral("请求失败（错误码 7）") << QStringLiteral("请求失败（错误码 7）");
        QTest::newRow("refused with an empty msg")
            << QByteArray(R"({"code":3,"msg":""})") << failed
            << QStringLiteral("请求失败（错误码 3）") << QStringLiteral("请求失败（错误码 3）");
        QTest::newRow("msg as a number") << QByteArray(R"({"code":7,"msg":404})") << failed
                                         << QStringLiteral("404") << QStringLiteral("404");
        // The code must be the number 0. The text "0" is refused, and its msg becomes the failure.
        QTest::newRow("code 0 as a text is a refusal")
            << QByteArray(R"({"code":"0","msg":"文本状态码","data":{}})") << failed
            << QStringLiteral("文本状态码") << QStringLiteral("文本状态码");
        QTest::newRow("no code") << QByteArray(R"({"data":{}})") << failed
                                 << QStringLiteral("请求失败") << QStringLiteral("请求失败");
        // An answer that is no envelope at all fails with a technical message and shows no hint,
        // unlike the refusals above, whose text is shown to the user.
        QTest::newRow("not an object")
            << QByteArray(R"([{"code":0}])") << failed
            << QStringLiteral("The server's answer is not a JSON object") << QString();
        QTest::newRow("not JSON") << QByteArray(
            "<html>") << failed << QStringLiteral("The server's answer is not JSON: illegal value")
                                  << QString();
    }
    void envelopeOutcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, data);
        QFETCH(QString, failure);
        QFETCH(QString, shownHint);

        answerWith(QStringLiteral("/jwt/valid_user"), body);
        ConsoleCapture console;
        Started<QJsonValue> call(UserApi::userInfo());
        QTRY_VERIFY(call.done());
        QCOMPARE(call.failure(), failure);
        // A failed call has no value to compare; its row is covered by the failure text and the
        // hint.
        if (!data.isUndefined())
            QCOMPARE(*call.value(), data);
        QCOMPARE(hint(), shownHint);
        // The same three lines are expected for every row: neither a refusal nor a malformed
        // answer adds an error line.
        QCOMPARE(
            console.lines(),
            (QStringList { noRecordLine1, noRecordLine2,
                           QStringLiteral("Request [GET] => PATH: /jwt/valid_user, DATA: null") }));
    }

    void expiredLoginClearsWaitsThenShowsTheLoginScreen()
    {
        LoginData record;
        record.token = QStringLiteral("token-the-server-does-not-know");
        // The record is still valid by its date, so it is the server's refusal of the token that
        // ends the login.
        record.setExpiryToTomorrow();
        runTask(record.save());
        Navigator::instance().replaceAll(Route::page(QStringLiteral("HomePage")));

        ConsoleCapture console;
        // The call waits on the virtual clock, which only this test advances, so it is started and
        // observed; waiting here for its end would block.
        Started<QJsonValue> call(UserApi::userInfo());
        QTRY_COMPARE(hint(), expiredText);
        QVERIFY(!m_env->platform.secureStore->entries.contains(QStringLiteral("teacher_data")));
        QCOMPARE(Navigator::instance().kinds(), QStringList { QStringLiteral("HomePage") });
        QVERIFY(!call.done());

        // Together with the 1 ms step below this pins the pause at exactly 1000 ms: at 999 the
        // screen is unchanged and the call is still pending.
        m_env->clock.advanceMs(999);
        QCOMPARE(Navigator::instance().kinds(), QStringList { QStringLiteral("HomePage") });
        QVERIFY(!call.done());

        m_env->clock.advanceMs(1);
        // The login screen is put on top of the home screen, which stays in the stack.
        QCOMPARE(Navigator::instance().kinds(),
                 (QStringList { QStringLiteral("HomePage"), QStringLiteral("LoginPage") }));
        QVERIFY(call.done());
        QCOMPARE(call.failure(), expiredText);
        // The record is logged with its token replaced by asterisks, and the clearing line comes
        // after the request line.
        QCOMPARE(
            console.lines(),
            (QStringList { QStringLiteral("Stored login data: ")
                               + record.toJson().replace(record.token, QStringLiteral("****")),
                           QStringLiteral("Request [GET] => PATH: /jwt/valid_user, DATA: null"),
                           QStringLiteral("Login data cleared.") }));
        QVERIFY(!console.mentions(record.token));
    }

    void http500GivesOnlyTheErrorLine()
    {
        m_server.control(QStringLiteral("faults"),
                         QJsonObject { { QStringLiteral("fail_paths"),
                                         QJsonArray { QStringLiteral("/jwt/valid_user") } } });
        ConsoleCapture console;
        // This is the network library's own wording; the address is filled in at run time because
        // it depends on the server's base URL.
        const QString message
            = QStringLiteral(
                  "Error transferring %1/jwt/valid_user - server replied: Internal Server Error")
                  .arg(m_server.baseUrl().toString());
        QCOMPARE(failureOf(UserApi::userInfo()), message);
        QCOMPARE(
            console.lines(),
            (QStringList { noRecordLine1, noRecordLine2,
                           QStringLiteral("Request [GET] => PATH: /jwt/valid_user, DATA: null"),
                           QStringLiteral("Error [500] => MESSAGE: ") + message }));
        QCOMPARE(hint(), QString());
    }

    void slowAnswerTimesOut()
    {
        // The limit is far below the server's 5000 ms delay, so the time-out always comes first
        // and the test stays short.
        HttpUtil::setTimeout(300ms);
        m_server.control(QStringLiteral("faults"),
                         QJsonObject { { QStringLiteral("delay_ms"), 5000 } });
        ConsoleCapture console;
        QCOMPARE(failureOf(ExamApi::pullExam()), QStringLiteral("No answer within 300 ms"));
        // The status reads null because no HTTP answer arrived, where the 500 test shows its
        // number. pullExam then adds its own line, which userInfo does not.
        QCOMPARE(
            console.lines(),
            (QStringList { noRecordLine1, noRecordLine2,
                           QStringLiteral("Request [GET] => PATH: /teacher/exam/pull, DATA: null"),
                           QStringLiteral("Error [null] => MESSAGE: No answer within 300 ms"),
                           QStringLiteral("Error in pullExam: No answer within 300 ms") }));
        QCOMPARE(hint(), QString());
    }

    void noServerIsATransportError()
    {
        // Nothing is expected to listen on port 1 of the loopback address, so the connection is
        // refused at once.
        useServer(QUrl(QStringLiteral("http://127.0.0.1:1")));
        ConsoleCapture console;
        QCOMPARE(failureOf(UserApi::userInfo()), QStringLiteral("Connection refused"));
        QCOMPARE(console.lines().last(),
                 QStringLiteral("Error [null] => MESSAGE: Connection refused"));
    }

    void whatGoesOnTheWire()
    {
        WireRecorder wire;
        useServer(wire.url());

        // unit_id is left out here, yet the query must still carry it with an empty value.
        runTask(ExamApi::examQuestions(
            QJsonObject { { QStringLiteral("student_id"), 7 }, { QStringLiteral("exam_id"), 3 } }));
        // The plus sign and the ampersand must be escaped as %2B and %26; a bare ampersand would
        // cut the value and start another parameter.
        runTask(ExamApi::examUnits(
            QJsonObject { { QStringLiteral("student_id"), QStringLiteral("a+b&c") } }));
        runTask(VersionApi::checkVersion());
        runTask(
            UserApi::login(QJsonObject { { QStringLiteral("password"), QStringLiteral("secret") },
                                         { QStringLiteral("captcha"), QStringLiteral("x") },
                                         { QStringLiteral("captchaId"), QStringLiteral("c1") } }));
        QCOMPARE(wire.requests.size(), 4);

        auto requestLine
            = [&](int i) { return wire.requests[i].left(wire.requests[i].indexOf("\r\n")); };
        QCOMPARE(
            requestLine(0),
            QByteArray("GET /teacher/exam/questions?exam_id=3&student_id=7&unit_id= HTTP/1.1"));
        QCOMPARE(requestLine(1),
                 QByteArray("GET /teacher/exam/units?exam_id=&student_id=a%2Bb%26c HTTP/1.1"));
        QCOMPARE(requestLine(2), QByteArray("GET /admin/config/version?app=teacher HTTP/1.1"));
        QCOMPARE(requestLine(3), QByteArray("POST /base/teacher/login HTTP/1.1"));
        // The wire carries the real password; the masking seen in the console lines applies to the
        // log alone.
        QVERIFY(
            wire.requests[3].endsWith(R"({"captcha":"x","captchaId":"c1","password":"secret"})"));
        QCOMPARE(headersOf(wire.requests[3]).value("content-type"), QByteArray("application/json"));

        // Nothing stored: the header is sent, empty.
        for (const QByteArray &request : std::as_const(wire.requests)) {
            const auto headers = headersOf(request);
            // value() returns an empty array for an absent header too, so its presence has to be
            // checked separately.
            QVERIFY(headers.contains("x-token"));
            QCOMPARE(headers.value("x-token"), QByteArray());
        }

        // A stored token goes out with the next request.
        LoginData record;
        record.token = QStringLiteral("t-123");
        record.setExpiryToTomorrow();
        runTask(record.save());
        runTask(UserApi::userInfo());
        QCOMPARE(headersOf(wire.requests.last()).value("x-token"), QByteArray("t-123"));
    }

    void httpsIsTrustedOnlyThroughTheConfiguredCa()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeTestCertificates(dir.path()));
        // A second server with its own certificate; the shared one keeps serving plain HTTP for
        // the other tests.
        PracticeServerProcess tls;
        QVERIFY2(
            tls.start({ QStringLiteral("--tls-cert"), dir.filePath(QStringLiteral("server.pem")),
                        QStringLiteral("--tls-key"), dir.filePath(QStringLiteral("server.key")) }),
            qPrintable(tls.errorString()));
        QCOMPARE(tls.baseUrl().scheme(), QStringLiteral("https"));

        useServer(tls.baseUrl());
        ConsoleCapture console;
        const QString refused = failureOf(VersionApi::checkVersion());
        // Just the start of the message is fixed, since the detail after it depends on the TLS
        // library. The full text is kept for the last check.
        QVERIFY2(refused.startsWith(QStringLiteral("SSL handshake failed")), qPrintable(refused));
        QCOMPARE(console.lines().last(), QStringLiteral("Error [null] => MESSAGE: ") + refused);
        // The handshake fails before any HTTP is sent, so the server has counted no request.
        QCOMPARE(tls.requests(QStringLiteral("GET"), QStringLiteral("/admin/config/version")), 0);

        useServer(tls.baseUrl(), dir.filePath(QStringLiteral("ca.pem")));
        const QJsonObject version = runTask(VersionApi::checkVersion());
        QCOMPARE(version.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.0.0"));
        QTRY_COMPARE(tls.requests(QStringLiteral("GET"), QStringLiteral("/admin/config/version")),
                     1);

        // Taking the CA away again: the verified connection is not reused.
        useServer(tls.baseUrl());
        // A kept-alive connection would let this call succeed. Getting the same refusal again
        // shows that a new handshake took place without the CA.
        QCOMPARE(failureOf(VersionApi::checkVersion()), refused);
    }
};

// Runs the test slots in the order of their declaration, with initTestCase() first although
// another test stands above it.
QTEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
