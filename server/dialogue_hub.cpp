// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "dialogue_hub.h"

#include "practice_state.h"

#include <QJsonValue>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace Qt::StringLiterals;

namespace {

using dialogue::Pairing;

// Log form of a pairing, built from the enumerator's value, so it shows the same number that
// statusFrame() sends: Paired gives "status 3".
QString pairingText(Pairing pairing)
{
    return u"status "_s + QString::number(int(pairing));
}

} // namespace

DialogueHub::DialogueHub(PracticeState &state, QObject *parent) : QObject(parent), m_state(state)
{
    // The control route for teacher frames reaches the hub only through this function. It captures
    // `this`, so the destructor has to clear it, and the state must outlive the hub.
    m_state.sendToTeachers
        = [this](const QByteArray &frame, bool binary) { return sendToTeachers(frame, binary); };
}

DialogueHub::~DialogueHub()
{
    // From here on controlTeacherFrame() finds an empty function and answers 0 teachers instead of
    // calling into a destroyed hub.
    m_state.sendToTeachers = nullptr;
    // The sockets are children and outlive the members below: let none of them call back.
    for (QWebSocket *socket : findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly))
        socket->disconnect(this);
}

quint16 DialogueHub::listen(quint16 port, const QSslConfiguration *tls)
{
    // Secure or not is fixed when the server object is constructed, so `tls` has to be known here;
    // the certificate settings follow before listening starts.
    m_server = std::make_unique<QWebSocketServer>(
        u"practice-server"_s, tls ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode);
    if (tls)
        m_server->setSslConfiguration(*tls);
    connect(m_server.get(), &QWebSocketServer::newConnection, this, [this] {
        // Takes every connection that is waiting, so none is left over until the next signal.
        while (m_server->hasPendingConnections())
            admit(m_server->nextPendingConnection());
    });
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        m_error = u"cannot listen for the dialogue channel on 127.0.0.1:"_s + QString::number(port)
            + u": "_s + m_server->errorString();
        return 0;
    }
    // The port really bound, which differs from `port` when that was 0.
    return m_server->serverPort();
}

// The WebSocket handshake is already done at this point, so a refusal is sent as an error frame
// and a close, not as an HTTP status. The first check that fails decides the message.
void DialogueHub::admit(QWebSocket *socket)
{
    // A pending connection starts as a child of the server object. Taking it over lets the
    // destructor find it among the hub's own children and disconnect it.
    socket->setParent(this);
    // Connected before any check, so that a refused socket is deleted too. For such a socket
    // leave() does nothing, because it never entered m_members.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        leave(socket);
        socket->deleteLater();
    });

    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    const QString type = query.queryItemValue(u"type"_s, QUrl::FullyDecoded);
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    const QString classText = query.queryItemValue(u"class_id"_s, QUrl::FullyDecoded);
    // Names in the log keep control characters percent-encoded: one event, one line.
    const QString name
        = query.queryItemValue(u"type"_s) + u'@' + query.queryItemValue(u"class_id"_s);

    if (url.path() != dialogue::path)
        return refuse(socket, url.path(QUrl::FullyEncoded), u"接口不存在"_s);
    if (type != u"teacher"_s && type != u"student"_s)
        return refuse(socket, name, u"未知的用户类型"_s);
    // toInt() gives 0 for text that is no number, so the flag is needed to tell that from a real
    // 0.
    bool isNumber = false;
    const int classId = classText.toInt(&isNumber);
    const SampleClass *schoolClass = m_state.data->classByExamCode(code);
    // Four failures share one message: a class id that is no number, an unknown code, a code of
    // another class, and expired codes. With class_id=101, a code belonging to class 102 is
    // refused here.
    if (!isNumber || !schoolClass || schoolClass->id != classId || m_state.steering.examCodeExpired)
        return refuse(socket, name, u"登录码已过期，请重新登录"_s);

    // The pair key uses the parsed number, not the text of the query, so "0101" and "101" with the
    // same code meet in the same pair.
    join(socket,
         { QString::number(classId) + u'/' + code, name,
           type == u"teacher"_s ? Role::Teacher : Role::Student });
}

