#include "encr_util.h"

#include "api/config_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/task.h"

#include <QJsonObject>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace {
constexpr int ivSize = 16;
constexpr int keySize = 32;

// Strict Base64: any character outside the alphabet, bad padding or a bad length fails.
QByteArray decodeBase64(const QString &text)
{
    const auto result
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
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

// The server's key half, from the remote configuration's encryption settings.
QCoro::Task<QString> requestServerKey()
{
    const QJsonValue data = co_await ConfigApi::configEncr();
    const QJsonValue serverKey = data.toObject().value(QStringLiteral("server_key"));
    if (!serverKey.isString())
        throw AppError(QStringLiteral("Failed to fetch K2: Invalid response format"));
    co_return serverKey.toString();
}

QByteArray decipher(const QByteArray &key, const QByteArray &iv, const QByteArray &cipherText)
{
    if (key.size() != keySize)
        throw std::invalid_argument("AES-256 needs a 32-byte key");
    ERR_clear_error();
    const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        throw AppError(cipherError("context"));
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, ivBytes) != 1)
        throw AppError(cipherError("init"));

    QByteArray plain(cipherText.size() + ivSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int written = 0;
    int last = 0;
    if (EVP_DecryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char *>(cipherText.constData()),
                          int(cipherText.size()))
        != 1)
        throw AppError(cipherError("update"));
    if (EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1)
        throw AppError(cipherError("final"));
    plain.truncate(written + last);
    return plain;
}
} // namespace

QCoro::Task<QString> EncryptionUtil::decryptAES256(QString text)
{
    const QString k2 = co_await getK2();
    const QByteArray key = combineKey(k2);
    const QByteArray data = decodeBase64(text);
    if (data.size() < ivSize)
        throw std::invalid_argument("Cipher text is too short");
    const QByteArray plain = decipher(key, data.first(ivSize), data.sliced(ivSize));
    // A malformed sequence becomes U+FFFD.
    co_return QString::fromUtf8(plain);
}

QCoro::Task<QString> EncryptionUtil::getK2()
{
    if (const std::optional<QString> cached = co_await getCachedK2())
        co_return *cached;
    Console::print(QStringLiteral("Fetching K2 from server"));
    const QString k2 = co_await fetchK2FromServer();
    co_await cacheK2(k2);
    co_return k2;
}

QCoro::Task<std::optional<QString>> EncryptionUtil::getCachedK2()
{
    const std::optional<QString> k2
        = co_await Platform::secureStore().read(QString::fromLatin1(cachedK2Key));
    const std::optional<QVariant> expiry
        = Platform::preferences().value(QString::fromLatin1(expiryKey));
    if (!k2 || !expiry)
        co_return std::nullopt;
    bool isNumber = false;
    const qint64 expiryMs = expiry->toLongLong(&isNumber);
    // An expiry equal to the present millisecond still counts.
    if (!isNumber || expiryMs < Clock::instance().nowMs())
        co_return std::nullopt;
    co_return k2;
}

QCoro::Task<> EncryptionUtil::cacheK2(QString k2)
{
    co_await Platform::secureStore().write(QString::fromLatin1(cachedK2Key), k2);
    Platform::preferences().setValue(QString::fromLatin1(expiryKey),
                                     QVariant(Clock::instance().nowMs() + k2LifetimeMs));
}

QCoro::Task<QString> EncryptionUtil::fetchK2FromServer()
{
    const Outcome<QString> key = co_await settle(requestServerKey());
    if (!key)
        throw AppError(QStringLiteral("Error fetching K2: ") + key.errorText());
    co_return key.value();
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
