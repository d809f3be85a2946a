// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the benchmarks share: the median of a run's figures, in-memory preferences, and the bare
// deciphering loop that serves as a baseline.

#include "core/platform.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <vector>

// The time since `timer` started, in ms.
inline double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Rendering as the UI tests render: offscreen, with Qt Quick's software renderer, unless the
// environment names another platform or backend. Called before the application object is made.
inline void renderOffscreenUnlessTold()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// The middle value (the upper one of an even count); `values` must not be empty.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Preferences in memory; the production store is the host's.
class BenchPreferences final : public PreferencesStore
{
public:
    QVariantMap values;
    std::optional<QVariant> value(const QString &key) const override
    {
        return values.contains(key) ? std::optional<QVariant>(values.value(key)) : std::nullopt;
    }
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
};

// The fastest form of deciphering many texts under one key with OpenSSL 3: the cipher fetched
// once (EVP_aes_256_cbc() passed to every init looks it up again each time), the key schedule
// made once on one reused context, and each text's own IV set before it.
class BareDecipher
{
public:
    explicit BareDecipher(const QByteArray &key)
        : m_cipher(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr), EVP_CIPHER_free),
          m_context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free)
    {
        EVP_DecryptInit_ex(m_context.get(), m_cipher.get(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), nullptr);
    }
    // Deciphers `size` bytes after the 16-byte IV at `in` into `out`; the plain size, or -1.
    int decipher(const unsigned char *in, int size, unsigned char *out)
    {
        int written = 0;
        int last = 0;
        if (EVP_DecryptInit_ex(m_context.get(), nullptr, nullptr, nullptr, in) != 1
            || EVP_DecryptUpdate(m_context.get(), out, &written, in + 16, size) != 1
            || EVP_DecryptFinal_ex(m_context.get(), out + written, &last) != 1)
            return -1;
        return written + last;
    }

private:
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> m_cipher;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> m_context;
};

// The question texts (Base64 of IV || AES-256-CBC) deciphered by a bare loop: OpenSSL's Base64
// decoding, BareDecipher, Qt's UTF-8 decoding; no checks beyond OpenSSL's, no tasks, no stores.
// The number of plain characters, or -1 when a text does not decipher.
inline qint64 decipherBare(const QByteArray &key, const QStringList &texts)
{
    BareDecipher cipher(key);
    QByteArray decoded;
    QByteArray plain;
    qint64 characters = 0;
    for (const QString &text : texts) {
        const QByteArray latin1 = text.toLatin1();
        decoded.resize(latin1.size() / 4 * 3);
        const int decodedSize = EVP_DecodeBlock(
            reinterpret_cast<unsigned char *>(decoded.data()),
            reinterpret_cast<const unsigned char *>(latin1.constData()), int(latin1.size()));
        // The padding's zero bytes are not part of the text.
        const int padding = int(latin1.endsWith("==") ? 2 : latin1.endsWith('=') ? 1 : 0);
        if (decodedSize < 32 + padding)
            return -1;
        plain.resize(decodedSize);
        const int size = cipher.decipher(
            reinterpret_cast<const unsigned char *>(decoded.constData()),
            decodedSize - padding - 16, reinterpret_cast<unsigned char *>(plain.data()));
        if (size < 0)
            return -1;
        characters += QString::fromUtf8(plain.constData(), size).size();
    }
    return characters;
}
