// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Reading plain texts that come from outside: decimal numbers and UTF-8.
class PlainText
{
public:
    // The integer a text of decimal digits stands for, with an optional sign ("12", "-3", "+7");
    // nothing for any other text (white space included) or one beyond qint64.
    static std::optional<qint64> toDecimal(QStringView text);
    // The text QString::fromUtf8 makes of `bytes`, made faster for text that is mostly not ASCII
    // (Chinese answers run three bytes a character). Well-formed UTF-8 is decoded here; a byte
    // order mark at the start or any malformed sequence leaves the whole text to Qt's decoder, so
    // the result is always Qt's own.
    static QString fromUtf8(QByteArrayView bytes);
};
