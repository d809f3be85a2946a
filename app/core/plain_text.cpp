// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "plain_text.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>

std::optional<qint64> PlainText::toDecimal(QStringView text)
{
    // Checked by hand: a pattern's `$` also matches before a final newline, and toLongLong skips
    // white space, so "12\n" would pass either.
    const QStringView digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

namespace {
bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}
} // namespace

QString PlainText::fromUtf8(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    if (size >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF)
        return QString::fromUtf8(bytes); // Qt drops the byte order mark
    // Never more UTF-16 units than bytes: four bytes make the most, two units.
    QString text(size, Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = start;
    const uchar *p = in;
    const uchar *const end = in + size;
    while (p < end) {
        // The common cases while four bytes are readable, with one load and few tests: four ASCII
        // characters, one ASCII character, one three-byte character (lead and both continuation
        // bytes tested at once, then the range). Anything else takes one step below.
        while (end - p >= 4) {
            std::uint32_t word;
            std::memcpy(&word, p, 4);
            word = qFromLittleEndian(word);
            if ((word & 0x80808080) == 0) {
                out[0] = char16_t(word & 0x7F);
                out[1] = char16_t(word >> 8 & 0x7F);
                out[2] = char16_t(word >> 16 & 0x7F);
                out[3] = char16_t(word >> 24);
                out += 4;
                p += 4;
                continue;
            }
            if ((word & 0x80) == 0) {
                *out++ = char16_t(word & 0x7F);
                ++p;
                continue;
            }
            if ((word & 0xC0C0F0) != 0x8080E0)
                break;
            const char32_t c = char32_t(word & 0x0F) << 12 | char32_t(word & 0x3F00) >> 2
                | char32_t(word & 0x3F0000) >> 16;
            if (c < 0x800 || (c & 0xF800) == 0xD800)
                break;
            *out++ = char16_t(c);
            p += 3;
        }
        if (p == end)
            break;
        const uchar lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
            continue;
        }
        const qsizetype left = end - p;
        if ((lead & 0xF0) == 0xE0 && left >= 3 && isContinuation(p[1]) && isContinuation(p[2])) {
            const char32_t c
                = char32_t(lead & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
                *out++ = char16_t(c);
                p += 3;
                continue;
            }
        } else if ((lead & 0xE0) == 0xC0 && left >= 2 && isContinuation(p[1])) {
            const char32_t c = char32_t(lead & 0x1F) << 6 | char32_t(p[1] & 0x3F);
            if (c >= 0x80) {
                *out++ = char16_t(c);
                p += 2;
                continue;
            }
        } else if ((lead & 0xF8) == 0xF0 && left >= 4 && isContinuation(p[1])
                   && isContinuation(p[2]) && isContinuation(p[3])) {
            const char32_t c = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12
                | char32_t(p[2] & 0x3F) << 6 | char32_t(p[3] & 0x3F);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                *out++ = QChar::highSurrogate(c);
                *out++ = QChar::lowSurrogate(c);
                p += 4;
                continue;
            }
        }
        return QString::fromUtf8(bytes); // malformed: Qt's replacement characters
    }
    text.truncate(out - start);
    return text;
}
