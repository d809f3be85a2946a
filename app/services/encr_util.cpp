#include "encr_util.h"

#include "api/config_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/task.h"

#include <QJsonObject>
#include <array>
#include <coroutine>
#include <cstring>
#include <limits>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <utility>
#include <vector>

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

// Strict Base64: any character outside the alphabet, bad padding or a bad length fails. A text
// that is not well-formed is handed to Qt's strict decoder, which tells what is wrong with it.
QByteArray decodeBase64(const QString &text)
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

// What the secure store held under `cachedK2` when it was read last, or the K2 stored last, kept
// in memory so that deciphering does not read the store for every text: a K2 with its expiry, or
// that nothing usable was stored. It counts only while the stores are the ones it came from; a
// K2 counts only while the stored expiry is still the one it came with and has not passed.
struct KeptK2
{
    std::optional<QString> k2; // nothing: no K2 stored, or only an expired one
    qint64 expiryMs = 0;
    quint64 storeRegistrations = 0;
};
std::optional<KeptK2> keptK2;
// Changes whenever the kept K2 is dropped or replaced, so that a read that started before does
// not keep what it found.
quint64 keptChanges = 0;

void keepK2(std::optional<QString> k2, qint64 expiryMs)
{
    keptK2 = KeptK2 { std::move(k2), expiryMs, Platform::storeRegistrations() };
    ++keptChanges;
}

void dropKeptK2()
{
    keptK2.reset();
    ++keptChanges;
}

// The expiry stored in the preferences, when it is there and a number.
std::optional<qint64> storedExpiryMs()
{
    const std::optional<QVariant> expiry
        = Platform::preferences().value(QString::fromLatin1(EncryptionUtil::expiryKey));
    if (!expiry)
        return std::nullopt;
    bool isNumber = false;
    const qint64 expiryMs = expiry->toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return expiryMs;
}

// The kept K2 while it still counts (an expiry equal to the present millisecond still counts);
// else it is dropped.
const KeptK2 *validKeptK2()
{
    if (!keptK2)
        return nullptr;
    if (keptK2->storeRegistrations != Platform::storeRegistrations()
        || (keptK2->k2
            && (storedExpiryMs() != keptK2->expiryMs
                || keptK2->expiryMs < Clock::instance().nowMs()))) {
        dropKeptK2();
        return nullptr;
    }
    return &*keptK2;
}

// One read of the stored K2 under way, awaited by every lookup that starts before it ends: the
// texts of a unit, deciphered at the same time, share it.
class SharedRead
{
public:
    using Result = Outcome<std::optional<QString>>;

    SharedRead(quint64 registrations, quint64 changes)
        : storeRegistrations(registrations), keptChanges(changes)
    { }

    // What the read found; resumes every waiting lookup.
    void finish(Result result)
    {
        m_result.emplace(std::move(result));
        const std::vector<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
        for (const std::coroutine_handle<> waiter : waiting)
            waiter.resume();
    }

    // What a lookup awaits. It holds the read by a shared pointer, as g++ 12 may await a copy of
    // an awaitable named in a co_await expression.
    struct Wait
    {
        std::shared_ptr<SharedRead> read;
        bool await_ready() const noexcept { return read->m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { read->m_waiting.push_back(waiter); }
        Result await_resume() const { return *read->m_result; }
    };

    const quint64 storeRegistrations;
    const quint64 keptChanges;

private:
    std::optional<Result> m_result;
    std::vector<std::coroutine_handle<>> m_waiting;
};
std::shared_ptr<SharedRead> pendingRead;

QCoro::Task<std::optional<QString>> readStoredK2Once()
{
    co_return co_await Platform::secureStore().read(
        QString::fromLatin1(EncryptionUtil::cachedK2Key));
}

// The stored K2, from the read under way when there is one for the same stores and kept K2,
// else from a new read.
QCoro::Task<std::optional<QString>> readStoredK2()
{
    std::shared_ptr<SharedRead> read = pendingRead;
    if (!read || read->storeRegistrations != Platform::storeRegistrations()
        || read->keptChanges != keptChanges) {
        read = std::make_shared<SharedRead>(Platform::storeRegistrations(), keptChanges);
        pendingRead = read;
        [](std::shared_ptr<SharedRead> reading) -> QCoro::Task<> {
            SharedRead::Result result = co_await settle(readStoredK2Once());
            if (pendingRead == reading)
                pendingRead.reset();
            reading->finish(std::move(result));
        }(read);
    }
    SharedRead::Wait wait { std::move(read) };
    const SharedRead::Result result = co_await wait;
    result.rethrow();
    co_return result.value();
}
} // namespace

QCoro::Task<QString> EncryptionUtil::decryptAES256(QString text)
{
    const QString k2 = co_await getK2();
    const QByteArray key = combineKey(k2);
    const QByteArray data = decodeBase64(text);
    if (data.size() < ivSize)
        throw std::invalid_argument("Cipher text is too short");
    // A malformed sequence becomes U+FFFD.
    co_return QString::fromUtf8(decipher(key, data));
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
    if (const KeptK2 *kept = validKeptK2())
        co_return kept->k2;
    const quint64 changesBefore = keptChanges;
    const std::optional<QString> k2 = co_await readStoredK2();
    const std::optional<QVariant> expiry
        = Platform::preferences().value(QString::fromLatin1(expiryKey));
    bool isNumber = false;
    const qint64 expiryMs = expiry ? expiry->toLongLong(&isNumber) : 0;
    // An expiry equal to the present millisecond still counts.
    const bool usable = k2 && isNumber && expiryMs >= Clock::instance().nowMs();
    if (keptChanges == changesBefore)
        keepK2(usable ? k2 : std::nullopt, expiryMs);
    if (!usable)
        co_return std::nullopt;
    co_return k2;
}

QCoro::Task<> EncryptionUtil::cacheK2(QString k2)
{
    dropKeptK2();
    co_await Platform::secureStore().write(QString::fromLatin1(cachedK2Key), k2);
    const qint64 expiryMs = Clock::instance().nowMs() + k2LifetimeMs;
    Platform::preferences().setValue(QString::fromLatin1(expiryKey), QVariant(expiryMs));
    keepK2(k2, expiryMs);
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
