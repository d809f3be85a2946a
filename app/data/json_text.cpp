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
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// A single value as compact JSON, written by QJsonDocument inside a one-element array so that
// texts and numbers get exactly its escaping and number forms.
QByteArray writeValue(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

// The compact JSON writer of jsonText and jsonUtf8, character for character what QJsonDocument
// writes, but straight into the text wanted: QJsonDocument writes UTF-8 that jsonText would then
// have to read back, which for a unit's 1.3 MB question list took eight times as long.

// Where the writer's text goes: UTF-16.
struct Utf16Text
{
    QString &text;

    void ascii(char c) { text.append(QLatin1Char(c)); }
    void ascii(QLatin1StringView part) { text.append(part); }
    void characters(QStringView part) { text.append(part); }
    void utf8(const QByteArray &part) { text.append(QString::fromUtf8(part)); }
    qsizetype size() const { return text.size(); }
    void truncate(qsizetype size) { text.truncate(size); }
};

// Where the writer's text goes: UTF-8.
struct Utf8Text
{
    QByteArray &text;

    void ascii(char c) { text.append(c); }
    void ascii(QLatin1StringView part) { text.append(part.data(), part.size()); }
    void characters(QStringView part) { text.append(part.toUtf8()); }
    void utf8(const QByteArray &part) { text.append(part); }
    qsizetype size() const { return text.size(); }
    void truncate(qsizetype size) { text.truncate(size); }
};

// Whether a character is written as it is: not a control character, quote or backslash, and not
// half of a surrogate pair (pairs are looked at whole).
bool writtenAsItIs(char16_t c)
{
    return c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c);
}

// The letter of a character's two-character escape (\" \\ \b \f \n \r \t); 0 for a control
// character written \u00XX.
char shortEscape(char16_t c)
{
    switch (c) {
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    default:
        return 0;
    }
}

// The first character from `at` on that is not written as it is, or `end`.
const char16_t *skipWrittenAsItIs(const char16_t *at, const char16_t *end)
{
#if defined(__SSE2__)
    // Eight at a time: texts are long and seldom need escapes.
    const __m128i belowSpace = _mm_set1_epi16(0x1F);
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    const __m128i zero = _mm_setzero_si128();
    while (end - at >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, belowSpace), zero);
        const __m128i marks
            = _mm_or_si128(_mm_cmpeq_epi16(chars, quote), _mm_cmpeq_epi16(chars, backslash));
        const __m128i half = _mm_cmpeq_epi16(_mm_and_si128(chars, surrogateBits), surrogate);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, marks), half)) != 0)
            break;
        at += 8;
    }
#endif
    while (at != end && writtenAsItIs(*at))
        ++at;
    return at;
}

template<typename Text> void appendJsonText(Text &out, const QString &text)
{
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    const char16_t *run = begin; // the characters not yet copied
    const qsizetype start = out.size();
    out.ascii('"');
    for (const char16_t *at = skipWrittenAsItIs(begin, end); at != end;
         at = skipWrittenAsItIs(at, end)) {
        const char16_t c = *at;
        if (QChar::isHighSurrogate(c) && at + 1 != end && QChar::isLowSurrogate(at[1])) {
            at += 2;
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // Half of a pair on its own: the whole text as QJsonDocument writes it.
            out.truncate(start);
            out.utf8(writeValue(QJsonValue(text)));
            return;
        }
        out.characters(QStringView(run, at));
        if (const char letter = shortEscape(c)) {
            const char escaped[] = { '\\', letter };
            out.ascii(QLatin1StringView(escaped, 2));
        } else {
            static constexpr char digits[] = "0123456789abcdef";
            const char escaped[] = { '\\', 'u', '0', '0', digits[c >> 4], digits[c & 0xf] };
            out.ascii(QLatin1StringView(escaped, 6));
        }
        run = ++at;
    }
    out.characters(QStringView(run, end));
    out.ascii('"');
}

template<typename Text> void appendJson(Text &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        appendJsonText(out, value.toString());
        return;
    case QJsonValue::Array: {
        out.ascii('[');
        const QJsonArray array = value.toArray();
        for (auto it = array.constBegin(); it != array.constEnd(); ++it) {
            if (it != array.constBegin())
                out.ascii(',');
            appendJson(out, *it);
        }
        out.ascii(']');
        return;
    }
    case QJsonValue::Object: {
        out.ascii('{');
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin())
                out.ascii(',');
            appendJsonText(out, it.key());
            out.ascii(':');
            appendJson(out, it.value());
        }
        out.ascii('}');
        return;
    }
    case QJsonValue::Bool:
        out.ascii(value.toBool() ? "true"_L1 : "false"_L1);
        return;
    case QJsonValue::Double: {
        // Integers the parser read as such are written whole; other numbers in their shortest
        // form, and what is not finite as null.
        const QVariant stored = value.toVariant();
        const double number = value.toDouble();
        const QByteArray written = stored.typeId() == QMetaType::LongLong
            ? QByteArray::number(stored.toLongLong())
            : std::isfinite(number)
            ? QByteArray::number(number, 'g', QLocale::FloatingPointShortest)
            : QByteArrayLiteral("null");
        out.ascii(QLatin1StringView(written));
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    out.ascii("null"_L1);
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
        Utf16Text out { text };
        appendJson(out, value);
        return text;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QByteArray jsonUtf8(const QJsonValue &value)
{
    if (!value.isArray() && !value.isObject())
        return jsonText(value).toUtf8();
    QByteArray text;
    Utf8Text out { text };
    appendJson(out, value);
    return text;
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
