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

namespace {
// A single value as compact JSON, written by QJsonDocument inside a one-element array so that
// texts and numbers get exactly its escaping and number forms.
QByteArray writeValue(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

// The compact JSON writer of jsonText, character for character what QJsonDocument writes, but
// straight into UTF-16: QJsonDocument writes UTF-8 that then has to be read back, which for a
// unit's 1.3 MB question list took eight times as long.
void appendJsonText(QString &out, const QString &text)
{
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    const char16_t *run = begin; // the characters not yet copied
    const qsizetype start = out.size();
    out.append(u'"');
    for (const char16_t *at = begin; at != end; ++at) {
        const char16_t c = *at;
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && at + 1 != end && QChar::isLowSurrogate(at[1])) {
            ++at;
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // Half of a pair on its own: the whole text as QJsonDocument writes it.
            out.truncate(start);
            out.append(QString::fromUtf8(writeValue(QJsonValue(text))));
            return;
        }
        out.append(QStringView(run, at));
        switch (c) {
        case u'"':
            out.append(u"\\\"");
            break;
        case u'\\':
            out.append(u"\\\\");
            break;
        case u'\b':
            out.append(u"\\b");
            break;
        case u'\f':
            out.append(u"\\f");
            break;
        case u'\n':
            out.append(u"\\n");
            break;
        case u'\r':
            out.append(u"\\r");
            break;
        case u'\t':
            out.append(u"\\t");
            break;
        default: {
            static constexpr char16_t digits[] = u"0123456789abcdef";
            const char16_t escaped[] = { u'\\', u'u', u'0', u'0', digits[c >> 4], digits[c & 0xf] };
            out.append(QStringView(escaped, 6));
        }
        }
        run = at + 1;
    }
    out.append(QStringView(run, end));
    out.append(u'"');
}

void appendJson(QString &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        appendJsonText(out, value.toString());
        return;
    case QJsonValue::Array: {
        out.append(u'[');
        const QJsonArray array = value.toArray();
        for (auto it = array.constBegin(); it != array.constEnd(); ++it) {
            if (it != array.constBegin())
                out.append(u',');
            appendJson(out, *it);
        }
        out.append(u']');
        return;
    }
    case QJsonValue::Object: {
        out.append(u'{');
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin())
                out.append(u',');
            appendJsonText(out, it.key());
            out.append(u':');
            appendJson(out, it.value());
        }
        out.append(u'}');
        return;
    }
    case QJsonValue::Bool:
        out.append(value.toBool() ? u"true" : u"false");
        return;
    case QJsonValue::Double: {
        // Integers the parser read as such are written whole; other numbers in their shortest
        // form, and what is not finite as null.
        const QVariant stored = value.toVariant();
        if (stored.typeId() == QMetaType::LongLong) {
            out.append(QString::number(stored.toLongLong()));
            return;
        }
        const double number = value.toDouble();
        out.append(std::isfinite(number)
                       ? QString::number(number, 'g', QLocale::FloatingPointShortest)
                       : QStringLiteral("null"));
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    out.append(u"null");
}
} // namespace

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
    case QJsonValue::Object: {
        QString text;
        appendJson(text, value);
        return text;
    }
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
