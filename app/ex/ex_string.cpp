#include "ex_string.h"

#include <stdexcept>

QColor ExString::toColor(QStringView text)
{
    if (text.startsWith(u'#'))
        text = text.mid(1);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    // toULongLong accepts a leading sign or "0x"; a colour text holds hexadecimal digits only.
    const bool digitsOnly = std::all_of(text.begin(), text.end(), [](QChar c) { return isxdigit(c.unicode()) && c.unicode() < 128; });
    if (text.isEmpty() || !ok || !digitsOnly)
        throw std::invalid_argument("not a hexadecimal colour text: " + text.toString().toStdString());
    return QColor::fromRgba(QRgb((value + 0xFF000000ULL) & 0xFFFFFFFFULL));
}
