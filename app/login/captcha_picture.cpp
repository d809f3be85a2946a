// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "captcha_picture.h"

// Cuts the Base64 part out of a captcha text and returns its raw bytes.
QByteArray base64ToImage(const QString &text)
{
    // Without a comma lastIndexOf gives -1, so mid(0) keeps the whole text.
    const QString encoded = text.mid(text.lastIndexOf(u',') + 1);
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}
