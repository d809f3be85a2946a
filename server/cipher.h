// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Question texts travel enciphered as Base64(IV || AES-256-CBC-PKCS#7(key, IV, UTF-8 text)),
// with a fresh random 16-byte IV per text. The key is the byte-wise XOR of two 32-byte halves:
// K1 is configured in the client, K2 is handed out by the server's question-key endpoint.

struct KeyHalves
{
    QByteArray k1; // 32 bytes
    QByteArray k2; // 32 bytes

    QByteArray aesKey() const;
};

namespace cipher {

constexpr int keyHalfSize = 32;
constexpr int ivSize = 16;

// Both halves as Base64 text; each must decode (strictly) to 32 bytes.
std::optional<KeyHalves> keyHalvesFromBase64(const QString &k1, const QString &k2, QString *error);
// A JSON file {"k1": Base64, "k2": Base64}.
std::optional<KeyHalves> readKeyFile(const QString &path, QString *error);

// Enciphers the UTF-8 bytes of `plain`; nothing when the cipher library fails.
std::optional<QString> encryptText(const QByteArray &key, const QString &plain);

} // namespace cipher
