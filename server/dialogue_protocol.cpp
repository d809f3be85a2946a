// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "dialogue_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace dialogue {

namespace {

// One value as compact JSON, escaped as QJsonDocument escapes it.
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument holds only an array or an object at its top level, so a single value is
    // wrapped in an array and the brackets are cut off: 3 becomes [3], then 3.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // without the brackets
}

} // namespace

QString frame(std::initializer_list<Member> members)
{
    QByteArray text = "{";
    for (const Member &member : members) {
        // More than the opening brace means that a member has been written already, so a comma is
        // due.
        if (text.size() > 1)
            text += ',';
        text += jsonText(member.first.toString()) + ':' + jsonText(member.second);
    }
    text += '}';
    return QString::fromUtf8(text);
}

QString statusFrame(Pairing pairing)
{
    return frame({ { u"type", u"status"_s }, { u"status", int(pairing) } });
}

QString errorFrame(const QString &text)
{
    return frame({ { u"type", u"error"_s }, { u"message", text } });
}

std::optional<QJsonObject> objectOf(const QString &frameText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frameText.toUtf8(), &error);
    // An array such as [1] parses without error but is no message, so both checks are needed.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// "status" is missing from both lists because readIncoming() handles it before it looks at them.
// The list is static, so the reference stays valid.
const QStringList &teacherRelays()
{
    static const QStringList types { u"select_start"_s, u"question"_s, u"animate"_s, u"timer"_s };
    return types;
}

const QStringList &studentRelays()
{
    static const QStringList types { u"confirm"_s, u"select_done"_s, u"timer"_s };
    return types;
}

Incoming readIncoming(const QString &frameText, const QStringList &relays)
{
    const std::optional<QJsonObject> message = objectOf(frameText);
    if (!message)
        return { Incoming::Kind::NotObject, {} };
    const QJsonValue typeValue = message->value(u"type"_s);
    // A missing "type" reads as undefined, which is no string either, so {} and {"type":1} both
    // end here.
    if (!typeValue.isString())
        return { Incoming::Kind::NoType, {} };
    const QString type = typeValue.toString();
    if (type == u"status"_s)
        return { Incoming::Kind::Status, type };
    if (!relays.contains(type))
        return { Incoming::Kind::Unsupported, type };
    return { Incoming::Kind::Relay, type };
}

} // namespace dialogue
