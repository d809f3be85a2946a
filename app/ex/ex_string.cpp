// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "ex_string.h"

#include <algorithm>
#include <stdexcept>

QColor ExString::toColor(QStringView text)
{
    if (text.startsWith(u'#'))
        text = text.mid(1);
    // Only hexadecimal digits: toUInt would also accept a sign or a "0x" prefix.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    bool ok = false;
    const qulonglong value = digitsOnly ? text.toULongLong(&ok, 16) : 0;
    if (!ok)
        throw std::invalid_argument("not a hexadecimal colour text: "
                                    + text.toString().toStdString());
    return QColor::fromRgba(QRgb((value + 0xFF000000ULL) & 0xFFFFFFFFULL));
}
