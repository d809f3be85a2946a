// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

// The pairing of the teacher's client with the student client, as the home screen knows it: the
// state is the value; the status text, whether "连接" may be pressed and whether a practice may
// start are derived from it here and nowhere else.
class Pairing
{
    Q_GADGET

public:
    enum State {
        notConnected, // at first, and the server's code 0
        connecting, // a connection attempt has begun
        connectionFailed, // a heartbeat found the channel down
        teacherConnected, // code 1: the teacher's client is in, the student client not yet
        teacherAway, // code 2: the teacher's side was dropped; the server waits for it
        paired, // code 3: both are in; a practice may start
        abnormal, // any other code, or none
    };
    Q_ENUM(State)

    // The state a "status" message's code stands for.
    static State fromStatusCode(const QJsonValue &code);
    // The status text the home screen shows.
    static QString text(State state);
    // Whether the teacher may ask for a new connection.
    static bool allowsConnecting(State state);
    // Whether a practice may start.
    static bool allowsPractice(State state) { return state == paired; }
};
