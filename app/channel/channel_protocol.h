// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "api/exam_replies.h"
#include "channel/pairing.h"
#include "data/json_text.h"
#include "services/question_reader.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// The messages of the dialogue channel with the student client. Every frame is one JSON object
// with a "type"; the teacher's client writes its own compactly, keys in a fixed order. Incoming
// frames are read here once into the types below, and every outgoing frame is built here, so the
// whole protocol is in one place.

// "status": the server reports the pairing. `frame` is the message's text as it arrived.
struct StatusMessage
{
    Pairing::State state = Pairing::abnormal;
    QString frame;
    bool operator==(const StatusMessage &) const = default;
};

// "confirm": the student client confirms the pairing.
struct ConfirmMessage
{
    QString student;
    bool operator==(const ConfirmMessage &) const = default;
};

// "timer": the seconds the student client's countdown shows, as sent.
struct TimerMessage
{
    QString seconds;
    bool operator==(const TimerMessage &) const = default;
};

// "select_done": the student's choice of unit. `unit` is the id as sent; `unitId` is it read as a
// decimal integer, nothing when it is not one.
struct SelectDoneMessage
{
    std::optional<qint64> unitId;
    QString unit;
    bool operator==(const SelectDoneMessage &) const = default;
};

// "error": the server refused something. `concernsSignIn`: its text mentions the sign-in ("登录"),
// which then no longer holds.
struct ErrorMessage
{
    QString message;
    bool concernsSignIn = false;
    bool operator==(const ErrorMessage &) const = default;
};

// Any other type, or none; `type` as sent ("null" when missing).
struct OtherMessage
{
    QString type;
    bool operator==(const OtherMessage &) const = default;
};

using IncomingMessage = std::variant<StatusMessage, ConfirmMessage, TimerMessage, SelectDoneMessage,
                                     ErrorMessage, OtherMessage>;

class ChannelProtocol
{
public:
    // The countdown actions mirrored to the student client.
    enum class TimerAction { start, pause, reset, stop, segment };

    // One incoming message; `frame` is its text as it arrived. Reading never fails: a message that
    // cannot be used reads as the kind that says so.
    static IncomingMessage read(const QJsonObject &message, const QString &frame);

    // {"type":"status","user_type":"teacher"}: the heartbeat.
    static OrderedJsonObject heartbeat();
    // Asks the student client to let the student choose one of `units` (their "id" and "name").
    static OrderedJsonObject selectStart(const QString &code, const QList<UnitOffer> &units);
    // The chosen unit's questions, deciphered, each as {"title", "answer"}.
    static OrderedJsonObject questions(const QString &code, const QList<Question> &questions);
    // The current question: its index as decimal text.
    static OrderedJsonObject animate(const QString &code, int index);
    // A countdown action.
    static OrderedJsonObject timer(TimerAction action);

private:
    // "type", "code", "user_type" and "status" of the messages that name the pairing code.
    static OrderedJsonObject pairedHead(const QString &type, const QString &code);
};
