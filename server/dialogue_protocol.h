#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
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

} // namespace dialogue
