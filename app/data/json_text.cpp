// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <cmath>

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        if (const std::optional<qint64> integer = exactInteger(value))
            return QString::number(*integer);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<qint64> exactInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers the parser read as such are kept whole, beyond the 53 bits a double holds.
    const QVariant stored = value.toVariant();
    if (stored.typeId() == QMetaType::LongLong)
        return stored.toLongLong();
    // Otherwise a double: whole, and inside qint64's range before it is converted (2^63 itself is
    // already outside).
    const double number = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!(number >= -limit && number < limit) || std::trunc(number) != number)
        return std::nullopt;
    return qint64(number);
}

namespace {
// A single value as compact JSON, written by QJsonDocument inside a one-element array so that
// texts and numbers get exactly its escaping and number forms.
QByteArray writeValue(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}
} // namespace

std::optional<QJsonValue> parseJsonValue(const QByteArray &text)
{
    // Wrapped in an array so that a bare number or text parses too; anything that is not exactly
    // one value ("1,2", "") fails the count.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()
        || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const QJsonValue &value)
{
    return addWritten(key, writeValue(value));
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key, const OrderedJsonObject &object)
{
    return addWritten(key, object.toJson());
}

OrderedJsonObject &OrderedJsonObject::add(const QString &key,
                                          const QList<OrderedJsonObject> &objects)
{
    QByteArray written = "[";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (i > 0)
            written += ',';
        written += objects.at(i).toJson();
    }
    written += ']';
    return addWritten(key, std::move(written));
}

OrderedJsonObject &OrderedJsonObject::addWritten(const QString &key, QByteArray written)
{
    m_members.append({ key, std::move(written) });
    return *this;
}

bool OrderedJsonObject::contains(const QString &key) const
{
    return std::any_of(m_members.cbegin(), m_members.cend(),
                       [&key](const auto &member) { return member.first == key; });
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            text += ',';
        text += writeValue(m_members.at(i).first);
        text += ':';
        text += m_members.at(i).second;
    }
    text += '}';
    return text;
}
