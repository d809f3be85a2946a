// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The practice server's dialogue channel, reached at the address its configuration offers, and the
// student simulator: pairing and its status reports, the heartbeat's answer, frames relayed byte
// for byte both ways, refused codes, a teacher replacing another, garbage and lost connections
// that leave the pair standing, the injected drop of the teacher's channel, TLS, and the
// simulator's confirmation, unit choice, countdown reports and frame log. The test plays the
// teacher (and, where it needs any frame, the student) with plain WebSockets.

#include "practice_server_process.h"
#include "student_sim_process.h"
#include "test_certificates.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>
#include <memory>

namespace {

// Valid for class 101 alone; the refusal test sends 736204 with class_id=101 and expects it to be
// turned away like an unknown code.
const QString code101 = QStringLiteral("582913"); // the student login code of class 101
const QString code102 = QStringLiteral("736204"); // of class 102
// Sent through ask(), which takes the next frame as the answer, so a test that sends it must have
// no other frame on its way to the teacher.
const QByteArray heartbeat = R"({"type":"status","user_type":"teacher"})";
// Units 12 and 13 are the ones the simulator test expects in the decision line and in the
// select_done answers, so a change here must be made there too.
const QByteArray selectStart
    = R"({"type":"select_start","code":"582913","user_type":"teacher","status":3,"units":[{"id":12,"name":"综合分析"},{"id":13,"name":"应急应变"}]})";

// The status frame the server is expected to send, as exact bytes: status(3) is
// {"type":"status","status":3}. In these tests a teacher alone is told 1, a student alone 2, and
// both are told 3 once paired. Frames are compared as bytes, so key order and spacing matter.
QByteArray status(int pairing)
{
    return R"({"type":"status","status":)" + QByteArray::number(pairing) + '}';
}

// The text goes in without JSON escaping, so it must hold no quotation mark, backslash or control
// character; otherwise the expected frame would not be valid JSON.
QByteArray error(const QString &message)
{
    return R"({"type":"error","message":")" + message.toUtf8() + R"("})";
}

QByteArray timerAction(const char *action)
{
    return R"({"type":"timer","user_type":"teacher","status":3,"message":")" + QByteArray(action)
        + R"("})";
}

// The seconds left on the countdown: timerReport(899) is {"type":"timer","timer":899}, one second
// into the 15 minutes (900 s).
QByteArray timerReport(int seconds)
{
    return R"({"type":"timer","timer":)" + QByteArray::number(seconds) + '}';
}

// One end of the channel, played by the test.
class Peer
{
public:
    // Starts connecting at once and returns before the connection stands, so a test waits for a
    // first frame or for pair() before it sends. The handlers capture this, so a Peer has to stay
    // where it was built; tests that need to end or replace one early hold it in a unique_ptr.
    explicit Peer(const QUrl &url, const QSslConfiguration &tls = {})
    {
        if (!tls.isNull())
            socket.setSslConfiguration(tls);
        // Connected before open(), so that the status the server sends on joining is recorded too.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString &text) { frames.append(text.toUtf8()); });
        // The TLS test relies on this signal also for a connection whose handshake fails and which
        // therefore never opened.
        QObject::connect(&socket, &QWebSocket::disconnected, &socket, [this] { closed = true; });
        socket.open(url);
    }

    void send(const QByteArray &frame) { socket.sendTextMessage(QString::fromUtf8(frame)); }
    // The count is the total since the peer was built, not the number still to come. A teacher who
    // has already got status(1) and status(3) needs waitForFrames(3) to wait for one more. Events
    // are processed meanwhile, and false comes back after 10 seconds.
    bool waitForFrames(qsizetype count)
    {
        return QTest::qWaitFor([&] { return frames.size() >= count; }, 10000);
    }
    bool waitUntilClosed()
    {
        return QTest::qWaitFor([&] { return closed; }, 10000);
    }
    // Sends `frame` and waits for the answer (the next frame).
    QByteArray ask(const QByteArray &frame)
    {
        // Taken before sending, so the answer is found by its position even if more frames follow
        // it. A relayed frame that arrives first would be taken for the answer. On a time-out the
        // result is empty, which equals no expected frame, so the caller's comparison fails.
        const qsizetype before = frames.size();
        send(frame);
        return waitForFrames(before + 1) ? frames.at(before) : QByteArray();
    }
    QByteArrayList framesOfType(const QByteArray &type) const
    {
        // The parsed JSON serves to read the type; the frames returned keep their original bytes
        // and order, so they can be compared with expected frames directly.
        QByteArrayList found;
        for (const QByteArray &frame : frames) {
            if (QJsonDocument::fromJson(frame).object().value(QStringLiteral("type")).toString()
                == QString::fromUtf8(type))
                found.append(frame);
        }
        return found;
    }

