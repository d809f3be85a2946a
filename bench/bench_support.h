// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the benchmarks share: the median of a run's figures, in-memory preferences, and the bare
// deciphering loop that serves as a baseline.

#include "core/platform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <vector>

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

// The question texts (Base64 of IV || AES-256-CBC) deciphered by a bare loop: OpenSSL's Base64
// decoding, one reused EVP context, Qt's UTF-8 decoding; no checks beyond OpenSSL's, no tasks, no
// stores. The number of plain characters, or -1 when a text does not decipher.
inline qint64 decipherBare(const QByteArray &key, const QStringList &texts)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    QByteArray decoded;
    QByteArray plain;
    qint64 characters = 0;
    for (const QString &text : texts) {
        const QByteArray latin1 = text.toLatin1();
        decoded.resize(latin1.size() / 4 * 3);
        const int size = EVP_DecodeBlock(
            reinterpret_cast<unsigned char *>(decoded.data()),
            reinterpret_cast<const unsigned char *>(latin1.constData()), int(latin1.size()));
        // The padding's zero bytes are not part of the text.
        const int padding = int(latin1.endsWith("==") ? 2 : latin1.endsWith('=') ? 1 : 0);
        if (size < 32 + padding)
            return -1;
        plain.resize(size);
        auto *out = reinterpret_cast<unsigned char *>(plain.data());
        const auto *in = reinterpret_cast<const unsigned char *>(decoded.constData());
        int written = 0;
        int last = 0;
        if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char *>(key.constData()), in)
                != 1
            || EVP_DecryptUpdate(context.get(), out, &written, in + 16, size - padding - 16) != 1
            || EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1)
            return -1;
        characters += QString::fromUtf8(plain.constData(), written + last).size();
    }
    return characters;
}
