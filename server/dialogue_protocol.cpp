#include "dialogue_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace dialogue {

namespace {

// One value as compact JSON, escaped as QJsonDocument escapes it.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // without the brackets
}

} // namespace

QString frame(std::initializer_list<Member> members)
{
    QByteArray text = "{";
    for (const Member &member : members) {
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
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace dialogue
