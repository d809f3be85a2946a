// EncryptionUtil's deciphering of one text with a given key, and the key's making; the lookup of
// K2 (stores, memory, server) is in encr_util.cpp.
#include "core/errors.h"
#include "core/settings.h"
#include "encr_util.h"

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace {
constexpr int ivSize = 16;
constexpr int keySize = 32;

// The value of each character of the Base64 alphabet; -1 for every other byte.
constexpr std::array<signed char, 256> base64Values = [] {
    std::array<signed char, 256> values {};
    values.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return values;
}();

bool inAlphabet(char c)
{
    return base64Values[static_cast<unsigned char>(c)] >= 0;
}

// The bytes of `text` when it is well-formed Base64: alphabet characters only, then at most two
// '=' that fill its length up to a multiple of four; without '=' any length counts, the last one
// to three characters making zero to two bytes. Nothing for any other text.
//
// EVP_DecodeBlock rejects every byte outside the alphabet inside the text but reads '=' anywhere
// as a zero digit and skips white space at the ends; those cases are ruled out here, with one
// search for '=' and a look at the ends, so the whole text is read only once, by OpenSSL.
std::optional<QByteArray> decodeWellFormedBase64(const QByteArray &text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return QByteArray();
    if (size > std::numeric_limits<int>::max() - 3)
        return std::nullopt;
    const char *chars = text.constData();
    qsizetype padding = 0;
    if (const void *equals = std::memchr(chars, '=', size_t(size))) {
        const qsizetype at = static_cast<const char *>(equals) - chars;
        if (size % 4 != 0 || at < size - 2 || (at == size - 2 && chars[size - 1] != '='))
            return std::nullopt;
        padding = size - at;
    }
    const qsizetype digits = size - padding;
    const qsizetype rest = digits % 4;
    const qsizetype whole = digits - rest;
    if (!inAlphabet(chars[0]) || !inAlphabet(chars[digits - 1]))
        return std::nullopt;

    QByteArray bytes(whole / 4 * 3 + 3, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    int written = 0;
    if (whole > 0) {
        written = EVP_DecodeBlock(out, reinterpret_cast<const unsigned char *>(chars), int(whole));
        if (written < 0)
            return std::nullopt;
    }
    if (rest > 0) {
        // The last digits, filled up with zero digits: their first rest - 1 bytes are whole.
        unsigned char block[4] = { 'A', 'A', 'A', 'A' };
        for (qsizetype i = 0; i < rest; ++i) {
            if (!inAlphabet(chars[whole + i]))
                return std::nullopt;
            block[i] = static_cast<unsigned char>(chars[whole + i]);
        }
        unsigned char last[3];
        if (EVP_DecodeBlock(last, block, 4) != 3)
            return std::nullopt;
        std::memcpy(out + written, last, size_t(rest - 1));
        written += int(rest - 1);
    }
    bytes.truncate(written);
    return bytes;
}

// The cipher library's own description of its latest failure, its error queue emptied.
QString cipherError(const char *step)
{
    QString detail;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        detail = QString::fromLatin1(text); // the last one is the outermost
    }
    if (detail.isEmpty())
        detail = QStringLiteral("failed");
    return QStringLiteral("AES-256-CBC %1: %2").arg(QLatin1String(step), detail);
}

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// AES-256-CBC, looked up in the cipher library once rather than at every use.
const EVP_CIPHER *aes256Cbc()
{
    static EVP_CIPHER *const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return fetched ? fetched : EVP_aes_256_cbc();
}

// The plain bytes of `data`: the IV (its first 16 bytes) and the cipher text after it.
QByteArray decipher(const QByteArray &key, const QByteArray &data)
{
    if (key.size() != keySize)
        throw std::invalid_argument("AES-256 needs a 32-byte key");
    ERR_clear_error();
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        throw AppError(cipherError("context"));
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(data.constData());
    if (EVP_DecryptInit_ex(context.get(), aes256Cbc(), nullptr, keyBytes, ivBytes) != 1)
        throw AppError(cipherError("init"));

    const int cipherSize = int(data.size()) - ivSize;
    QByteArray plain(cipherSize + ivSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int written = 0;
    int last = 0;
    if (EVP_DecryptUpdate(context.get(), out, &written, ivBytes + ivSize, cipherSize) != 1)
        throw AppError(cipherError("update"));
    if (EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1)
        throw AppError(cipherError("final"));
    plain.truncate(written + last);
    return plain;
}

} // namespace

// Strict Base64: any character outside the alphabet, bad padding or a bad length fails. A text
// that is not well-formed is handed to Qt's strict decoder, which tells what is wrong with it.
QByteArray EncryptionUtil::decodeBase64(const QString &text)
{
    const QByteArray latin1 = text.toLatin1(); // anything outside Latin-1 becomes '?'
    if (std::optional<QByteArray> decoded = decodeWellFormedBase64(latin1))
        return *std::move(decoded);
    const auto result
        = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
    switch (result.decodingStatus) {
    case QByteArray::Base64DecodingStatus::Ok:
        return result.decoded;
    case QByteArray::Base64DecodingStatus::IllegalInputLength:
        throw std::invalid_argument("Invalid Base64 text: illegal length");
    case QByteArray::Base64DecodingStatus::IllegalCharacter:
        throw std::invalid_argument("Invalid Base64 text: illegal character");
    case QByteArray::Base64DecodingStatus::IllegalPadding:
        throw std::invalid_argument("Invalid Base64 text: illegal padding");
    }
    throw std::invalid_argument("Invalid Base64 text");
}

QString EncryptionUtil::decipherText(const QByteArray &key, const QString &text)
{
    const QByteArray data = decodeBase64(text);
    if (data.size() < ivSize)
        throw std::invalid_argument("Cipher text is too short");
    // A malformed sequence becomes U+FFFD.
    return QString::fromUtf8(decipher(key, data));
}

QByteArray EncryptionUtil::combineKey(const QString &k2)
{
    return xorBytes(decodeBase64(Settings::current().k1), decodeBase64(k2));
}

QByteArray EncryptionUtil::xorBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        throw std::invalid_argument("Lists must have the same length for XOR");
    QByteArray result(a.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < a.size(); ++i)
        result[i] = char(a[i] ^ b[i]);
    return result;
}
