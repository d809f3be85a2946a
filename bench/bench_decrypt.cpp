// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// bench_decrypt: deciphers one practice unit of 500 questions (titles and reference answers of
// realistic length, 1000 texts) with K2 already kept as a practice run deciphers it
// (QuestionReader::readNow: one pass under one key schedule), and the same bytes, already
// Base64-decoded, with a bare OpenSSL EVP loop (the baseline: the cipher fetched once, the key
// schedule made once, only each text's IV set before it); prints the medians and their ratio
// against the target of 3. Also timed: each text through EncryptionUtil::decryptAES256 (as a run
// that has to look K2 up deciphers them), and the bare loop with OpenSSL's Base64 decoding and
// Qt's UTF-8 decoding added (bench_support.h), to tell the decoding's cost from the reader's own
// (strict Base64, the checks, the questions' values).
//
//   bench_decrypt [rounds]   (default 15)

#include "bench_support.h"
#include "core/platform.h"
#include "core/settings.h"
#include "services/encr_util.h"
#include "services/question_reader.h"

#include <QCoreApplication>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace {

// The kept K2 lives in these; the production stores are the host's.
class BenchSecureStore final : public SecureStore
{
public:
    QMap<QString, QString> entries;
    int reads = 0;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        co_return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        entries.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        entries.remove(key);
        co_return;
    }
};

QByteArray randomBytes(QRandomGenerator &random, int size)
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Interview-style Chinese text of about `length` characters.
QString sampleText(QRandomGenerator &random, int length)
{
    static const QStringList phrases {
        QStringLiteral("基层治理"),
        QStringLiteral("群众工作"),
        QStringLiteral("乡村振兴"),
        QStringLiteral("营商环境"),
        QStringLiteral("应急管理"),
        QStringLiteral("数字政府"),
        QStringLiteral("公共服务"),
        QStringLiteral("社会矛盾"),
        QStringLiteral("首先，"),
        QStringLiteral("其次，"),
        QStringLiteral("最后，"),
        QStringLiteral("我认为"),
        QStringLiteral("要坚持以人民为中心，"),
        QStringLiteral("深入调查研究，"),
        QStringLiteral("统筹协调各方力量，"),
        QStringLiteral("建立长效机制。"),
        QStringLiteral("切实解决群众急难愁盼问题。"),
        QStringLiteral("2024年"),
        QStringLiteral("（一）"),
        QStringLiteral("“放管服”改革"),
        QStringLiteral("请谈谈你的看法。"),
    };
    QString text;
    while (text.size() < length)
        text += phrases[random.bounded(int(phrases.size()))];
    return text;
}

QString encipher(const QByteArray &key, const QByteArray &iv, const QString &plain)
{
    const QByteArray bytes = plain.toUtf8();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    QByteArray out(bytes.size() + 32, '\0');
    auto *target = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    EVP_EncryptUpdate(context.get(), target, &written,
                      reinterpret_cast<const unsigned char *>(bytes.constData()),
                      int(bytes.size()));
    EVP_EncryptFinal_ex(context.get(), target + written, &last);
    out.truncate(written + last);
    return QString::fromLatin1(QByteArray(iv + out).toBase64());
}

using Clock = std::chrono::steady_clock;

