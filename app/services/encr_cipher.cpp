// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// EncryptionUtil's deciphering of one text with a given key, and the key's making; the lookup of
// K2 (stores, memory, server) is in encr_util.cpp.
#include "core/errors.h"
#include "core/plain_text.h"
#include "core/settings.h"
#include "encr_util.h"

#include <QLibrary>
#include <array>
#include <cstdint>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <stdexcept>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// For each position in a group of four digits, every Latin-1 character's six bits already shifted
// into place, or `notADigit` for a character outside the alphabet. A whole group is then four
// loads and three ORs, and one comparison tells whether all four were digits.
constexpr std::uint32_t notADigit = 0x01000000;
using DigitTable = std::array<std::uint32_t, 256>;
constexpr std::array<DigitTable, 4> digitTables = [] {
    std::array<DigitTable, 4> tables {};
    for (int position = 0; position < 4; ++position) {
        for (int c = 0; c < 256; ++c) {
            const int value = base64Values[size_t(c)];
            tables[size_t(position)][size_t(c)]
                = value < 0 ? notADigit : std::uint32_t(value) << (6 * (3 - position));
        }
    }
    return tables;
}();

bool inAlphabet(char16_t c)
{
    return c < 256 && base64Values[c] >= 0;
}

#if defined(__x86_64__) || defined(__i386__)
#define CORVASSE_BASE64_SSSE3 1
// Sixteen digits at a time, with SSSE3's byte shuffle as a table lookup: every byte checked
// against the alphabet by its two nibbles, turned into its value, and four values packed into
// three bytes. Decodes the whole blocks of sixteen digits of `chars[0, count)` into `out` (at least
// four bytes beyond the last written are writable) up to the first block holding any character
// that is no digit, and returns how many characters it took. Characters beyond Latin-1 become
// bytes 0 or 255 when narrowed, which are no digits either.
__attribute__((target("ssse3"))) qsizetype decodeDigitBlocks(const char16_t *chars, qsizetype count,
                                                             unsigned char *&out)
{
    // For each low nibble, the high nibbles (as bits) that make a digit with it: '+' 2B, '/' 2F,
    // '0'-'9' 30-39, 'A'-'Z' 41-5A, 'a'-'z' 61-7A.
    const __m128i highNibblesOf
        = _mm_setr_epi8(char(0xA8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8),
                        char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF0), char(0x54),
                        char(0x50), char(0x50), char(0x50), char(0x54));
    const __m128i bitOfHighNibble
        = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0);
    // What turns a digit into its value, by high nibble; '/' is the one exception among 2x.
    const __m128i shiftOfHighNibble = _mm_setr_epi8(0, 0, 62 - '+', 52 - '0', -'A', -'A', 26 - 'a',
                                                    26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    qsizetype taken = 0;
    for (; taken + 16 <= count; taken += 16) {
        const __m128i text = _mm_packus_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + taken)),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + taken + 8)));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
        const __m128i low = _mm_and_si128(text, nibble);
        const __m128i allowed = _mm_and_si128(_mm_shuffle_epi8(highNibblesOf, low),
                                              _mm_shuffle_epi8(bitOfHighNibble, high));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(allowed, _mm_setzero_si128())) != 0)
            break;
        const __m128i isSlash = _mm_cmpeq_epi8(text, slash);
        const __m128i shift
            = _mm_or_si128(_mm_andnot_si128(isSlash, _mm_shuffle_epi8(shiftOfHighNibble, high)),
                           _mm_and_si128(isSlash, _mm_set1_epi8(63 - '/')));
        const __m128i values = _mm_add_epi8(text, shift);
        // Two values to twelve bits (v0 * 64 + v1), two of those to 24, then the three bytes of
        // each group in order.
        const __m128i twelves = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i groups = _mm_madd_epi16(twelves, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_shuffle_epi8(groups, pack));
        out += 12;
    }
    return taken;
}
#endif

