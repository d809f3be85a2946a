// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <utility>

// The dialogue channel between a teacher's client and a student client, as the practice server
// and the student simulator both speak it. Every message is one text frame holding one JSON
// object with a "type".
namespace dialogue {

inline constexpr QStringView path = u"/ws/dialogue";

// The pairing state that "status" messages carry.
enum class Pairing {
    None = 0,
    TeacherAlone = 1, // the teacher's client waits for the student client
    TeacherGone = 2, // the student client waits for the teacher's client
    Paired = 3,
};

// The text of one frame: an object of these members, as compact JSON with the keys in the order
// given (QJsonObject would sort them).
using Member = std::pair<QStringView, QJsonValue>;
QString frame(std::initializer_list<Member> members);
// {"type":"status","status":N}
QString statusFrame(Pairing pairing);
// {"type":"error","message":text}
QString errorFrame(const QString &text);

// The object a frame holds, or nothing when it is not JSON or not an object.
std::optional<QJsonObject> objectOf(const QString &frameText);

// The types each side may have relayed to the other; everything else but "status" is refused.
const QStringList &teacherRelays();
const QStringList &studentRelays();

// What a frame received from a member of a pair asks of the channel.
struct Incoming
{
    enum class Kind {
        NotObject, // not JSON, or not an object
        NoType, // no "type", or one that is not a text
        Status, // the pairing now
        Relay, // to be passed to the other side as it came
        Unsupported, // a type the sender may not send
    };
    Kind kind = Kind::NotObject;
    QString type; // Status, Relay, Unsupported: the "type" member
};
// Reads a frame from a member who may have `relays` relayed.
Incoming readIncoming(const QString &frameText, const QStringList &relays);

} // namespace dialogue
