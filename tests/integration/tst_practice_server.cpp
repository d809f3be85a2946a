// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The practice server in-process on a loopback port: a whole practice over HTTP (captcha, login,
// exam, units, enciphered questions, completion), the expired-login code, refusals, and the odd
// sign-in answers that test control asks for. And the practice-server executable: its steering
// options, set alike on its command line and through test control.

#include "practice_server.h"
#include "practice_server_process.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>
#include <memory>
#include <openssl/evp.h>

using namespace Qt::StringLiterals;

namespace {

// What one HTTP exchange brought back. The defaults stand for no answer: not finished, status 0
// and an empty envelope.
struct Reply
{
    bool finished = false;
    int httpStatus = 0;
    QJsonObject envelope;

    // A missing or non-numeric code reads as -1, so an empty or malformed answer is never taken
    // for code 0, which means success.
    int code() const { return envelope.value(u"code"_s).toInt(-1); }
    QJsonObject data() const { return envelope.value(u"data"_s).toObject(); }
};

// bounded(256) gives 0 to 255, so each byte value can occur. The keys made from this differ from
// run to run, and no test can lean on a fixed key.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Independent of the server's own code: Base64(IV || AES-256-CBC-PKCS#7) → UTF-8 text.
QString decipher(const QByteArray &key, const QString &base64)
{
    const QByteArray data = QByteArray::fromBase64(base64.toLatin1());
    // The shortest valid input is 32 bytes: 16 of IV and one 16-byte block. PKCS#7 always adds
    // padding, so even an empty text fills a block.
    if (data.size() < 32)
        return {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // The context is owned by the pointer, so the early return on a failed step frees it as well.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // EVP_DecryptUpdate may write up to one block more than its input. The input is the data less
    // the 16 bytes of IV, so a buffer as long as the whole data just covers that.
    QByteArray plain(data.size(), '\0');
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int n = 0, last = 0;
    // The first 16 bytes serve as the IV and the rest as ciphertext. The key must hold 32 bytes,
    // because OpenSSL reads that many without being told a length. The final step checks the
    // padding, so a wrong key nearly always ends in the empty result.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), bytes)
            != 1
        || EVP_DecryptUpdate(ctx.get(), out, &n, bytes + 16, int(data.size()) - 16) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + n, &last) != 1)
        return {};
    // Cuts off the padding and the spare room. For a text of 5 bytes the data is 32 long, the
    // update step yields 0 bytes and the final step 5, so 5 of the 32 remain.
    plain.truncate(n + last);
    return QString::fromUtf8(plain);
}

// The member at a dotted path such as "data.user.email"; undefined when it is missing.
QJsonValue member(const QJsonObject &envelope, const QString &path)
{
    // Each step goes through toObject(), which is empty for anything but an object. With "data"
    // null, "data.token" therefore ends as undefined instead of failing, and undefined stays
    // distinct from a null that is present.
    QJsonValue value = envelope;
    for (const QString &key : path.split(u'.'))
        value = value.toObject().value(key);
    return value;
}

// The members in which two descriptions of the steering differ, "key: A != B" each.
QString differences(const QJsonObject &a, const QJsonObject &b)
{
    // A JSON document holds an array or an object at its top, so a single value is wrapped in an
    // array for printing: 250 becomes "[250]" and is then cut to "250".
    const auto text = [](const QJsonValue &value) {
        const QByteArray json = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1).chopped(1)); // without the array's brackets
    };
    // The keys of both sides are gathered, so a member that only one side has counts as a
    // difference too. Without removing duplicates, each shared member that differs would be listed
    // twice.
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    QStringList found;
    for (const QString &key : keys) {
        if (a.value(key) != b.value(key))
            found.append(key + u": "_s + text(a.value(key)) + u" != "_s + text(b.value(key)));
    }
    // Empty when the two agree. The tests compare this text with an empty string, so a failure
    // prints exactly the members that differ.
    return found.join(u"; "_s);
}

} // namespace

