#pragma once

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
};