    QWebSocket socket;
    QByteArrayList frames;
    bool closed = false;
};

// Waits until the teacher and the student have been told they are paired.
bool pair(const Peer &teacher, const Peer &student)
{
    // Looks at the last frame on each side, not at the whole history. To detect a new pairing, at
    // least one side's last frame must be something other than status(3) beforehand, such as the
    // status(2) a student gets when its teacher has gone.
    return QTest::qWaitFor(
        [&] {
            return !teacher.frames.isEmpty() && teacher.frames.last() == status(3)
                && !student.frames.isEmpty() && student.frames.last() == status(3);
        },
        10000);
}

// A teacher and a student of one pair, the sender and the receiver of a frame.
struct Ends
{
    // Both sockets connect at the same time, so either side may join first. The teacher may then
    // hold status(1) and status(3), or status(3) alone. Tests using Ends therefore call pair()
    // first and count frames from what is there afterwards.
    Ends(const QUrl &teacherChannel, const QUrl &studentChannel)
        : teacher(teacherChannel), student(studentChannel)
    { }
    Peer &from(bool fromTeacher) { return fromTeacher ? teacher : student; }
    Peer &to(bool fromTeacher) { return fromTeacher ? student : teacher; }

    Peer teacher;
    Peer student;
};

// The configuration answer's ws_url and ws_port, joined as the teacher's client joins them.
QString advertisedChannel(const QUrl &server, const QSslConfiguration &tls = {})
{
    // Declared before the reply so that it is destroyed after it: a manager deletes the replies it
    // still owns, and the unique_ptr would then delete this one a second time.
    QNetworkAccessManager network;
    QUrl url = server;
    url.setPath(QStringLiteral("/admin/config/config/proto"));
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    if (!tls.isNull())
        request.setSslConfiguration(tls);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // A time-out gives an empty string. An answer without the two fields gives ":", since both
    // read as empty text; neither equals the server's dialogue address, so the caller's comparison
    // fails.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        return {};
    const QJsonObject data = QJsonDocument::fromJson(reply->readAll())
                                 .object()
                                 .value(QStringLiteral("data"))
                                 .toObject();
    // Both fields must be JSON strings: toString() turns a numeric port into empty text, so this
    // also holds the server to sending ws_port as text.
    return data.value(QStringLiteral("ws_url")).toString() + u':'
        + data.value(QStringLiteral("ws_port")).toString();
}

} // namespace

// One server process, started in initTestCase(), serves all the tests but the TLS one, which
// starts its own. Because it is shared, init() resets its settings before each test or data row
// and cleanup() waits for the pairs to empty afterwards. Most tests open the peers, wait until
// they are paired, then check the frames and the server's log lines.
class TestDialogueServer : public QObject
{
    Q_OBJECT

    PracticeServerProcess m_server;
    QString m_channel; // "ws://127.0.0.1:PORT", as the configuration offers it

    // The code and the class id must belong together, so a test for class 102 has to pass both.
    // The values go into the query unescaped, which suits the plain digits used here.
    QUrl channel(const QString &type, const QString &code = code101,
                 const QString &classId = QStringLiteral("101")) const
    {
        return QUrl(m_channel + QStringLiteral("/ws/dialogue?type=") + type
                    + QStringLiteral("&code=") + code + QStringLiteral("&class_id=") + classId);
    }

    // Members of pairs the server holds, counted from its log.
    int membersInLog()
    {
        // A join adds one and a departure or replacement takes one away. When a second teacher
        // replaces the first, two joins and one replacement leave 1, the teacher now in place.
        // Other lines, such as refusals and relayed frames, do not count.
        int members = 0;
        for (const QString &line : m_server.requestLog()) {
            if (line.contains(QStringLiteral(" joined -> ")))
                ++members;
            else if (line.contains(QStringLiteral(" left -> "))
                     || line.contains(QStringLiteral(" replaced -> ")))
                --members;
        }
        return members;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests steer this server through control(). The TLS test starts its server without
        // the option and never steers it.
        QVERIFY2(m_server.start({ QStringLiteral("--test-control") }),
                 qPrintable(m_server.errorString()));
        // Has to follow the start and come before any test, since channel() and the refusal test
        // build their addresses from it. A failed check in this function keeps the tests from
        // running at all.
        m_channel = advertisedChannel(m_server.baseUrl());
        // The configuration offers where the channel listens: its own port.
        QCOMPARE(QUrl(m_channel), m_server.dialogueUrl());
        QVERIFY(m_server.dialogueUrl().port() != m_server.baseUrl().port());
    }

