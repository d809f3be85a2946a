// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "web_socket_service.h"

#include "core/clock.h"
#include "core/console.h"
#include "data/http_util.h"
#include "services/config_util.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>
#include <utility>

namespace {
// A frame's text for the console: cut after a fixed length, with its whole length given.
QString shownFrame(const QString &text)
{
    if (text.size() <= WebSocketService::printedFrameChars)
        return text;
    return text.left(WebSocketService::printedFrameChars)
        + QStringLiteral("… (%1 characters in all)").arg(text.size());
}
} // namespace

WebSocketService::WebSocketService(QObject *parent) : QObject(parent) { }

WebSocketService &WebSocketService::instance()
{
    static auto *service = new WebSocketService; // lives as long as the process
    return *service;
}

QString WebSocketService::address(const QString &code, const QString &classId)
{
    return ConfigUtil::wsUrl() + u':' + ConfigUtil::wsPort()
        + QStringLiteral("/ws/dialogue?type=teacher&code=") + code + QStringLiteral("&class_id=")
        + classId;
}

void WebSocketService::openChannel(const QString &code, const QString &classId)
{
    if (m_isConnected) {
        Console::print(QStringLiteral("WebSocket already connected."));
        return;
    }
    const QString text = address(code, classId);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QStringLiteral("ws") && scheme != QStringLiteral("wss"))) {
        setConnected(false);
        Console::print(QStringLiteral("Failed to connect to WebSocket: not a WebSocket address: ")
                       + text);
        return;
    }

    // A channel left from before (failed or closed) no longer speaks for the connection.
    if (m_channel) {
        m_channel->disconnect(this);
        m_channel->abort();
        m_channel->deleteLater();
    }
    m_unsent.clear();

    auto *channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    channel->setMaxAllowedIncomingFrameSize(maxIncomingBytes);
    channel->setMaxAllowedIncomingMessageSize(maxIncomingBytes);
    m_channel = channel;
    setConnected(true);

    connect(channel, &QWebSocket::textMessageReceived, this, &WebSocketService::receive);
    connect(channel, &QWebSocket::binaryMessageReceived, this, [](const QByteArray &frame) {
        Console::print(QStringLiteral("WebSocket frame ignored: a binary frame of ")
                       + QString::number(frame.size()) + QStringLiteral(" bytes is not a message"));
    });
    connect(channel, &QWebSocket::connected, this, [this, channel] {
        for (const QByteArray &text : std::exchange(m_unsent, {}))
            channel->sendTextMessage(QString::fromUtf8(text));
    });
    connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, channel] {
                // Only the present channel speaks for the connection; one that was closed
                // or replaced still reports, but changes nothing.
                if (channel == m_channel)
                    setConnected(false);
                Console::print(QStringLiteral("WebSocket Error: ") + channel->errorString());
            });
    connect(channel, &QWebSocket::disconnected, this, [this, channel] {
        if (channel->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            Console::print(QStringLiteral("WebSocket Error: an incoming frame larger than %1 "
                                          "bytes was refused")
                               .arg(maxIncomingBytes));
        if (channel == m_channel)
            setConnected(false);
        else
            channel->deleteLater();
        Console::print(QStringLiteral("WebSocket Connection Closed"));
    });

    // A server that takes the connection and never answers the opening handshake: after as long
    // as an HTTP request may wait, the attempt ends as a channel error instead of connecting for
    // ever (the heartbeat then shows the failure).
    const QPointer<QWebSocket> opening(channel);
    Clock::instance().schedule(handshakeTimeoutMs, [this, opening] {
        if (!opening || opening != m_channel || !m_isConnected
            || opening->state() == QAbstractSocket::ConnectedState)
            return;
        opening->disconnect(this);
        opening->abort();
        setConnected(false);
        Console::print(
            QStringLiteral("WebSocket Error: no answer to the opening handshake within %1 ms")
                .arg(handshakeTimeoutMs));
    });

    // wss:// gets the same trust as the HTTP client: the system's CAs plus the settings' CA file.
    QNetworkRequest request(url);
    HttpUtil::applyTrust(request);
    channel->setSslConfiguration(request.sslConfiguration());
    channel->open(request);
}

void WebSocketService::sendMessage(const OrderedJsonObject &message)
{
    if (!m_isConnected || !m_channel) {
        Console::print(QStringLiteral("WebSocket is not connected"));
        return;
    }
    const QByteArray text = message.toJson();
    Console::print(QStringLiteral("send message: ") + QString::fromUtf8(text));
    if (m_channel->state() == QAbstractSocket::ConnectedState)
        m_channel->sendTextMessage(QString::fromUtf8(text));
    else
        m_unsent.append(text);
}

void WebSocketService::closeChannel()
{
    m_unsent.clear();
    // Let go of first: a close may end the connection at once, and the channel's own report of
    // it deletes a channel that no longer speaks for the connection. One that has ended already
    // reports nothing more.
    QWebSocket *const channel = std::exchange(m_channel, nullptr);
    setConnected(false);
    if (!channel)
        return;
    if (channel->state() == QAbstractSocket::UnconnectedState)
        channel->deleteLater();
    else
        channel->close(); // its close still prints, then it is deleted
}

void WebSocketService::receive(const QString &text)
{
    const std::optional<QJsonValue> value = parseJsonValue(text.toUtf8());
    if (!value) {
        Console::print(QStringLiteral("Error decoding message: not JSON: ") + shownFrame(text));
        return;
    }
    const QString decoded = jsonText(*value);
    if (!value->isObject()) {
        Console::print(shownFrame(decoded));
        Console::print(QStringLiteral("Error handling message: not a JSON object: ")
                       + shownFrame(decoded));
        return;
    }
    Console::print(decoded);
    announce(ChannelProtocol::read(value->toObject(), text));
}

void WebSocketService::announce(const IncomingMessage &message)
{
    std::visit(
        [this](const auto &read) {
            using Read = std::decay_t<decltype(read)>;
            if constexpr (std::is_same_v<Read, StatusMessage>)
                Q_EMIT statusReceived(read);
            else if constexpr (std::is_same_v<Read, ConfirmMessage>)
                Q_EMIT confirmReceived(read);
            else if constexpr (std::is_same_v<Read, TimerMessage>)
                Q_EMIT timerReceived(read);
            else if constexpr (std::is_same_v<Read, SelectDoneMessage>)
                Q_EMIT selectDoneReceived(read);
            else if constexpr (std::is_same_v<Read, ErrorMessage>)
                Q_EMIT errorReceived(read);
            else
                Q_EMIT otherReceived(read);
        },
        message);
}

void WebSocketService::setConnected(bool connected)
{
    if (connected == m_isConnected)
        return;
    m_isConnected = connected;
    Q_EMIT isConnectedChanged();
}
