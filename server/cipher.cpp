// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "cipher.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace Qt::StringLiterals;

QByteArray KeyHalves::aesKey() const
{
    // Each key byte is the XOR of the bytes at the same place in both halves: 0x0f and 0xf0 give
    // 0xff. The key is as long as k1, and bytes past the end of a shorter k2 stay zero.
    QByteArray key(k1.size(), '\0');
    for (qsizetype i = 0; i < k1.size() && i < k2.size(); ++i)
        key[i] = static_cast<char>(k1.at(i) ^ k2.at(i));
    return key;
}

namespace cipher {

namespace {

std::optional<QByteArray> decodeHalf(const QString &text, const QString &name, QString *error)
{
    // Without the abort option, characters outside the alphabet would be skipped and a mistyped
    // half could still decode.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *error = name + u" is not valid Base64"_s;
        return std::nullopt;
    }
    if (decoded.decoded.size() != keyHalfSize) {
        *error
            = name + u" must decode to 32 bytes, not "_s + QString::number(decoded.decoded.size());
        return std::nullopt;
    }
    return decoded.decoded;
}

} // namespace

// On failure `error` names the first bad half; k2 is not looked at when k1 fails. `error` must
// point to a string, and success leaves it untouched.
std::optional<KeyHalves> keyHalvesFromBase64(const QString &k1, const QString &k2, QString *error)
{
    const auto half1 = decodeHalf(k1, u"k1"_s, error);
    if (!half1)
        return std::nullopt;
    const auto half2 = decodeHalf(k2, u"k2"_s, error);
    if (!half2)
        return std::nullopt;
    return KeyHalves { *half1, *half2 };
}

std::optional<KeyHalves> readKeyFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read the key file "_s + path + u": "_s + file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Gives an empty object when the document holds something else, so the lookups below work
    // before the document's kind is known.
    const QJsonObject object = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || !object.value(u"k1"_s).isString() || !object.value(u"k2"_s).isString()) {
        *error = u"the key file "_s + path + u" must be a JSON object with texts k1 and k2"_s;
        return std::nullopt;
    }
    // Collects the reason separately so that the path can go in front of it, as in "the key file
    // keys.json: k2 is not valid Base64".
    QString detail;
    auto halves = keyHalvesFromBase64(object.value(u"k1"_s).toString(),
                                      object.value(u"k2"_s).toString(), &detail);
    if (!halves)
        *error = u"the key file "_s + path + u": "_s + detail;
    return halves;
}

std::optional<QString> encryptText(const QByteArray &key, const QString &plain)
{
    // XOR keeps the length, so the whole key is as long as one half. OpenSSL gets only a pointer
    // and would read past the end of a shorter key.
    if (key.size() != keyHalfSize)
        return std::nullopt;

    const QByteArray input = plain.toUtf8();
    QByteArray out(ivSize + input.size() + ivSize, '\0'); // IV, then at most one block of padding
    // Points into `out`, which must not be resized until encryption is done.
    auto *iv = reinterpret_cast<unsigned char *>(out.data());
    // A fresh IV per call makes equal texts encrypt differently. It travels in front of the
    // ciphertext because decryption needs it.
    if (RAND_bytes(iv, ivSize) != 1)
        return std::nullopt;

    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), iv)
            != 1)
        return std::nullopt;

    auto *cipherText = iv + ivSize;
    int written = 0;
    if (EVP_EncryptUpdate(ctx.get(), cipherText, &written,
                          reinterpret_cast<const unsigned char *>(input.constData()),
                          static_cast<int>(input.size()))
        != 1)
        return std::nullopt;
    int finalWritten = 0;
    // EncryptUpdate writes whole blocks only; this adds the last, padded one. A 20-byte text gives
    // 16 bytes there and 16 here, an empty text 0 and 16.
    if (EVP_EncryptFinal_ex(ctx.get(), cipherText + written, &finalWritten) != 1)
        return std::nullopt;

    // Cuts the unused reserve: with a 16-byte IV, a 20-byte text reserves 52 bytes and keeps 48.
    out.truncate(ivSize + written + finalWritten);
    return QString::fromLatin1(out.toBase64());
}

} // namespace cipher
