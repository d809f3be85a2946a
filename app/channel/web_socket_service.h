#pragma once

#include "channel/message_stream.h"
#include "data/json_text.h"

#include <QByteArrayList>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class QWebSocket;

// The one client of the dialogue channel with the student client, shared by every controller of
// the home screen. Opens the channel at the address of the remote configuration, forwards each
// incoming text frame to the `messages` stream, and sends JSON messages. Failures never raise:
// they show in `isConnected` and on the console, and there is no automatic reconnect.
class WebSocketService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

public:
    static WebSocketService &instance();

    // How long the opening handshake may take before the attempt counts as failed (as long as an
    // HTTP request may wait).
    static constexpr qint64 handshakeTimeoutMs = 40'000;

    // Opens a channel for the pairing `code` and class id, unless one is open already. Completes
    // once the channel object exists (before its handshake); never fails.
    QCoro::Task<> connect(QString code, QString classId);
    // Sends `message` as one text frame, or drops it with a console line when not connected.
    void sendMessage(const OrderedJsonObject &message);
    // Closes the channel and forgets it; `messages` stays usable.
    void disconnect();
    // Closes the channel and ends `messages` for every subscriber; the next connect starts a new
    // stream.
    void dispose();

    // The incoming text frames, undecoded.
    MessageStream &messages() { return *m_messages; }
    bool isConnected() const { return m_isConnected; }

    // The channel address: the configuration's address and port, then the dialogue path with the
    // code and class id inserted unchanged.
    static QString address(const QString &code, const QString &classId);

Q_SIGNALS:
    void isConnectedChanged();

private:
    explicit WebSocketService(QObject *parent = nullptr);
    void setConnected(bool connected);
    void closeChannel();
    void openChannel(const QString &code, const QString &classId);

    QPointer<QWebSocket> m_channel;
    QByteArrayList m_unsent; // sent before the handshake finished; go out once it has
    QPointer<MessageStream> m_messages;
    bool m_isConnected = false;
};
