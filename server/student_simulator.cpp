// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "student_simulator.h"

#include "dialogue_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QUrlQuery>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Plays the student's side of a dialogue over a WebSocket, driven wholly by signals on one event
// loop. start() requests the configuration over HTTP, whose reply gives the channel address to
// open; from then on receive() sorts the frames by type and hands them to the handlers, which
// answer through send(). The last reported status links them: it decides when a confirmation goes
// out, whether ticks are reported and whether an error counts as a refusal. Every ending goes
// through finish(), which reports one exit code.
constexpr int countdownSeconds = 900;
// Bounds the configuration request only. A server that accepts the connection and then stays
// silent ends the reply with an error, and so the run with exitNoServer.
constexpr int transferTimeoutMs = 10000;

// A unit id as the teacher's client sends it: a JSON number, or decimal text.
std::optional<int> unitIdOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toInt();
    // A missing id, null or an object reads as empty text, which is no number, so it gives nothing
    // rather than unit 0.
    bool isNumber = false;
    const int id = value.toString().toInt(&isNumber);
    return isNumber ? std::optional<int>(id) : std::nullopt;
}

} // namespace

// Only wires timers and socket; nothing runs before start().
StudentSimulator::StudentSimulator(StudentSimOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    m_selectTimer.setSingleShot(true);
    m_ticker.setInterval(1000);
    m_quitTimer.setSingleShot(true);
    // The unit is read when the timer fires, so a choice replaced during the delay goes out in its
    // latest form.
    connect(&m_selectTimer, &QTimer::timeout, this, [this] {
        send(dialogue::frame(
            { { u"type", u"select_done"_s }, { u"message", QString::number(m_chosenUnit) } }));
        say(u"select_done "_s + QString::number(m_chosenUnit));
    });
    connect(&m_ticker, &QTimer::timeout, this, &StudentSimulator::tick);
    connect(&m_quitTimer, &QTimer::timeout, this, [this] {
        say(u"quitting after "_s + QString::number(m_options.quitAfterMs) + u" ms"_s);
        finish(0);
    });

    connect(&m_socket, &QWebSocket::connected, this, [] { say(u"connected"_s); });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &StudentSimulator::receive);
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this,
            [] { say(u"a binary frame, ignored"_s); });
    // Reached only when the channel ends by itself, since finish() cuts this connection before it
    // closes the socket.
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        say(u"channel closed"_s);
        finish(m_refused ? exitRefused : exitNoServer);
    });
}

// Both files are checked before any timer or request starts, so a false return leaves nothing
// running.
bool StudentSimulator::start()
{
    if (!m_options.caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(m_options.caFile);
        if (authorities.isEmpty()) {
            say(u"no PEM certificate in "_s + m_options.caFile);
            return false;
        }
        // Added to the default authorities, not put in their place. The configuration request uses
        // the same m_tls.
        m_tls.addCaCertificates(authorities);
        m_socket.setSslConfiguration(m_tls);
    }
    if (!m_options.frameLog.isEmpty()) {
        m_frameLog.setFileName(m_options.frameLog);
        if (!m_frameLog.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            say(u"cannot write the frame log "_s + m_options.frameLog);
            return false;
        }
    }
    // Started before the request, so the limit also covers the time spent fetching and connecting.
    if (m_options.quitAfterMs > 0)
        m_quitTimer.start(m_options.quitAfterMs);
    fetchConfiguration();
    return true;
}

void StudentSimulator::fetchConfiguration()
{
    QUrl url = m_options.server;
    url.setPath(u"/admin/config/config/proto"_s);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    request.setSslConfiguration(m_tls);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // The reply is emitting this signal, so it must not be deleted directly; it stays readable
        // until control is back in the event loop.
        reply->deleteLater();
        // A body that is not JSON becomes an empty object; its code then reads as -1 and fails the
        // check below.
        const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
        const QJsonObject data = envelope.value(u"data"_s).toObject();
        const QJsonValue wsUrl = data.value(u"ws_url"_s);
        const QJsonValue wsPort = data.value(u"ws_port"_s);
        if (reply->error() != QNetworkReply::NoError || envelope.value(u"code"_s).toInt(-1) != 0
            || !wsUrl.isString() || !wsPort.isString()) {
            say(u"no configuration from "_s + reply->url().toString() + u": "_s
                + (reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                            : u"no ws_url and ws_port"_s));
            finish(exitNoServer);
            return;
        }
        QUrl channel(wsUrl.toString() + u':' + wsPort.toString() + dialogue::path);
        QUrlQuery query;
        query.addQueryItem(u"type"_s, u"student"_s);
        query.addQueryItem(u"code"_s, m_options.code);
        query.addQueryItem(u"class_id"_s, m_options.classId);
        channel.setQuery(query);
        open(channel);
    });
}

void StudentSimulator::open(const QUrl &channel)
{
    say(u"connecting to "_s + channel.toString());
    m_socket.open(channel);
}