// The bytes of `text` when it is well-formed Base64: alphabet characters only, then at most two
// '=' that fill its length up to a multiple of four; without '=' any length counts, the last one
// to three characters making zero to two bytes. Nothing for any other text. Reads the UTF-16 text
// itself, in one pass, with no Latin-1 copy first.
std::optional<QByteArray> decodeWellFormedBase64(QStringView text)
{
    const qsizetype size = text.size();
    const char16_t *chars = text.utf16();
    qsizetype digits = size;
    while (digits > 0 && size - digits < 2 && chars[digits - 1] == u'=')
        --digits;
    if (digits < size && size % 4 != 0)
        return std::nullopt; // an '=' earlier on is no digit, and fails below
    const qsizetype rest = digits % 4;
    const qsizetype whole = digits - rest;

    // Four bytes more than the bytes decoded: the fast blocks write sixteen to keep twelve.
    QByteArray bytes(whole / 4 * 3 + 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    qsizetype i = 0;
#ifdef CORVASSE_BASE64_SSSE3
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        i = decodeDigitBlocks(chars, whole, out);
#endif
    for (; i < whole; i += 4) {
        const char16_t c0 = chars[i], c1 = chars[i + 1], c2 = chars[i + 2], c3 = chars[i + 3];
        if ((c0 | c1 | c2 | c3) > 0xFF)
            return std::nullopt;
        const std::uint32_t group
            = digitTables[0][c0] | digitTables[1][c1] | digitTables[2][c2] | digitTables[3][c3];
        if (group >= notADigit)
            return std::nullopt;
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
        out += 3;
    }
    // The last one to three digits: their first rest - 1 bytes are whole.
    std::uint32_t group = 0;
    for (qsizetype k = 0; k < rest; ++k) {
        if (!inAlphabet(chars[whole + k]))
            return std::nullopt;
        group |= digitTables[size_t(k)][chars[whole + k]];
    }
    for (qsizetype k = 0; k + 1 < rest; ++k)
        *out++ = static_cast<unsigned char>(group >> (16 - 8 * k));
    bytes.truncate(out - reinterpret_cast<unsigned char *>(bytes.data()));
    return bytes;
}

// The cipher library (OpenSSL's libcrypto), loaded when the first text is deciphered rather than
// with the application: loading it took start-up about 3 ms, and the first screens decipher
// nothing. The functions used here, each resolved once.
class CipherLibrary
{
public:
    static const CipherLibrary &instance()
    {
        static const CipherLibrary library;
        return library;
    }

    // Why it could not be loaded; empty once it is.
    QString failure;

    decltype(&::ERR_get_error) errGetError = nullptr;
    decltype(&::ERR_error_string_n) errErrorStringN = nullptr;
    decltype(&::ERR_clear_error) errClearError = nullptr;
    decltype(&::EVP_CIPHER_fetch) cipherFetch = nullptr;
    decltype(&::EVP_aes_256_cbc) aes256Cbc = nullptr;
    decltype(&::EVP_CIPHER_CTX_new) contextNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) contextFree = nullptr;
    decltype(&::EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&::EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal = nullptr;

private:
    CipherLibrary()
    {
        // The major version the headers are of: its functions have these signatures.
        QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!library.load()) {
            failure = library.errorString();
            return;
        }
        const auto resolve = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            if (!function && failure.isEmpty())
                failure = QStringLiteral("%1 is missing from %2")
                              .arg(QLatin1String(name), library.fileName());
        };
        resolve(errGetError, "ERR_get_error");
        resolve(errErrorStringN, "ERR_error_string_n");
        resolve(errClearError, "ERR_clear_error");
        resolve(cipherFetch, "EVP_CIPHER_fetch");
        resolve(aes256Cbc, "EVP_aes_256_cbc");
        resolve(contextNew, "EVP_CIPHER_CTX_new");
        resolve(contextFree, "EVP_CIPHER_CTX_free");
        resolve(decryptInit, "EVP_DecryptInit_ex");
        resolve(decryptUpdate, "EVP_DecryptUpdate");
        resolve(decryptFinal, "EVP_DecryptFinal_ex");
        // Kept loaded for the rest of the run (QLibrary leaves it so when it goes).
    }
};

// The cipher library, or an error that says why it cannot be used.
const CipherLibrary &cipherLibrary()
{
    const CipherLibrary &library = CipherLibrary::instance();
    if (!library.failure.isEmpty())
        throw AppError(QStringLiteral("AES-256-CBC: the cipher library cannot be loaded: ")
                       + library.failure);
    return library;
}

