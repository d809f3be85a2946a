// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "channel/channel_protocol.h"
#include "data/json_text.h"

#include <QByteArrayList>
#include <QObject>
#include <QPointer>

class QWebSocket;

// The one client of the dialogue channel with the student client, shared by the home screen's
// controllers. Opens the channel at the address of the remote configuration, reads each incoming
// frame once into its message type and announces it by the signal of that type, and sends the
// messages that ChannelProtocol builds. Failures never raise: they show in `isConnected` and on
// the console, and there is no automatic reconnect.
class WebSocketService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

public:
    static WebSocketService &instance();

    // How long the opening handshake may take before the attempt counts as failed (as long as an
    // HTTP request may wait).
    static constexpr qint64 handshakeTimeoutMs = 40'000;
    // The largest incoming frame or message taken (the student client's are a few hundred bytes);
    // a larger one is refused before it is read, and ends the channel.
    static constexpr qint64 maxIncomingBytes = 4 * 1024 * 1024;
    // How much of a frame that is no message the console shows.
    static constexpr qsizetype printedFrameChars = 200;

    // Opens a channel for the pairing `code` and class id, unless one is open already. Returns
    // once the channel object exists (before its handshake); an unusable address only shows on
    // the console and in `isConnected`.
    void openChannel(const QString &code, const QString &classId);
    // Closes the channel and forgets it.
    void closeChannel();
    // Sends `message` as one text frame, or drops it with a console line when not connected.
    void sendMessage(const OrderedJsonObject &message);
    // Reads one incoming text frame: prints it, and announces the message it holds. Frames of the
    // channel come here; tests hand frames in directly.
    void receive(const QString &text);

    bool isConnected() const { return m_isConnected; }

    // The channel address: the configuration's address and port, then the dialogue path with the
    // code and class id inserted unchanged.
    static QString address(const QString &code, const QString &classId);

Q_SIGNALS:
    void isConnectedChanged();
    void statusReceived(const StatusMessage &message);
    void confirmReceived(const ConfirmMessage &message);
    void timerReceived(const TimerMessage &message);
    void selectDoneReceived(const SelectDoneMessage &message);
    void errorReceived(const ErrorMessage &message);
    void otherReceived(const OtherMessage &message);

private:
    explicit WebSocketService(QObject *parent = nullptr);
    void setConnected(bool connected);
    void announce(const IncomingMessage &message);

    QPointer<QWebSocket> m_channel;
    QByteArrayList m_unsent; // sent before the handshake finished; go out once it has
    bool m_isConnected = false;
};
