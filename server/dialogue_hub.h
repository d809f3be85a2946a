// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "dialogue_protocol.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QSslConfiguration;
class QWebSocket;
class QWebSocketServer;
struct PracticeState;

// The dialogue channel: the WebSocket endpoint /ws/dialogue?type=teacher|student&code=…&class_id=…
// on a loopback port of its own. It pairs one teacher's client with one student client by the
// class id and the student's login code (which must be the class's, and not expired), reports
// the pairing to both with "status" messages, answers the teacher's heartbeat with the pairing
// now, and relays the practice messages between the two exactly as they arrived. A newcomer in
// a role that is taken replaces the one there (who is closed). Frames that are not a JSON object
// with a known type, and binary frames, get an "error" back and change nothing; the channel
// stays open. Every event is one line of the server's log ("WS teacher@101 joined -> status 1").
class DialogueHub : public QObject
{
    Q_OBJECT

public:
    explicit DialogueHub(PracticeState &state, QObject *parent = nullptr);
    ~DialogueHub() override;

    // Listens on 127.0.0.1:port (0: any free one), with TLS when `tls` is given. Returns the
    // bound port, or 0 (errorString() says why).
    quint16 listen(quint16 port, const QSslConfiguration *tls);
    // Sends `frame` as it is to every teacher that has joined (PracticeState::sendToTeachers).
    int sendToTeachers(const QByteArray &frame, bool binary);
    QString errorString() const { return m_error; }

private:
    enum class Role { Teacher, Student };

    struct Pair
    {
        QPointer<QWebSocket> teacher;
        QPointer<QWebSocket> student;
    };

    struct Member
    {
        QString pairKey;
        QString name; // in the log: "teacher@101"
        Role role = Role::Teacher;
    };

    void admit(QWebSocket *socket);
    void refuse(QWebSocket *socket, const QString &name, const QString &message);
    void join(QWebSocket *socket, const Member &member);
    void receive(QWebSocket *socket, const QString &text);
    void receiveBinary(QWebSocket *socket);
    void leave(QWebSocket *socket);
    void dropLater(QWebSocket *teacher);

    // The pairing as the member in `role` sees it.
    static dialogue::Pairing pairingFor(const Pair &pair, Role role);
    QWebSocket *peerOf(const Member &member) const;
    void answer(QWebSocket *socket, const QString &frameText, const QString &what,
                const QString &outcome);

    PracticeState &m_state;
    std::unique_ptr<QWebSocketServer> m_server;
    QString m_error;
    QHash<QString, Pair> m_pairs; // by class id and code
    QHash<QWebSocket *, Member> m_members; // the sockets that have joined a pair
};
