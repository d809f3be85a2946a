#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One decoded message of the dialogue channel as the teacher's client reads it: what
// HomeLogic::handleIncomingMessage acts on. Reading never fails; a message that cannot be used
// reads as the kind that says so.
struct ChannelMessage
{
    enum class Kind {
        confirm, // the student client confirmed the pairing
        timer, // the seconds the student client's countdown shows
        status, // the pairing status changed
        selectDone, // the student chose a unit
        badUnit, // "select_done" without a decimal unit id
        error, // the server refused something
        unknown, // any other type, or none
    };

    Kind kind = Kind::unknown;
    // As text (jsonText): confirm: the student; timer: the seconds; selectDone, badUnit: the unit
    // id as sent; error: the message; unknown: the type as sent.
    QString text;
    QString status; // status: the pairing status text
    qint64 unitId = 0; // selectDone
    bool signsOut = false; // error: it concerns the sign-in, which no longer holds

    static ChannelMessage read(const QJsonObject &message);
    // The status text for a pairing code of a "status" message.
    static QString statusText(const QJsonValue &code);
};