void DialogueHub::refuse(QWebSocket *socket, const QString &name, const QString &message)
{
    m_state.log(u"WS "_s + name + u" refused"_s, u"error "_s + message);
    // The error frame goes out before the close, so that the client gets the reason as a message
    // of the channel.
    socket->sendTextMessage(dialogue::errorFrame(message));
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void DialogueHub::join(QWebSocket *socket, const Member &member)
{
    // Creates the pair when its first member arrives. `pair` and `place` refer into the hash until
    // the statuses are sent, so nothing in between may add or remove pairs. Removing the earlier
    // socket from m_members also ensures this: its leave() then returns before it touches m_pairs.
    Pair &pair = m_pairs[member.pairKey];
    QPointer<QWebSocket> &place = member.role == Role::Teacher ? pair.teacher : pair.student;
    if (QWebSocket *earlier = place) {
        m_members.remove(earlier); // so that its closing reports nothing
        m_state.log(u"WS "_s + member.name + u" replaced"_s, u"closed"_s);
        earlier->close(QWebSocketProtocol::CloseCodeNormal);
    }
    // The newcomer must be in its place before pairingFor() runs, or it would be reported as
    // missing.
    place = socket;
    m_members.insert(socket, member);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { receive(socket, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket] { receiveBinary(socket); });

    // When the pair is complete both sides are told, since the one already there must learn that
    // its partner has come. Otherwise there is only the newcomer to tell: a lone teacher gets 1, a
    // lone student 2.
    const Pairing pairing = pairingFor(pair, member.role);
    if (pairing == Pairing::Paired) {
        pair.teacher->sendTextMessage(dialogue::statusFrame(Pairing::Paired));
        pair.student->sendTextMessage(dialogue::statusFrame(Pairing::Paired));
    } else {
        socket->sendTextMessage(dialogue::statusFrame(pairing));
    }
    m_state.log(u"WS "_s + member.name + u" joined"_s, pairingText(pairing));

    if (member.role == Role::Teacher)
        dropLater(socket);
}

void DialogueHub::dropLater(QWebSocket *teacher)
{
    // Kept by value, so that the timer can compare it with the setting in force when it fires.
    // Zero or less means no cut.
    const int delayMs = m_state.steering.dropTeacherAfterMs;
    if (delayMs <= 0)
        return;
    // Cut without a closing handshake, as a lost connection would be. Not when the teacher has
    // gone or been replaced meanwhile, nor when the option has changed (a reset, or another
    // delay) since the channel opened.
    QTimer::singleShot(delayMs, teacher, [this, teacher, delayMs] {
        // The socket is also the timer's context object, so the timer does nothing once the socket
        // is deleted. One that has left or been replaced but still exists is missing from
        // m_members.
        const auto member = m_members.constFind(teacher);
        if (member == m_members.constEnd() || m_state.steering.dropTeacherAfterMs != delayMs)
            return;
        // Logged before the abort, because abort() can run leave() at once, and that erases the
        // entry `member` points to.
        m_state.log(u"WS "_s + member->name + u" dropped"_s, u"injected"_s);
        teacher->abort();
    });
}

void DialogueHub::receive(QWebSocket *socket, const QString &text)
{
    // A replaced socket can still deliver frames until it has closed; they are ignored.
    const auto found = m_members.constFind(socket);
    if (found == m_members.constEnd())
        return;
    const Member member = *found;
    const QString sent = u"WS "_s + member.name + u" sent "_s;

    // What may be relayed depends on the sender: "question" passes from a teacher but is
    // unsupported from a student, while "timer" passes both ways.
    const QStringList &relays
        = member.role == Role::Teacher ? dialogue::teacherRelays() : dialogue::studentRelays();
    const dialogue::Incoming incoming = dialogue::readIncoming(text, relays);
    const QString &type = incoming.type;
    switch (incoming.kind) {
    case dialogue::Incoming::Kind::NotObject:
        return answer(socket, dialogue::errorFrame(u"消息格式错误：不是 JSON 对象"_s),
                      sent + u"no JSON object"_s, u"error"_s);
    case dialogue::Incoming::Kind::NoType:
        return answer(socket, dialogue::errorFrame(u"消息格式错误：缺少 type"_s),
                      sent + u"no type"_s, u"error"_s);
    // Answered by the hub itself and never relayed, so it works without a partner as well.
    case dialogue::Incoming::Kind::Status: {
        const Pairing pairing = pairingFor(m_pairs.value(member.pairKey), member.role);
        return answer(socket, dialogue::statusFrame(pairing), sent + type, pairingText(pairing));
    }
    case dialogue::Incoming::Kind::Unsupported:
        // The reply repeats the type, but the log does not: it is free text from the client and
        // could break the rule of one line per event.
        return answer(socket, dialogue::errorFrame(u"不支持的消息类型："_s + type),
                      sent + u"an unsupported type"_s, u"error"_s);
    case dialogue::Incoming::Kind::Relay:
        break;
    }
    QWebSocket *peer = peerOf(member);
    // Nothing is queued for a partner who comes later. The sender is told that the message was not
    // forwarded and has to send it again.
    if (!peer) {
        const QString absent = member.role == Role::Teacher ? u"学生端未连接，消息未转发"_s
                                                            : u"教师端未连接，消息未转发"_s;
        return answer(socket, dialogue::errorFrame(absent), sent + type, u"error (no peer)"_s);
    }
    peer->sendTextMessage(text); // the frame as it came, not re-encoded
    m_state.log(sent + type, u"relayed"_s);
}

void DialogueHub::receiveBinary(QWebSocket *socket)
{
    const auto found = m_members.constFind(socket);
    if (found == m_members.constEnd())
        return;
    answer(socket, dialogue::errorFrame(u"消息格式错误：只接受文本消息"_s),
           u"WS "_s + found->name + u" sent binary"_s, u"error"_s);
}

// Bypasses readIncoming() and the relay lists, so the teachers can get frames that the channel
// itself would not relay. A text frame is decoded from UTF-8, which replaces invalid bytes. The
// result counts the sends made, not confirmed deliveries.
int DialogueHub::sendToTeachers(const QByteArray &frame, bool binary)
{
    int sent = 0;
    for (auto it = m_members.constBegin(); it != m_members.constEnd(); ++it) {
        if (it->role != Role::Teacher)
            continue;
        if (binary)
            it.key()->sendBinaryMessage(frame);
        else
            it.key()->sendTextMessage(QString::fromUtf8(frame));
        m_state.log(u"WS "_s + it->name + u" was sent "_s + (binary ? u"binary"_s : u"text"_s)
                        + u" of "_s + QString::number(frame.size()) + u" bytes"_s,
                    u"injected"_s);
        ++sent;
    }
    return sent;
}

void DialogueHub::answer(QWebSocket *socket, const QString &frameText, const QString &what,
                         const QString &outcome)
{
    socket->sendTextMessage(frameText);
    m_state.log(what, outcome);
}

// Runs for each admitted socket that disconnects, but only one still in m_members changes the
// pair; refused and replaced sockets stop at the lookup. Without that, a replaced teacher's late
// closing would clear the place of its successor.
void DialogueHub::leave(QWebSocket *socket)
{
    const auto found = m_members.constFind(socket);
    if (found == m_members.constEnd())
        return;
    // A copy, since the erase below invalidates the entry.
    const Member member = *found;
    m_members.erase(found);

    Pair &pair = m_pairs[member.pairKey];
    (member.role == Role::Teacher ? pair.teacher : pair.student) = nullptr;
    // The place is already cleared, so pairingFor() sees the partner alone: when the teacher
    // leaves, the student gets status 2.
    QWebSocket *peer = member.role == Role::Teacher ? pair.student.data() : pair.teacher.data();
    QString outcome = u"alone"_s;
    if (peer) {
        const Pairing pairing
            = pairingFor(pair, member.role == Role::Teacher ? Role::Student : Role::Teacher);
        peer->sendTextMessage(dialogue::statusFrame(pairing));
        outcome
            = (member.role == Role::Teacher ? u"student "_s : u"teacher "_s) + pairingText(pairing);
    } else {
        // The last member has gone, so the entry goes too and the hash does not grow with every
        // code used. `pair` is invalid after this line.
        m_pairs.remove(member.pairKey);
    }
    m_state.log(u"WS "_s + member.name + u" left"_s, outcome);
}

// Assumes that the member in `role` is present, so it never gives None. A place whose socket has
// been deleted reads as empty, because QPointer clears itself.
dialogue::Pairing DialogueHub::pairingFor(const Pair &pair, Role role)
{
    if (pair.teacher && pair.student)
        return Pairing::Paired;
    return role == Role::Teacher ? Pairing::TeacherAlone : Pairing::TeacherGone;
}

// Null when the other place is empty or the pair is unknown. value() returns a copy and, unlike
// operator[], adds no entry for a missing key.
QWebSocket *DialogueHub::peerOf(const Member &member) const
{
    const Pair pair = m_pairs.value(member.pairKey);
    return member.role == Role::Teacher ? pair.student.data() : pair.teacher.data();
}