    // Runs before each data row as well, so the expired-code fault or the teacher drop set by one
    // row or test does not reach the next.
    void init() { m_server.control(QStringLiteral("reset")); }

    // Each test's sockets and simulators are gone by its end: wait until the server has seen
    // every one of them leave, so that the next test starts with no pair.
    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(membersInLog(), 0, 10000); }

    void pairingIsReportedToBothSidesAndTheHeartbeatIsAnswered()
    {
        Peer teacher(channel(QStringLiteral("teacher")));
        QVERIFY(teacher.waitForFrames(1));
        QCOMPARE(teacher.frames, QByteArrayList { status(1) });
        QCOMPARE(teacher.ask(heartbeat), status(1));

        // Held by pointer so that the test can destroy the student halfway and so close its
        // connection.
        auto student = std::make_unique<Peer>(channel(QStringLiteral("student")));
        QVERIFY(pair(teacher, *student));
        QCOMPARE(teacher.ask(heartbeat), status(3));

        // The teacher goes: the student waits for it, and a teacher coming back pairs again.
        teacher.socket.close();
        // The student joined second, so its first frame was already status(3); the second is the
        // news that the teacher left.
        QVERIFY(student->waitForFrames(2));
        QCOMPARE(student->frames, (QByteArrayList { status(3), status(2) }));
        QCOMPARE(student->ask(R"({"type":"status"})"), status(2));
        Peer back(channel(QStringLiteral("teacher")));
        // The student's last frame is status(2) at this point, so pair() cannot succeed on the
        // earlier pairing.
        QVERIFY(pair(back, *student));

        // The student goes: the teacher is alone again.
        student.reset();
        // The returning teacher found the student waiting and was told 3 first, so the student's
        // leaving is its second frame.
        QVERIFY(back.waitForFrames(2));
        QCOMPARE(back.frames, (QByteArrayList { status(3), status(1) }));
        QCOMPARE(back.ask(heartbeat), status(1));
        QTRY_COMPARE(m_server.requests(QStringLiteral("WS"), QStringLiteral("student@101 left")),
                     1);
        // Two joins: the first teacher and the one that came back.
        QCOMPARE(m_server.requests(QStringLiteral("WS"), QStringLiteral("teacher@101 joined")), 2);
    }

    // The rows hold details that parsing and writing the JSON again would change: escapes, spaces,
    // key order and number notation. A server that rebuilt frames instead of passing them on would
    // fail here.
    void framesAreRelayedByteForByte_data()
    {
        QTest::addColumn<bool>("fromTeacher");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("type");

        QTest::newRow("units offered") << true << selectStart << QStringLiteral("select_start");
        QTest::newRow("questions with escapes")
            << true
            << QByteArray("{\"type\":\"question\",\"code\":\"582913\",\"user_type\":\"teacher\","
                          "\"status\":3,"
                          "\"questions\":[{\"title\":\"谈谈\\\"放管服\\\"改革\",\"answer\":"
                          "\"第一，\\n第二\\t\\u674e \\\\ \\/ 😀\"}]}")
            << QStringLiteral("question");
        QTest::newRow("current question")
            << true
            << QByteArray(
                   R"({"type":"animate","code":"582913","user_type":"teacher","status":3,"message":"3"})")
            << QStringLiteral("animate");
        QTest::newRow("countdown action, not compact")
            << true
            << QByteArray(R"({ "type" : "timer", "user_type":"teacher", "message":"start" })")
            << QStringLiteral("timer");
        QTest::newRow("confirmation")
            << false << QByteArray(R"({"type":"confirm","student":"王小明"})")
            << QStringLiteral("confirm");
        QTest::newRow("unit chosen")
            << false << QByteArray(R"({"type":"select_done","message":"12"})")
            << QStringLiteral("select_done");
        // 8.99e2 equals 899, and Qt's own JSON objects would put the keys in alphabetical order.
        // The unknown key with a null value must not stop the frame either.
        QTest::newRow("timer report, keys in another order")
            << false << QByteArray(R"({"timer":8.99e2,"type":"timer","extra":null})")
            << QStringLiteral("timer");
    }
    void framesAreRelayedByteForByte()
    {
        QFETCH(bool, fromTeacher);
        QFETCH(QByteArray, frame);
        QFETCH(QString, type);
        Ends ends(channel(QStringLiteral("teacher")), channel(QStringLiteral("student")));
        QVERIFY(pair(ends.teacher, ends.student));
        Peer &sender = ends.from(fromTeacher);
        Peer &receiver = ends.to(fromTeacher);
        // Counted after pairing, because who joined first decides how many status frames the
        // receiver already holds.
        const qsizetype received = receiver.frames.size();

        sender.send(frame);
        QVERIFY(receiver.waitForFrames(received + 1));
        QCOMPARE(receiver.frames.last(), frame);
        // The sender got nothing back for it: the next answer it gets is its status.
        QCOMPARE(sender.ask(R"({"type":"status"})"), status(3));
        const QString sent = (fromTeacher ? QStringLiteral("teacher") : QStringLiteral("student"))
            + QStringLiteral("@101 sent ") + type;
        // The log names the sender, its class and the frame's type, for example "teacher@101 sent
        // select_start", once for the one frame sent.
        QCOMPARE(m_server.requests(QStringLiteral("WS"), sent), 1);
    }

    void codesThatAreNotTheClassesOwnAreRefused_data()
    {
        QTest::addColumn<QString>("pathAndQuery");
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<QString>("message");

        // Five rows share this text: a wrong code, a code of another class, a missing or
        // unreadable class id and an expired code all get the same answer.
        const QString expired = QStringLiteral("登录码已过期，请重新登录");
        QTest::newRow("unknown code")
            << QStringLiteral("/ws/dialogue?type=teacher&code=000000&class_id=101") << QJsonObject()
            << expired;
        // 736204 is a valid code, but of class 102, so this row shows that the code is checked
        // against the class named in the address.
        QTest::newRow("another class's code")
            << QStringLiteral("/ws/dialogue?type=student&code=736204&class_id=101") << QJsonObject()
            << expired;
        QTest::newRow("no class id")
            << QStringLiteral("/ws/dialogue?type=teacher&code=582913") << QJsonObject() << expired;
        QTest::newRow("class id not a number")
            << QStringLiteral("/ws/dialogue?type=teacher&code=582913&class_id=abc") << QJsonObject()
            << expired;
        // Code and class are right here; the injected fault alone makes the server refuse them.
        QTest::newRow("expired code")
            << QStringLiteral("/ws/dialogue?type=student&code=582913&class_id=101")
            << QJsonObject { { QStringLiteral("exam_code_expired"), true } } << expired;
        // The code and class id are valid, so the refusal can come only from the user type.
        QTest::newRow("unknown user type")
            << QStringLiteral("/ws/dialogue?type=admin&code=582913&class_id=101") << QJsonObject()
            << QStringLiteral("未知的用户类型");
        QTest::newRow("another path")
            << QStringLiteral("/ws/other?type=teacher&code=582913&class_id=101") << QJsonObject()
            << QStringLiteral("接口不存在");
    }
    void codesThatAreNotTheClassesOwnAreRefused()
    {
        QFETCH(QString, pathAndQuery);
        QFETCH(QJsonObject, faults);
        QFETCH(QString, message);
        // The fault must be in force before the peer connects. The default of -1 makes an answer
        // without a code fail, where a plain toInt() would give 0 and look like success.
        if (!faults.isEmpty())
            QCOMPARE(m_server.control(QStringLiteral("faults"), faults)
                         .value(QStringLiteral("code"))
                         .toInt(-1),
                     0);

        const QString logged = QStringLiteral(" refused -> error ") + message;
        // Several rows produce the same refusal line, so the test counts how many are there
        // already and expects one more.
        const qsizetype before = m_server.requestLog().filter(logged).size();
        Peer refused(QUrl(m_channel + pathAndQuery));
        QVERIFY(refused.waitUntilClosed());
        // The refused peer gets exactly one frame, the reason, and no status before the server
        // closes the connection.
        QCOMPARE(refused.frames, QByteArrayList { error(message) });
        QTRY_COMPARE(m_server.requestLog().filter(logged).size(), before + 1);
    }

    void theSimulatorQuitsWhenItsCodeIsRefused()
    {
        StudentSimProcess student;
        QVERIFY2(student.start(m_server.baseUrl(), QStringLiteral("000000"), QStringLiteral("101")),
                 qPrintable(student.errorString()));
        // Exit code 3 stands for a refused code, so a simulator that ended for another reason with
        // another code would not pass.
        QCOMPARE(student.waitForExit(), 3);
        QVERIFY(student.output().contains(QStringLiteral("error: 登录码已过期，请重新登录")));
    }

    void aSecondTeacherReplacesTheFirst()
    {
        Peer first(channel(QStringLiteral("teacher")));
        // Waiting here makes sure the teacher is in before the student connects. The student's
        // first frame is then status(3), which the full frame list below depends on.
        QVERIFY(first.waitForFrames(1));
        Peer student(channel(QStringLiteral("student")));
        QVERIFY(pair(first, student));

        Peer second(channel(QStringLiteral("teacher")));
        QVERIFY(first.waitUntilClosed());
        QVERIFY(second.waitForFrames(1));
        // The student was already there, so the second teacher is paired from its first frame and
        // never sees status(1).
        QCOMPARE(second.frames, QByteArrayList { status(3) });

        // Relayed between the second teacher and the student only; the first one's going is not
        // reported to the student as the teacher leaving.
        second.send(timerAction("start"));
        // Three frames: status(3) from the first pairing, status(3) from the second teacher's
        // arrival, and the relayed start.
        QVERIFY(student.waitForFrames(3));
        student.send(timerReport(899));
        QVERIFY(second.waitForFrames(2));
        QCOMPARE(second.frames.last(), timerReport(899));
        QCOMPARE(student.ask(R"({"type":"status"})"), status(3));
        // The last status(3) is the answer to the question just asked. A status(2) anywhere in the
        // list would mean the replacement had been reported as a departure.
        QCOMPARE(student.frames,
                 (QByteArrayList { status(3), status(3), timerAction("start"), status(3) }));
        QCOMPARE(m_server.requests(QStringLiteral("WS"), QStringLiteral("teacher@101 replaced")),
                 1);
    }

    void garbageIsAnsweredAndThePairStands_data()
    {
        QTest::addColumn<bool>("fromTeacher");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("message");

        const QString notAnObject = QStringLiteral("消息格式错误：不是 JSON 对象");
        const QString noType = QStringLiteral("消息格式错误：缺少 type");
        QTest::newRow("not JSON") << true << false << QByteArray("not json {") << notAnObject;
        QTest::newRow("an array") << true << false << QByteArray("[1,2]") << notAnObject;
        // A quoted string is valid JSON but not an object, so it gets the same answer as text that
        // cannot be parsed.
        QTest::newRow("a text") << false << false << QByteArray(R"("status")") << notAnObject;
        QTest::newRow("no type") << true << false << QByteArray("{}") << noType;
        QTest::newRow("type not a text") << false << false << QByteArray(R"({"type":5})") << noType;
        QTest::newRow("unknown type") << true << false << QByteArray(R"({"type":"launch"})")
                                      << QStringLiteral("不支持的消息类型：launch");
        // A known type is accepted from one side only: confirm belongs to the student and question
        // to the teacher, and from the wrong side each is answered like an unknown type.
        QTest::newRow("the student's message from the teacher")
            << true << false << QByteArray(R"({"type":"confirm","student":"张伟"})")
            << QStringLiteral("不支持的消息类型：confirm");
        QTest::newRow("the teacher's message from the student")
            << false << false << QByteArray(R"({"type":"question","questions":[]})")
            << QStringLiteral("不支持的消息类型：question");
        // The length is given because the data begins with a zero byte; without it QByteArray
        // would stop there and the frame would be empty.
        QTest::newRow("binary from the teacher") << true << true << QByteArray("\x00\xff{}", 4)
                                                 << QStringLiteral("消息格式错误：只接受文本消息");
        // The content would be a valid timer report as text, so it is refused for being binary and
        // for nothing else.
        QTest::newRow("binary from the student")
            << false << true << QByteArray(R"({"type":"timer","timer":1})")
            << QStringLiteral("消息格式错误：只接受文本消息");
    }
    void garbageIsAnsweredAndThePairStands()
    {
        QFETCH(bool, fromTeacher);
        QFETCH(bool, binary);
        QFETCH(QByteArray, frame);
        QFETCH(QString, message);
        Ends ends(channel(QStringLiteral("teacher")), channel(QStringLiteral("student")));
        QVERIFY(pair(ends.teacher, ends.student));
        Peer &sender = ends.from(fromTeacher);
        Peer &receiver = ends.to(fromTeacher);
        // The whole list is kept, not just its length, so that the later comparison shows any
        // stray frame as well as the missing or altered one.
        const QByteArrayList receivedBefore = receiver.frames;

        const qsizetype sent = sender.frames.size();
        if (binary)
            sender.socket.sendBinaryMessage(frame);
        else
            sender.send(frame);
        QVERIFY(sender.waitForFrames(sent + 1));
        QCOMPARE(sender.frames.last(), error(message));

        // Later frames still go through, and nothing of the garbage went before them.
        const QByteArray next = fromTeacher ? timerAction("pause") : timerReport(600);
        sender.send(next);
        QVERIFY(receiver.waitForFrames(receivedBefore.size() + 1));
        // Frames on one connection arrive in order, so had the garbage been relayed it would stand
        // before this frame and make the lists differ.
        QCOMPARE(receiver.frames, receivedBefore + QByteArrayList { next });
        QVERIFY(!ends.teacher.closed && !ends.student.closed);
    }

    void aLostConnectionLeavesTheOtherSideWaiting()
    {
        Peer teacher(channel(QStringLiteral("teacher")));
        QVERIFY(teacher.waitForFrames(1));
        auto student = std::make_unique<Peer>(channel(QStringLiteral("student")));
        QVERIFY(pair(teacher, *student));

        student->socket.abort(); // no closing handshake
        // The teacher's frames are 1 when alone, 3 when paired and 1 again after the student's
        // connection is lost.
        QVERIFY(teacher.waitForFrames(3));
        QCOMPARE(teacher.frames.last(), status(1));
        // The message is a valid one, so the error comes from the missing partner. The teacher's
        // connection stays open: the next student pairs with the same peer.
        QCOMPARE(teacher.ask(timerAction("start")),
                 error(QStringLiteral("学生端未连接，消息未转发")));

        student = std::make_unique<Peer>(channel(QStringLiteral("student")));
        QVERIFY(pair(teacher, *student));
        teacher.socket.abort();
        // This is a new student peer with a history of its own: status(3) on joining, then
        // status(2).
        QVERIFY(student->waitForFrames(2));
        QCOMPARE(student->frames.last(), status(2));
        QCOMPARE(student->ask(timerReport(10)), error(QStringLiteral("教师端未连接，消息未转发")));
    }

    void theTeachersChannelIsDroppedOnRequest()
    {
        const QJsonObject steering
            = m_server
                  .control(QStringLiteral("faults"),
                           { { QStringLiteral("drop_teacher_after_ms"), 300 } })
                  .value(QStringLiteral("data"))
                  .toObject();
        // The control answer repeats the setting under "data", which shows the server took it
        // before a teacher connects.
        QCOMPARE(steering.value(QStringLiteral("drop_teacher_after_ms")).toInt(), 300);
        Peer student(channel(QStringLiteral("student")));
        // The student joins first here, so its frames run 2 alone, 3 paired and 2 after the drop,
        // three in all.
        QVERIFY(student.waitForFrames(1));
        QCOMPARE(student.frames.last(), status(2));
        Peer teacher(channel(QStringLiteral("teacher")));
        QVERIFY(pair(teacher, student));

        QVERIFY(teacher.waitUntilClosed());
        QVERIFY(student.waitForFrames(3));
        QCOMPARE(student.frames.last(), status(2));
        QCOMPARE(m_server.requests(QStringLiteral("WS"), QStringLiteral("teacher@101 dropped")), 1);

        // A channel opened under one setting is spared once it changes: this one would be due
        // 300 ms after it opened, long before the one opened after it under 600 ms is cut.
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("drop_teacher_after_ms"), 300 } });
        Peer spared(channel(QStringLiteral("teacher")));
        QVERIFY(pair(spared, student));
        m_server.control(QStringLiteral("reset"));
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("drop_teacher_after_ms"), 600 } });
        // Class 102 is used so that this teacher does not replace the spared one, which holds the
        // teacher's place in class 101.
        Peer cut(channel(QStringLiteral("teacher"), code102, QStringLiteral("102")));
        // Also serves as the clock: this channel opened later and lasts about 600 ms, so by its
        // end the spared one is well past its 300 ms.
        QVERIFY(cut.waitUntilClosed());
        QVERIFY(!spared.closed);
        QCOMPARE(spared.ask(heartbeat), status(3));
        // Still 1, from the first teacher's drop at the start of the test; the spared channel
        // added none.
        QCOMPARE(m_server.requests(QStringLiteral("WS"), QStringLiteral("teacher@101 dropped")), 1);
        QCOMPARE(m_server.requests(QStringLiteral("WS"), QStringLiteral("teacher@102 dropped")), 1);
    }

    void theChannelIsOfferedOverTlsToo()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeTestCertificates(dir.path()));
        const QString certificate = dir.filePath(QStringLiteral("server.pem"));
        const QString authority = dir.filePath(QStringLiteral("ca.pem"));
        // A separate process, because the shared server runs without a certificate.
        PracticeServerProcess server;
        QVERIFY2(
            server.start({ QStringLiteral("--tls-cert"), certificate, QStringLiteral("--tls-key"),
                           dir.filePath(QStringLiteral("server.key")) }),
            qPrintable(server.errorString()));
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        // Added to the default authorities and not put in their place. The configuration is then
        // used both for the HTTPS request and for the teacher's socket.
        trusting.addCaCertificates(QSslCertificate::fromPath(authority));

        const QString offered = advertisedChannel(server.baseUrl(), trusting);
        QCOMPARE(QUrl(offered).scheme(), QStringLiteral("wss"));
        QCOMPARE(QUrl(offered), server.dialogueUrl());
        const QString query = QStringLiteral("/ws/dialogue?type=teacher&code=582913&class_id=101");

        // Without the certificate the handshake fails; with it the teacher joins, and so does the
        // simulator given the same certificate.
        Peer untrusting(QUrl(offered + query));
        QVERIFY(untrusting.waitUntilClosed());
        QVERIFY(untrusting.frames.isEmpty());
        Peer teacher(QUrl(offered + query), trusting);
        // The teacher must be in before the simulator starts, so that its frames begin with
        // status(1).
        QVERIFY(teacher.waitForFrames(1));
        QCOMPARE(teacher.frames, QByteArrayList { status(1) });
        StudentSimProcess student;
        QVERIFY2(student.start(server.baseUrl(), code101, QStringLiteral("101"),
                               { QStringLiteral("--ca-file"), authority }),
                 qPrintable(student.errorString()));
        // The third frame is the simulator's confirmation, sent once paired. No --name is passed,
        // so it carries the simulator's default name.
        QVERIFY(teacher.waitForFrames(3));
        QCOMPARE(
            teacher.frames,
            (QByteArrayList { status(1), status(3), R"({"type":"confirm","student":"李明"})" }));
    }

    void theSimulatorConfirmsAndChoosesAUnit_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("decision");
        // Left empty when the simulator must not choose, which the test reads as no select_done at
        // all.
        QTest::addColumn<QByteArray>("answer");

        QTest::newRow("the first unit offered")
            << QStringList() << QStringLiteral("units offered: 12, 13; choosing 12 in 0 ms")
            << QByteArray(R"({"type":"select_done","message":"12"})");
        QTest::newRow("the unit asked for")
            << QStringList { QStringLiteral("--unit"), QStringLiteral("13") }
            << QStringLiteral("units offered: 12, 13; choosing 13 in 0 ms")
            << QByteArray(R"({"type":"select_done","message":"13"})");
        QTest::newRow("none") << QStringList { QStringLiteral("--never-select") }
                              << QStringLiteral(
                                     "units offered: 12, 13; choosing none (--never-select)")
                              << QByteArray();
    }
    void theSimulatorConfirmsAndChoosesAUnit()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, decision);
        QFETCH(QByteArray, answer);
        Peer teacher(channel(QStringLiteral("teacher")));
        QVERIFY(teacher.waitForFrames(1));
        StudentSimProcess student;
        // A delay of 0 makes the choice come at once and fixes the "in 0 ms" of the expected
        // decision lines. The row's own options are added at the end.
        QVERIFY2(
            student.start(m_server.baseUrl(), code101, QStringLiteral("101"),
                          QStringList { QStringLiteral("--name"), QStringLiteral("王小明"),
                                        QStringLiteral("--select-delay-ms"), QStringLiteral("0") }
                              + options),
            qPrintable(student.errorString()));
        QVERIFY(teacher.waitForFrames(3));
        QCOMPARE(
            teacher.frames,
            (QByteArrayList { status(1), status(3), R"({"type":"confirm","student":"王小明"})" }));

        teacher.send(selectStart);
        // The printed decision shows the simulator has handled the offer. With --never-select
        // there is no frame to wait for, so this line is the one sign of it.
        QVERIFY(student.waitForLine(decision));
        if (!answer.isEmpty()) {
            QVERIFY(teacher.waitForFrames(4));
            QCOMPARE(teacher.frames.last(), answer);
        }
        // An unexpected frame arriving before the status would be taken as the answer and fail the
        // comparison.
        QCOMPARE(teacher.ask(heartbeat), status(3));
        QCOMPARE(teacher.framesOfType("select_done"),
                 answer.isEmpty() ? QByteArrayList() : QByteArrayList { answer });
        // The teacher's heartbeat was answered to the teacher alone, so no second status appears
        // on the student's side.
        QCOMPARE(student.frames(), (QByteArrayList { status(3), selectStart }));
        // Skips the first line, which holds the address and is checked below by its beginning, and
        // takes the three after it.
        QCOMPARE(student.output().mid(1, 3),
                 (QStringList { QStringLiteral("connected"), QStringLiteral("status 3 (paired)"),
                                QStringLiteral("confirm sent as 王小明") }));
        QVERIFY(student.output().first().startsWith(QStringLiteral("connecting to ") + m_channel
                                                    + QStringLiteral("/ws/dialogue?type=student")));
    }

    void theSimulatorMirrorsTheCountdown()
    {
        Peer teacher(channel(QStringLiteral("teacher")));
        QVERIFY(teacher.waitForFrames(1));
        StudentSimProcess student;
        // The 1.5 s delay is longer than the one second between reports, so a countdown that kept
        // running after the pause would show itself before the unit choice arrives.
        QVERIFY2(student.start(m_server.baseUrl(), code101, QStringLiteral("101"),
                               { QStringLiteral("--select-delay-ms"), QStringLiteral("1500") }),
                 qPrintable(student.errorString()));
        QVERIFY(teacher.waitForFrames(3));

        // A report a second while it runs, counting down from 15 minutes.
        teacher.send(timerAction("start"));
        // The first report comes a second after the start, so 900 itself is never sent: the two
        // are 899 and 898.
        QTRY_COMPARE_WITH_TIMEOUT(teacher.framesOfType("timer").size(), 2, 10000);
        QCOMPARE(teacher.framesOfType("timer"),
                 (QByteArrayList { timerReport(899), timerReport(898) }));

        // Paused, none: the unit choice 1.5 s later is the first thing to come.
        teacher.send(timerAction("pause"));
        teacher.send(selectStart);
        QTRY_COMPARE_WITH_TIMEOUT(teacher.framesOfType("select_done").size(), 1, 10000);
        QCOMPARE(teacher.framesOfType("timer").size(), 2);

        // Resumed where it stood; reset to 15 minutes.
        teacher.send(timerAction("start"));
        QTRY_COMPARE_WITH_TIMEOUT(teacher.framesOfType("timer").size(), 3, 10000);
        // Before the pause the last report was 898, so going on gives 897; starting over would
        // give 899.
        QCOMPARE(teacher.framesOfType("timer").last(), timerReport(897));
        teacher.send(timerAction("reset"));
        teacher.send(timerAction("start"));
        QTRY_COMPARE_WITH_TIMEOUT(teacher.framesOfType("timer").size(), 4, 10000);
        // Without the reset the next report would be 896, so 899 shows that the countdown began
        // again from 900.
        QCOMPARE(teacher.framesOfType("timer").last(), timerReport(899));
        teacher.send(timerAction("stop"));

        // Everything it received, as the teacher sent it.
        const QByteArrayList expected { status(3),
                                        timerAction("start"),
                                        timerAction("pause"),
                                        selectStart,
                                        timerAction("start"),
                                        timerAction("reset"),
                                        timerAction("start"),
                                        timerAction("stop") };
        // Eight frames: the status and the seven the teacher sent. The wait is for the last one,
        // stop, which brings no answer the test could have waited for.
        QVERIFY(student.waitForFrames(int(expected.size())));
        QCOMPARE(student.frames(), expected);
    }
};

// Runs the tests with an event loop, which the sockets and waits need, but without a GUI, so no
// display is required.
QTEST_GUILESS_MAIN(TestDialogueServer)
#include "tst_dialogue_server.moc"
