#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QString>
#include <optional>

class ExString
{
public:
    // "#516bfa" or "516bfa" → opaque 0xFF516BFA. Throws std::invalid_argument for an empty text
    // or one holding a character that is not a hexadecimal digit.
    static QColor toColor(QStringView text);
    // The integer a text of decimal digits stands for, with an optional sign ("12", "-3", "+7");
    // nothing for any other text or one beyond qint64.
    static std::optional<qint64> toDecimal(const QString &text);
    // The text QString::fromUtf8 makes of `bytes`, made faster for text that is mostly not ASCII
    // (Chinese answers run three bytes a character). Well-formed UTF-8 is decoded here; a byte
    // order mark at the start or any malformed sequence leaves the whole text to Qt's decoder, so
    // the result is always Qt's own.
    static QString fromUtf8(QByteArrayView bytes);
};