// Works with two servers that live for the whole run: one inside this process, whose steering the
// tests can also set directly, and one as the separate executable. As the tests share them, a test
// that steers the first puts it back afterwards, and those that steer the second begin by
// resetting it.
class TestPracticeServer : public QObject
{
    Q_OBJECT

    QByteArray m_k1 = randomBytes(32);
    // The half of the question key that the server hands out. The practice test compares the
    // endpoint's answer with it before combining it with the other half.
    QByteArray m_k2 = randomBytes(32);
    std::unique_ptr<PracticeServer> m_server;
    QNetworkAccessManager m_network;
    PracticeServerProcess m_steered; // started with no steering options, steered by test control

    // Sends one request and blocks until it is answered or 10 seconds have passed. It does not
    // judge the outcome: refusals and timeouts come back in the Reply for the test to check.
    // Without a token the X-Token header is still sent, but empty.
    Reply call(const QByteArray &method, const QString &path, const QUrlQuery &query = {},
               const QByteArray &body = {}, const QByteArray &token = "")
    {
        QUrl url = m_server->baseUrl();
        url.setPath(path);
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("X-Token", token);
        request.setRawHeader("Content-Type", "application/json");
        // The method goes out as given, so GET and POST share this one path, and a GET may carry a
        // body. The pointer deletes the reply on return, after its contents have been copied into
        // the result.
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        Reply result;
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The spy only sees signals emitted after it was made, so a reply that has already
        // finished is asked for first. wait() runs the event loop, without which the reply would
        // make no progress.
        result.finished = reply->isFinished() || finished.wait(10000);
        result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A body that is not a JSON object leaves the envelope empty, and code() then gives -1.
        result.envelope = QJsonDocument::fromJson(reply->readAll()).object();
        return result;
    }

