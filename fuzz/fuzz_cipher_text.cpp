// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// A question text as the server sends it: strict Base64 of the IV and the AES-256-CBC cipher
// text, deciphered with a fixed key to UTF-8. Also checks the strict Base64 reading against Qt's
// own strict decoder: wherever both accept a text, they give the same bytes; and the fast UTF-8
// decoding against Qt's: always the same text.
#include "core/errors.h"
#include "core/plain_text.h"
#include "fuzz_support.h"
#include "services/encr_util.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray key = QByteArray("0123456789abcdef0123456789ABCDEF");
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = QString::fromUtf8(bytes);
    FUZZ_EXPECT(PlainText::fromUtf8(bytes) == text);
    try {
        EncryptionUtil::decipherText(key, text);
    } catch (const std::invalid_argument &) {
    } catch (const AppError &) { }

    std::optional<QByteArray> mine;
    try {
        mine = EncryptionUtil::decodeBase64(text);
    } catch (const std::invalid_argument &) { }
    const auto qt
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (mine && qt.decodingStatus == QByteArray::Base64DecodingStatus::Ok)
        FUZZ_EXPECT(*mine == qt.decoded);
    // Whatever Qt's strict decoder accepts is accepted.
    if (qt.decodingStatus == QByteArray::Base64DecodingStatus::Ok)
        FUZZ_EXPECT(mine.has_value());
    return 0;
}