// The cipher library's own description of its latest failure, its error queue emptied.
QString cipherError(const char *step)
{
    const CipherLibrary &crypto = CipherLibrary::instance();
    QString detail;
    while (const unsigned long code = crypto.errGetError()) {
        char text[256];
        crypto.errErrorStringN(code, text, sizeof text);
        detail = QString::fromLatin1(text); // the last one is the outermost
    }
    if (detail.isEmpty())
        detail = QStringLiteral("failed");
    return QStringLiteral("AES-256-CBC %1: %2").arg(QLatin1String(step), detail);
}

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const
    {
        CipherLibrary::instance().contextFree(context);
    }
};

// AES-256-CBC, looked up in the cipher library once rather than at every use.
const EVP_CIPHER *aes256Cbc(const CipherLibrary &crypto)
{
    static EVP_CIPHER *const fetched = crypto.cipherFetch(nullptr, "AES-256-CBC", nullptr);
    return fetched ? fetched : crypto.aes256Cbc();
}

// Deciphers `data`, the IV (its first 16 bytes) and the cipher text after it, in place, with
// `context`, whose key schedule is made: the plain bytes take the cipher text's place. Returns
// their number.
qsizetype decipherInPlace(const CipherLibrary &crypto, EVP_CIPHER_CTX *context, QByteArray &data)
{
    crypto.errClearError();
    auto *bytes = reinterpret_cast<unsigned char *>(data.data());
    // Only the IV is new: the key schedule stays.
    if (crypto.decryptInit(context, nullptr, nullptr, nullptr, bytes) != 1)
        throw AppError(cipherError("init"));
    // The cipher keeps its own copy of the IV; the cipher text is read and written in one place,
    // which OpenSSL allows when the two are exactly the same.
    unsigned char *text = bytes + ivSize;
    int written = 0;
    int last = 0;
    if (crypto.decryptUpdate(context, text, &written, text, int(data.size()) - ivSize) != 1)
        throw AppError(cipherError("update"));
    if (crypto.decryptFinal(context, text + written, &last) != 1)
        throw AppError(cipherError("final"));
    return written + last;
}

} // namespace

// Strict Base64: any character outside the alphabet, bad padding or a bad length fails. A text
// that is not well-formed is handed to Qt's strict decoder, which tells what is wrong with it.
QByteArray EncryptionUtil::decodeBase64(const QString &text)
{
    if (std::optional<QByteArray> decoded = decodeWellFormedBase64(text))
        return *std::move(decoded);
    // Anything outside Latin-1 becomes '?', which the strict decoder names an illegal character.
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

struct EncryptionUtil::TextDecipherer::Schedule
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context;
};

EncryptionUtil::TextDecipherer::TextDecipherer(QByteArray key) : m_key(std::move(key)) { }

EncryptionUtil::TextDecipherer::~TextDecipherer() = default;

QString EncryptionUtil::TextDecipherer::decipher(const QString &text)
{
    QByteArray data = decodeBase64(text);
    if (data.size() < ivSize)
        throw std::invalid_argument("Cipher text is too short");
    if (m_key.size() != keySize)
        throw std::invalid_argument("AES-256 needs a 32-byte key");
    const CipherLibrary &crypto = cipherLibrary();
    if (!m_schedule) {
        crypto.errClearError();
        auto schedule = std::make_unique<Schedule>();
        schedule->context.reset(crypto.contextNew());
        if (!schedule->context)
            throw AppError(cipherError("context"));
        if (crypto.decryptInit(schedule->context.get(), aes256Cbc(crypto), nullptr,
                               reinterpret_cast<const unsigned char *>(m_key.constData()), nullptr)
            != 1)
            throw AppError(cipherError("init"));
        m_schedule = std::move(schedule);
    }
    qsizetype plainSize = 0;
    try {
        plainSize = decipherInPlace(crypto, m_schedule->context.get(), data);
    } catch (...) {
        // A context that failed starts the next text afresh.
        m_schedule.reset();
        throw;
    }
    // A malformed sequence becomes U+FFFD.
    return PlainText::fromUtf8(QByteArrayView(data.constData() + ivSize, plainSize));
}

QString EncryptionUtil::decipherText(const QByteArray &key, const QString &text)
{
    return TextDecipherer(key).decipher(text);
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