void StudentSimulator::receive(const QString &text)
{
    // Logged before parsing, so malformed and unknown frames are kept too; the flush lets another
    // process read each one at once.
    if (m_frameLog.isOpen()) {
        m_frameLog.write(text.toUtf8() + '\n');
        m_frameLog.flush();
    }
    const std::optional<QJsonObject> message = dialogue::objectOf(text);
    if (!message) {
        say(u"not a JSON object, ignored: "_s + text);
        return;
    }
    const QString type = message->value(u"type"_s).toString();
    if (type == u"status"_s) {
        onStatus(*message);
    } else if (type == u"select_start"_s) {
        onSelectStart(*message);
    } else if (type == u"timer"_s) {
        onTimer(*message);
    } else if (type == u"question"_s) {
        say(u"questions received: "_s
            + QString::number(message->value(u"questions"_s).toArray().size()));
    } else if (type == u"animate"_s) {
        say(u"question "_s + message->value(u"message"_s).toString() + u" is current"_s);
    } else if (type == u"error"_s) {
        // m_pairing stays negative until a status with a number arrives. After that an error is
        // only printed, and a later close exits with exitNoServer.
        m_refused = m_pairing < 0; // refused on joining: the server closes the channel next
        say(u"error: "_s + message->value(u"message"_s).toString());
    } else {
        say(u"unknown message: "_s + text);
    }
}

void StudentSimulator::onStatus(const QJsonObject &message)
{
    const int pairing = message.value(u"status"_s).toInt(-1);
    const bool paired = pairing == int(dialogue::Pairing::Paired);
    const bool wasPaired = m_pairing == int(dialogue::Pairing::Paired);
    m_pairing = pairing;
    say(u"status "_s + QString::number(pairing)
        + (paired ? u" (paired)"_s : u" (waiting for the teacher)"_s));
    // Only the change to paired is confirmed: a repeated paired status sends nothing, while losing
    // the pair and regaining it sends a second confirmation.
    if (paired && !wasPaired) {
        send(dialogue::frame({ { u"type", u"confirm"_s }, { u"student", m_options.name } }));
        say(u"confirm sent as "_s + m_options.name);
    }
}

void StudentSimulator::onSelectStart(const QJsonObject &message)
{
    QStringList offered;
    std::optional<int> first;
    // Units without a usable id are skipped: ids 5, "7" and "x" are listed as "5, 7", with 5 as
    // the first.
    for (const QJsonValue &unit : message.value(u"units"_s).toArray()) {
        const std::optional<int> id = unitIdOf(unit.toObject().value(u"id"_s));
        if (!id)
            continue;
        offered.append(QString::number(*id));
        if (!first)
            first = id;
    }
    // A unit set in the options wins even when it is not among those offered.
    const std::optional<int> choice = m_options.unitId ? m_options.unitId : first;
    QString line = u"units offered: "_s + (offered.isEmpty() ? u"none"_s : offered.join(u", "_s));
    // Drops an answer still pending from an earlier select_start, also when this one leads to no
    // choice.
    m_selectTimer.stop();
    if (m_options.neverSelect) {
        say(line + u"; choosing none (--never-select)"_s);
    } else if (!choice) {
        say(line + u"; nothing to choose"_s);
    } else {
        m_chosenUnit = *choice;
        say(line + u"; choosing "_s + QString::number(m_chosenUnit) + u" in "_s
            + QString::number(m_options.selectDelayMs) + u" ms"_s);
        m_selectTimer.start(m_options.selectDelayMs);
    }
}

void StudentSimulator::onTimer(const QJsonObject &message)
{
    const QString action = message.value(u"message"_s).toString();
    if (action == u"start"_s) {
        // Starting an active QTimer begins its interval anew, so a repeated "start" would delay
        // the next tick.
        if (!m_ticker.isActive())
            m_ticker.start();
    } else if (action == u"pause"_s || action == u"stop"_s) {
        // The remaining seconds are kept, so a later "start" goes on from there.
        m_ticker.stop();
    } else if (action == u"reset"_s) {
        m_ticker.stop();
        m_remaining = countdownSeconds;
    }
    // An unknown action changes nothing but is still reported.
    say(u"timer "_s + action + u" ("_s + QString::number(m_remaining) + u" seconds left)"_s);
}

// The first tick from 900 reports 899. At 1 it reports 0, and the tick after that stops the ticker
// and says the countdown ran out.
void StudentSimulator::tick()
{
    if (m_remaining <= 0) {
        m_ticker.stop();
        say(u"countdown ran out"_s);
        return;
    }
    --m_remaining;
    // Counted on while the teacher is away, reported only while the pair stands.
    if (m_pairing == int(dialogue::Pairing::Paired))
        send(dialogue::frame({ { u"type", u"timer"_s }, { u"timer", m_remaining } }));
}

void StudentSimulator::send(const QString &frameText)
{
    m_socket.sendTextMessage(frameText);
}

// The first caller sets the exit code; later calls do nothing.
void StudentSimulator::finish(int exitCode)
{
    if (m_finished)
        return;
    m_finished = true;
    m_selectTimer.stop();
    m_ticker.stop();
    // Must come before close(), or the disconnected handler would print "channel closed" for an
    // ending made here.
    m_socket.disconnect(this);
    m_socket.close();
    Q_EMIT finished(exitCode);
}

void StudentSimulator::say(const QString &line)
{
    std::fputs((u"student-sim: "_s + line + u'\n').toUtf8().constData(), stdout);
    // Standard output is usually block-buffered when piped, so without the flush a reading process
    // would see the lines late.
    std::fflush(stdout);
}
