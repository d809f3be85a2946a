// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QString>

class ExString
{
public:
    // "#516bfa" or "516bfa" → opaque 0xFF516BFA. Throws std::invalid_argument for an empty text
    // or one holding a character that is not a hexadecimal digit.
    static QColor toColor(QStringView text);
};