// All texts through EncryptionUtil, one after the other as a practice run awaits them. With K2
// kept and the stores in memory nothing waits, so the whole unit finishes without an event loop.
qint64 decryptWithUtil(const QStringList &texts)
{
    qint64 characters = -1;
    [](const QStringList &all, qint64 &total) -> QCoro::Task<> {
        qint64 sum = 0;
        for (const QString &text : all)
            sum += (co_await EncryptionUtil::decryptAES256(text)).size();
        total = sum;
    }(texts, characters);
    while (characters < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return characters;
}

// The unit as a practice run with K2 kept reads it.
qint64 readUnit(const QList<QuestionTexts> &unit)
{
    const std::optional<QList<Question>> questions = QuestionReader::readNow(unit);
    if (!questions)
        return -1;
    qint64 characters = 0;
    for (const Question &question : *questions)
        characters += question.title.size() + question.answer.size();
    return characters;
}

// The same cipher texts, already Base64-decoded, through BareDecipher (cipher fetched once, key
// schedule made once, each text's IV set before it).
qint64 decryptBare(const QByteArray &key, const std::vector<QByteArray> &data)
{
    BareDecipher cipher(key);
    QByteArray plain;
    qint64 bytes = 0;
    for (const QByteArray &item : data) {
        plain.resize(item.size());
        const int size = cipher.decipher(reinterpret_cast<const unsigned char *>(item.constData()),
                                         int(item.size()) - 16,
                                         reinterpret_cast<unsigned char *>(plain.data()));
        if (size < 0)
            return -1;
        bytes += size;
    }
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QRandomGenerator random(20240601);
    const QByteArray k1 = randomBytes(random, 32);
    const QByteArray k2 = randomBytes(random, 32);
    QByteArray key(32, '\0');
    for (int i = 0; i < 32; ++i)
        key[i] = char(k1[i] ^ k2[i]);

    Settings settings;
    settings.k1 = QString::fromLatin1(k1.toBase64());
    Settings::setCurrent(settings);
    auto store = std::make_unique<BenchSecureStore>();
    const BenchSecureStore *storeSeen = store.get();
    store->entries.insert(QString::fromLatin1(EncryptionUtil::cachedK2Key),
                          QString::fromLatin1(k2.toBase64()));
    auto preferences = std::make_unique<BenchPreferences>();
    preferences->values.insert(QString::fromLatin1(EncryptionUtil::expiryKey),
                               QVariant(std::numeric_limits<qint64>::max()));
    Platform::registerSecureStore(std::move(store));
    Platform::registerPreferences(std::move(preferences));

    // 500 questions: a title of 40–120 characters and a reference answer of 400–1200.
    QStringList plains;
    QStringList texts;
    std::vector<QByteArray> decoded;
    qint64 cipherBytes = 0;
    for (int question = 0; question < 500; ++question) {
        for (const int length : { 40 + int(random.bounded(81)), 400 + int(random.bounded(801)) }) {
            plains.append(sampleText(random, length));
            texts.append(encipher(key, randomBytes(random, 16), plains.last()));
            decoded.push_back(QByteArray::fromBase64(texts.last().toLatin1()));
            cipherBytes += decoded.back().size();
        }
    }

    QList<QuestionTexts> unit;
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2)
        unit.append({ QJsonValue(), texts.at(i), QJsonValue(), texts.at(i + 1) });

    // Check once that every path deciphers everything (the first decryptAES256 reads K2 from the
    // store and keeps it), then time them.
    qint64 plainCharacters = 0;
    for (const QString &plain : std::as_const(plains))
        plainCharacters += plain.size();
    if (decryptWithUtil(texts) != plainCharacters || readUnit(unit) != plainCharacters
        || decryptBare(key, decoded) < 0 || decipherBare(key, texts) != plainCharacters) {
        std::fprintf(stderr, "bench_decrypt: deciphering failed\n");
        return 1;
    }

    std::vector<double> unitMs;
    std::vector<double> utilMs;
    std::vector<double> bareMs;
    std::vector<double> decodingMs;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        readUnit(unit);
        unitMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        decryptWithUtil(texts);
        utilMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        decryptBare(key, decoded);
        bareMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        decipherBare(key, texts);
        decodingMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    const double reader = median(unitMs);
    const double util = median(utilMs);
    const double bare = median(bareMs);
    const double decoding = median(decodingMs);
    std::printf("unit: 500 questions, %lld texts, %lld cipher bytes, %lld plain characters\n",
                (long long)texts.size(), (long long)cipherBytes, (long long)plainCharacters);
    std::printf("the unit, QuestionReader::readNow  median %8.3f ms per unit  (%.2f us per text)\n",
                reader, reader * 1000.0 / double(texts.size()));
    std::printf("each text, decryptAES256           median %8.3f ms per unit  (%.2f us per text)\n",
                util, util * 1000.0 / double(texts.size()));
    std::printf("bare EVP loop (decoded bytes)      median %8.3f ms per unit  (%.2f us per text)\n",
                bare, bare * 1000.0 / double(texts.size()));
    std::printf("bare EVP + OpenSSL Base64 + UTF-8  median %8.3f ms per unit  (%.2f us per text)\n",
                decoding, decoding * 1000.0 / double(texts.size()));
    std::printf("ratio unit / bare EVP: %.2f   unit / bare with decoding: %.2f   each text / bare "
                "EVP: %.2f  (%d rounds)\n",
                reader / bare, reader / decoding, util / bare, rounds);
    std::printf("target: unit / bare EVP <= 3.00: %s;  secure-store reads in all: %d\n",
                reader / bare <= 3.0 ? "met" : "NOT met", storeSeen->reads);
    return 0;
}