    Reply post(const QString &path, const QJsonObject &body, const QByteArray &token = "")
    {
        return call("POST", path, {}, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
    }

    // Fetches a new captcha for each attempt and answers it with its id. The whole reply is
    // returned, so that tests can look at refused or odd answers as well.
    Reply logIn(const QString &password)
    {
        const Reply captcha = call("POST", u"/base/captcha"_s);
        return post(u"/base/teacher/login"_s,
                    { { u"password"_s, password },
                      { u"captcha"_s, u"7k3p"_s }, // letters compare case-insensitively
                      { u"captchaId"_s, captcha.data().value(u"captchaId"_s) } });
    }

    // Gives the token alone, for tests in which signing in is mere preparation. It is empty when
    // the sign-in is refused.
    QByteArray signIn(const QString &password)
    {
        return logIn(password).data().value(u"token"_s).toString().toUtf8();
    }

    // Finds the row by student id, not by position, so the checks do not depend on the order of
    // the list. Without such a row the result is an empty object.
    static QJsonObject studentRow(const Reply &pull, int studentId)
    {
        for (const QJsonValue &row : pull.data().value(u"students"_s).toArray()) {
            if (row[u"student_id"_s].toInt() == studentId)
                return row.toObject();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        PracticeServer::Options options;
        // The order matters: the first key is the client's half and the second the one the server
        // hands out.
        options.keys = { m_k1, m_k2 };
        options.logRequests = false;
        // The tests below post to the /__control paths to steer this server over HTTP.
        options.testControl = true;
        // A fixed answer lets the tests sign in without reading the picture.
        options.steering.captchaAnswer = u"7K3P"_s;
        m_server = std::make_unique<PracticeServer>(options);
        QVERIFY2(m_server->isReady(), qPrintable(m_server->errorString()));
        QVERIFY(m_server->listen() != 0);
        QVERIFY2(m_steered.start({ u"--test-control"_s, u"--quiet"_s }),
                 qPrintable(m_steered.errorString()));
    }

    // Each step feeds on the one before: the captcha id goes into the login, the login's token
    // into every later call that needs one, and the chosen unit's id into the questions and the
    // completion. The exam is pulled at both ends, to show that completing a unit moves the
    // counts.
    void wholePracticeOverHttp()
    {
        const Reply captcha = call("POST", u"/base/captcha"_s);
        QCOMPARE(captcha.code(), 0);
        const QString picPath = captcha.data().value(u"picPath"_s).toString();
        QVERIFY(picPath.startsWith(u"data:image/png;base64,"_s));
        // "data:image/png;base64," is 22 characters long, so mid(22) leaves just the Base64 text.
        // Decoding it proves that the picture is a real image and not only labelled as one.
        const QImage picture = QImage::fromData(QByteArray::fromBase64(picPath.mid(22).toLatin1()));
        QCOMPARE(picture.size(), QSize(120, 40));

        const Reply login = post(u"/base/teacher/login"_s,
                                 { { u"password"_s, u"kaoshi101"_s },
                                   { u"captcha"_s, u"7K3P"_s },
                                   { u"captchaId"_s, captcha.data().value(u"captchaId"_s) } });
        QCOMPARE(login.code(), 0);
        const QByteArray token = login.data().value(u"token"_s).toString().toUtf8();
        QVERIFY(!token.isEmpty());
        const QJsonObject user = login.data().value(u"user"_s).toObject();
        QCOMPARE(user.value(u"userName"_s).toString(), u"王慧敏"_s);
        QCOMPARE(user.value(u"examCode"_s).toString(), u"582913"_s);
        // The email holds digits, which the client parses as a whole number; an address in its
        // place makes the sign-in fail.
        QCOMPARE(user.value(u"email"_s).toString(), u"101"_s);
        QCOMPARE(call("GET", u"/jwt/valid_user"_s, {}, {}, token).code(), 0);

        const Reply pull = call("GET", u"/teacher/exam/pull"_s, {}, {}, token);
        QCOMPARE(pull.code(), 0);
        QCOMPARE(pull.data().value(u"id"_s).toInt(), 3001);
        QCOMPARE(pull.data().value(u"students"_s).toArray().size(), 8);
        QCOMPARE(studentRow(pull, 1001).value(u"practiced_count"_s).toInt(), 0);
        // 0 practised and 4 not practised add up to the four units listed below. After one
        // completion the same student must show 1 and 3.
        QCOMPARE(studentRow(pull, 1001).value(u"not_practiced_count"_s).toInt(), 4);

        const QUrlQuery who { { u"student_id"_s, u"1001"_s }, { u"exam_id"_s, u"3001"_s } };
        const Reply units = call("GET", u"/teacher/exam/units"_s, who, {}, token);
        QCOMPARE(units.code(), 0);
        const QJsonArray lists = units.data().value(u"lists"_s).toArray();
        QCOMPARE(lists.size(), 4);
        // The second unit is taken, not the first, so a server that ignored the unit asked for
        // would have a chance to show it.
        const int unitId = lists.at(1)[u"id"_s].toInt();
        QVERIFY(!lists.at(1)[u"name"_s].toString().isEmpty());

        // Copies the student and exam and adds the unit, so both requests surely ask about the
        // same practice.
        QUrlQuery which = who;
        which.addQueryItem(u"unit_id"_s, QString::number(unitId));
        const Reply questions = call("GET", u"/teacher/exam/questions"_s, which, {}, token);
        QCOMPARE(questions.code(), 0);
        QCOMPARE(questions.data()[u"student"_s][u"name"_s].toString(), u"张伟"_s);
        const QJsonArray list = questions.data().value(u"questions"_s).toArray();
        QVERIFY(list.size() >= 6);

        // The client's key is K1 XOR K2, with K2 handed out by the question-key endpoint.
        const Reply encr = call("GET", u"/admin/config/config/encr"_s);
        const QByteArray k2
            = QByteArray::fromBase64(encr.data().value(u"server_key"_s).toString().toLatin1());
        QCOMPARE(k2, m_k2);
        // Byte i of the key is byte i of one half XOR the same byte of the other: 0x5A and 0x0F
        // give 0x55. The operands are widened to int, hence the cast back to char.
        QByteArray key(32, '\0');
        for (int i = 0; i < 32; ++i)
            key[i] = char(m_k1.at(i) ^ k2.at(i));
        const QJsonObject first = list.at(0).toObject();
        // decipher() returns an empty string when it fails, so an empty plain title would match a
        // failure. This check rules that out for the comparison that follows.
        QVERIFY(!first.value(u"topic_title"_s).toString().isEmpty());
        QCOMPARE(decipher(key, first.value(u"topic_title_encr"_s).toString()),
                 first.value(u"topic_title"_s).toString());
        QCOMPARE(decipher(key, first.value(u"topic_answer_encr"_s).toString()),
                 first.value(u"topic_answer"_s).toString());

        // The body names only the unit. The pull that follows shows that the completion is counted
        // for student 1001, whose questions were fetched, and not for student 1002.
        QCOMPARE(post(u"/teacher/unit/complete"_s, { { u"unit_id"_s, unitId } }, token).code(), 0);
        const Reply after = call("GET", u"/teacher/exam/pull"_s, {}, {}, token);
        QCOMPARE(studentRow(after, 1001).value(u"practiced_count"_s).toInt(), 1);
        QCOMPARE(studentRow(after, 1001).value(u"not_practiced_count"_s).toInt(), 3);
        QCOMPARE(studentRow(after, 1002).value(u"practiced_count"_s).toInt(), 0);
    }

    // Steers a unit to answer more questions than it has and checks that its own are repeated in
    // order to fill the number.
    void aUnitAnswersAsManyQuestionsAsSteered()
    {
        const QByteArray token = signIn(u"kaoshi101"_s);
        const QUrlQuery which { { u"student_id"_s, u"1001"_s },
                                { u"exam_id"_s, u"3001"_s },
                                { u"unit_id"_s, u"11"_s } };
        // Fetched while the setting is still 0, which leaves the unit with its own questions.
        const QJsonArray own = call("GET", u"/teacher/exam/questions"_s, which, {}, token)
                                   .data()
                                   .value(u"questions"_s)
                                   .toArray();
        QVERIFY(!own.isEmpty());
        // Twice the number plus one asks for two full rounds and the start of a third. With 6
        // questions of its own the unit answers 13, and the last, at index 12, is the first
        // question again, since 12 % 6 is 0.
        m_server->steering().unitQuestions = int(own.size()) * 2 + 1;
        const QJsonArray many = call("GET", u"/teacher/exam/questions"_s, which, {}, token)
                                    .data()
                                    .value(u"questions"_s)
                                    .toArray();
        // Put back before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the setting would stay on for later tests.
        m_server->steering().unitQuestions = 0;
        QCOMPARE(many.size(), own.size() * 2 + 1);
        for (qsizetype i = 0; i < many.size(); ++i)
            QCOMPARE(many.at(i)[u"topic_title"_s], own.at(i % own.size())[u"topic_title"_s]);
    }

    // An empty token is sent as it stands, while a null one tells the test to sign in first. That
    // is why the first row uses QByteArray("") and the last QByteArray().
    void signInIsNeeded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<bool>("expireTokens");
        QTest::newRow("no token") << QByteArray("GET") << u"/jwt/valid_user"_s << QByteArray("")
                                  << false;
        QTest::newRow("unknown token")
            << QByteArray("GET") << u"/teacher/exam/pull"_s << QByteArray("not-a-token") << false;
        QTest::newRow("expired token")
            << QByteArray("POST") << u"/teacher/unit/complete"_s << QByteArray() << true;
    }

    void signInIsNeeded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, token);
        QFETCH(bool, expireTokens);
        // isNull() and not isEmpty(): the "no token" row is empty but not null, and signing in for
        // it would defeat the case. The sign-in also has to come before tokens are made to expire,
        // so that the token is a genuine one that has since expired.
        if (token.isNull())
            token = signIn(u"kaoshi102"_s);
        m_server->steering().expireTokens = expireTokens;
        // The body holds a well-formed unit id, so the completion row is refused for its token and
        // not for its parameters. The GET rows carry it too.
        const Reply reply = call(method, path, {}, "{\"unit_id\":13}", token);
        // Switched off before anything is compared, so a failed check cannot leave every later
        // sign-in expired.
        m_server->steering().expireTokens = false;
        QCOMPARE(reply.httpStatus, 200);
        // A refusal still travels with HTTP status 200; the code in the envelope tells it apart.
        // Code 10 means signing in again, where 7 is an ordinary refusal.
        QCOMPARE(reply.code(), 10);
        QVERIFY(!reply.envelope.value(u"msg"_s).toString().isEmpty());
    }

    void badRequestsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("msg");
        QTest::newRow("login body not JSON")
            << u"/base/teacher/login"_s << QByteArray("password=kaoshi101")
            << u"请求体必须是JSON对象"_s;
        // The captcha id is made up, yet the message is about the password, so missing parameters
        // are reported before the captcha is looked at.
        QTest::newRow("login password missing")
            << u"/base/teacher/login"_s << QByteArray(R"({"captcha":"7K3P","captchaId":"x"})")
            << u"缺少参数：password"_s;
        // The text "12" is not converted to a number, even though it reads as one.
        QTest::newRow("unit id as text")
            << u"/teacher/unit/complete"_s << QByteArray(R"({"unit_id":"12"})")
            << u"参数格式错误：unit_id 必须是整数"_s;
        QTest::newRow("unknown answer shape")
            << u"/__control/faults"_s << QByteArray(R"({"login_shape":"no_user"})")
            << u"设置项类型错误：login_shape"_s;
        QTest::newRow("paths never answered as a text")
            << u"/__control/faults"_s << QByteArray(R"({"hang_paths":"/jwt/valid_user"})")
            << u"设置项类型错误：hang_paths"_s;
        // "AA==" is valid Base64 and "x" a valid text, so having both is the only reason left to
        // refuse the frame.
        QTest::newRow("a frame both text and binary")
            << u"/__control/teacher_frame"_s << QByteArray(R"({"text":"x","binary":"AA=="})")
            << u"需要 text 或 binary 之一"_s;
        QTest::newRow("a frame with an unknown member")
            << u"/__control/teacher_frame"_s << QByteArray(R"({"text":"x","bytes":3})")
            << u"未知的设置项：bytes"_s;
        QTest::newRow("a binary frame not in Base64")
            << u"/__control/teacher_frame"_s << QByteArray(R"({"binary":"*"})")
            << u"设置项类型错误：binary"_s;
        QTest::newRow("a frame repeated no times")
            << u"/__control/teacher_frame"_s << QByteArray(R"({"text":"x","repeat":0})")
            << u"设置项类型错误：repeat"_s;
        // 64 MiB is 67108864 bytes. The one-byte text repeated 67108865 times is a single byte
        // over it, so the limit applies to the repeated length and not to the text given.
        QTest::newRow("a frame over 64 MiB")
            << u"/__control/teacher_frame"_s << QByteArray(R"({"text":"x","repeat":67108865})")
            << u"帧过大"_s;
    }

    void badRequestsAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, msg);
        // A valid token goes with every row. Without it the completion row would be answered with
        // code 10 before its body was judged.
        const Reply reply = call("POST", path, {}, body, signIn(u"kaoshi101"_s));
        QVERIFY(reply.finished);
        QCOMPARE(reply.httpStatus, 200);
        QCOMPARE(reply.code(), 7);
        QCOMPARE(reply.envelope.value(u"msg"_s).toString(), msg);
    }

    // Each row names a setting, the shape to give it, the endpoint it affects, and the member of
    // the answer, as a dotted path, where the oddity must appear.
    void oddSignInAnswersOnTheWire_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("expected");
        const QString captcha = u"/base/captcha"_s;
        const QString login = u"/base/teacher/login"_s;
        // Typed as a QJsonValue to match the column, since QTest checks the type of each value
        // streamed into a row. It stands for a member that is present and null.
        const QJsonValue null = QJsonValue::Null;
        QTest::newRow("captcha id empty") << u"captcha_shape"_s << u"empty_id"_s << captcha << 0
                                          << u"data.captchaId"_s << QJsonValue(u""_s);
        QTest::newRow("captcha id null")
            << u"captcha_shape"_s << u"null_id"_s << captcha << 0 << u"data.captchaId"_s << null;
        QTest::newRow("captcha data null")
            << u"captcha_shape"_s << u"null_data"_s << captcha << 0 << u"data"_s << null;
        // The only shape here that changes the code; the others keep code 0 and are odd in their
        // data alone.
        QTest::newRow("captcha refused")
            << u"captcha_shape"_s << u"refused"_s << captcha << 7 << u"data"_s << null;
        QTest::newRow("login token empty") << u"login_shape"_s << u"empty_token"_s << login << 0
                                           << u"data.token"_s << QJsonValue(u""_s);
        QTest::newRow("login email not an integer")
            << u"login_shape"_s << u"email_not_integer"_s << login << 0 << u"data.user.email"_s
            << QJsonValue(u"teacher@example.com"_s);
    }

    void oddSignInAnswersOnTheWire()
    {
        QFETCH(QString, setting);
        QFETCH(QString, shape);
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QString, member);
        QFETCH(QJsonValue, expected);
        // Test control answers with the steering now in force, so reading the setting back proves
        // that the shape was taken.
        QCOMPARE(
            post(u"/__control/faults"_s, { { setting, shape } }).data().value(setting).toString(),
            shape);

        // The login rows go through logIn(), which fetches a captcha first. That works because
        // login_shape leaves the captcha's own answer alone.
        const Reply reply = path == u"/base/captcha"_s ? call("POST", path) : logIn(u"kaoshi101"_s);
        QCOMPARE(reply.code(), code);
        // The leading :: reaches the helper function, which the local string of the same name
        // hides. An undefined value is not equal to null, so a member left out altogether fails
        // the null rows.
        QCOMPARE(::member(reply.envelope, member), expected);

        // Returns the shared server to its normal answers for the next row.
        const Reply reset = post(u"/__control/reset"_s, {});
        QCOMPARE(reset.data().value(setting).toString(), u"normal"_s);
    }

    // Each case states one setting twice, as command line arguments and as the body for test
    // control, and both must lead to the same steering. A new option needs a case here, or the row
    // with every option fails.
    void anOptionSteersAlikeFromTheCommandLineAndTestControl_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<bool>("everyOption");
        struct Case
        {
            const char *name;
            QStringList arguments;
            QJsonObject faults;
        };
        // Each value has to differ from the setting's default, which the test checks, because a
        // default would hide an option that is ignored.
        const Case cases[] = {
            { "delay", { u"--delay-ms"_s, u"250"_s }, { { u"delay_ms"_s, 250 } } },
            { "failed paths",
              { u"--fail-path"_s, u"/base/captcha"_s, u"--fail-path"_s, u"/jwt/valid_user"_s },
              { { u"fail_paths"_s, QJsonArray { u"/base/captcha"_s, u"/jwt/valid_user"_s } } } },
            { "malformed paths",
              { u"--malformed-path"_s, u"/teacher/exam/pull"_s },
              { { u"malformed_paths"_s, QJsonArray { u"/teacher/exam/pull"_s } } } },
            { "malformed body",
              { u"--malformed-body"_s, u"<html>网关错误</html>"_s },
              { { u"malformed_body"_s, u"<html>网关错误</html>"_s } } },
            { "paths never answered",
              { u"--hang-path"_s, u"/admin/config/version"_s },
              { { u"hang_paths"_s, QJsonArray { u"/admin/config/version"_s } } } },
            { "tokens expired", { u"--expire-tokens"_s }, { { u"expire_tokens"_s, true } } },
            { "login code expired",
              { u"--expired-exam-code"_s },
              { { u"exam_code_expired"_s, true } } },
            { "teachers dropped",
              { u"--drop-teacher-after-ms"_s, u"300"_s },
              { { u"drop_teacher_after_ms"_s, 300 } } },
            { "captcha shape",
              { u"--captcha-shape"_s, u"null_id"_s },
              { { u"captcha_shape"_s, u"null_id"_s } } },
            { "login shape",
              { u"--login-shape"_s, u"email_not_integer"_s },
              { { u"login_shape"_s, u"email_not_integer"_s } } },
            { "question shape",
              { u"--question-shape"_s, u"short_cipher"_s },
              { { u"question_shape"_s, u"short_cipher"_s } } },
            { "exam shape",
              { u"--exam-shape"_s, u"no_students"_s },
              { { u"exam_shape"_s, u"no_students"_s } } },
            { "unit questions",
              { u"--unit-questions"_s, u"500"_s },
              { { u"unit_questions"_s, 500 } } },
            { "captcha answer",
              { u"--captcha-answer"_s, u"7K3P"_s },
              { { u"captcha_answer"_s, u"7K3P"_s } } },
            { "version", { u"--app-version"_s, u"9.1.0"_s }, { { u"app_version"_s, u"9.1.0"_s } } },
            { "download address",
              { u"--download-url"_s, u"https://example.org/corvasse.dmg"_s },
              { { u"app_url_mac"_s, u"https://example.org/corvasse.dmg"_s } } },
        };
        // Gathers the cases as they are added. Each sets a member of its own, so none overwrites
        // another, and the last row shows that the options also work side by side.
        QStringList everyArgument;
        QJsonObject everyFault;
        for (const Case &row : cases) {
            QTest::newRow(row.name) << row.arguments << row.faults << false;
            everyArgument += row.arguments;
            for (auto it = row.faults.constBegin(); it != row.faults.constEnd(); ++it)
                everyFault.insert(it.key(), it.value());
        }
        QTest::newRow("every option at once") << everyArgument << everyFault << true;
    }

    // The steering in force is described by every answer of test control: one server is
    // started with the options, the other steered with the body.
    void anOptionSteersAlikeFromTheCommandLineAndTestControl()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QJsonObject, faults);
        QFETCH(bool, everyOption);
        // This server was started without steering options, so a reset gives the defaults. The
        // answer also lists every setting there is, which the checks below build on.
        const QJsonObject defaults = m_steered.control(u"reset"_s).value(u"data"_s).toObject();
        // QJsonObject keeps its keys sorted, so the two lists compare equal whatever order the
        // cases were added in. A setting that no case covers shows up as a key missing on the
        // left.
        if (everyOption)
            QCOMPARE(faults.keys(), defaults.keys()); // no option is left out of the cases
        const QJsonObject steered = m_steered.control(u"faults"_s, faults);
        QCOMPARE(steered.value(u"code"_s).toInt(-1), 0);
        const QJsonObject byControl = steered.value(u"data"_s).toObject();
        // Goes through all settings and not just the steered ones, so a setting that changes
        // another by mistake is caught.
        for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
            if (faults.contains(it.key())) {
                // Guards the case itself: with a value equal to the default, the next check would
                // pass even if the server ignored the setting.
                QVERIFY2(faults.value(it.key()) != it.value(), qPrintable(it.key()));
                QCOMPARE(byControl.value(it.key()), faults.value(it.key()));
            } else {
                QCOMPARE(byControl.value(it.key()), it.value());
            }
        }

        // A process for each row, because the options are read at start. Test control is switched
        // on for it as well, as the only way here to ask which steering it holds.
        PracticeServerProcess started;
        QVERIFY2(started.start(QStringList { u"--test-control"_s, u"--quiet"_s } + arguments),
                 qPrintable(started.errorString()));
        // An empty body changes nothing.
        const QJsonObject byCommandLine = started.control(u"faults"_s).value(u"data"_s).toObject();
        QCOMPARE(differences(byCommandLine, byControl), QString());
        // And the command line's steering is what test control returns to.
        const QJsonObject afterReset = started.control(u"reset"_s).value(u"data"_s).toObject();
        QCOMPARE(differences(afterReset, byControl), QString());
    }

    // Each row gives the same bad value in both forms, with the message each must draw: the
    // executable names the option and its range or choices, and test control names the member.
    void aValueAnOptionDoesNotTakeIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("delay below zero")
            << QStringList { u"--delay-ms"_s, u"-5"_s } << QJsonObject { { u"delay_ms"_s, -5 } }
            << u"--delay-ms must be a whole number from 0 to 600000"_s
            << u"设置项类型错误：delay_ms"_s;
        QTest::newRow("drop after no number")
            << QStringList { u"--drop-teacher-after-ms"_s, u"soon"_s }
            << QJsonObject { { u"drop_teacher_after_ms"_s, u"soon"_s } }
            << u"--drop-teacher-after-ms must be a whole number from 0 to 86400000"_s
            << u"设置项类型错误：drop_teacher_after_ms"_s;
        // 5001 is one more than the most allowed, so the row tests the edge of the range.
        QTest::newRow("more unit questions than the most")
            << QStringList { u"--unit-questions"_s, u"5001"_s }
            << QJsonObject { { u"unit_questions"_s, 5001 } }
            << u"--unit-questions must be a whole number from 0 to 5000"_s
            << u"设置项类型错误：unit_questions"_s;
        QTest::newRow("no such captcha shape")
            << QStringList { u"--captcha-shape"_s, u"empty"_s }
            << QJsonObject { { u"captcha_shape"_s, u"empty"_s } }
            << u"--captcha-shape must be one of normal, empty_id, null_id, null_data, refused"_s
            << u"设置项类型错误：captcha_shape"_s;
        // One refused member refuses the others with it.
        QTest::newRow("no such exam shape, with a delay")
            << QStringList { u"--delay-ms"_s, u"300"_s, u"--exam-shape"_s, u"missing"_s }
            << QJsonObject { { u"delay_ms"_s, 300 }, { u"exam_shape"_s, u"missing"_s } }
            << u"--exam-shape must be one of normal, none, empty, no_students"_s
            << u"设置项类型错误：exam_shape"_s;
        // "--delay" is the beginning of "--delay-ms" and must still be refused, not taken as short
        // for it.
        QTest::newRow("no such option")
            << QStringList { u"--delay"_s, u"5"_s } << QJsonObject { { u"delay"_s, 5 } }
            << u"Unknown option 'delay'"_s << u"未知的设置项：delay"_s;
    }

    void aValueAnOptionDoesNotTakeIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QJsonObject, faults);
        QFETCH(QString, startError);
        QFETCH(QString, refusal);
        PracticeServerProcess refused;
        // A bad option has to keep the server from starting at all. The message is looked for
        // inside the error text, which may hold more than that.
        QVERIFY(!refused.start(arguments));
        QVERIFY2(refused.errorString().contains(startError), qPrintable(refused.errorString()));

        // The reset gives a known state to compare with, whatever the row before left behind.
        const QJsonObject before = m_steered.control(u"reset"_s).value(u"data"_s).toObject();
        const QJsonObject answer = m_steered.control(u"faults"_s, faults);
        QCOMPARE(answer.value(u"code"_s).toInt(-1), 7);
        QCOMPARE(answer.value(u"msg"_s).toString(), refusal);
        // An empty body changes nothing, so this merely reads the steering in force.
        const QJsonObject after = m_steered.control(u"faults"_s).value(u"data"_s).toObject();
        // This catches a body that is applied in part. In the row with the exam shape, delay_ms
        // 300 would be valid by itself, but it must not stay in force once its neighbour is
        // refused.
        QCOMPARE(differences(after, before), QString());
    }
};

// Written out instead of using a QTEST macro, because the platform plugin must be chosen before
// the application object is made.
int main(int argc, char *argv[])
{
    // Only a default, so that the tests run without a display; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the server draws its captchas with QPainter
    // Made after the application and so destroyed before it, since its network manager and servers
    // need the application while they live.
    TestPracticeServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_practice_server.moc"
