// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// EncryptionUtil: question texts enciphered by the practice server, the table of failures, the
// seven-day life of the kept key half on the virtual clock, and decryptions started together.

#include "api/exam_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/settings.h"
#include "data/cache_manager.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "services/encr_util.h"
#include "services/question_reader.h"
#include "test_environment.h"
#include "test_util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <openssl/evp.h>

using namespace Qt::StringLiterals;

namespace {
// Key requests are counted by this path on the server, and the same path is given to the server's
// fault controls, so one constant keeps counting and fault injection aimed at the same endpoint.
const QString encrPath = QStringLiteral("/admin/config/config/encr");
// Compared with whole console lines, so a change of the wording in the code under test breaks
// every fetch count here.
const QString fetchLine = QStringLiteral("Fetching K2 from server");

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    // bounded(256) yields 0 to 255, so every byte value can occur, zero included.
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Base64(iv || AES-256-CBC(key, iv, plain)), made here independently of the code under test.
QString encipher(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
                 bool padding = true)
{
    // The unique_ptr frees the context on return, whatever happens in between.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    // CBC with padding adds 1 to 16 bytes, so 32 spare bytes always suffice: the 5 bytes of
    // "short" get a buffer of 37, of which 16 are used.
    QByteArray out(plain.size() + 32, '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    // Has to come after the init call that sets the cipher and before the final call that acts on
    // it. With padding off, the plain text must be a multiple of 16 bytes; both callers that turn
    // it off pass exactly 16.
    EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);
    EVP_EncryptUpdate(context.get(), bytes, &written,
                      reinterpret_cast<const unsigned char *>(plain.constData()),
                      int(plain.size()));
    // Writes behind what the update already produced. For 5 bytes the update writes 0 and this
    // call 16; for 32 bytes the update writes 32 and this call adds a full block of padding, 48 in
    // all. With padding off it adds nothing.
    EVP_EncryptFinal_ex(context.get(), bytes + written, &last);
    out.truncate(written + last);
    // The IV goes in front, unenciphered, because the reader takes the first 16 bytes as IV and
    // the rest as cipher text.
    return QString::fromLatin1(QByteArray(iv + out).toBase64());
}
} // namespace

// One server process, one pair of key halves and one set of settings serve the whole run, while
// the test environment with its stores and virtual clock is rebuilt around each test row. Most
// tests put a K2 into the stores or leave them empty, start decryptions, move the clock, and then
// judge the result by three traces: the reads of the secure store, the fetch lines on the console
// and the key requests the server counted.
class TestQuestionDecryption : public QObject
{
    Q_OBJECT

    std::optional<TestEnvironment> m_env;
    PracticeServerProcess m_server;
    // Filled once in initTestCase() and handed to each new environment by init().
    Settings m_settings;
    // Both halves are drawn anew for each run. The server is started with them, and the settings
    // get only this one, so the code under test has to find K2 in the store or fetch it.
    const QByteArray m_k1 = randomBytes(32);
    const QByteArray m_k2 = randomBytes(32);

    // The AES key is the bytewise XOR of the two halves, 32 bytes each. It is worked out here
    // separately, so a wrong combination in the code under test shows up as a failed decryption.
    QByteArray aesKey() const
    {
        QByteArray key(32, '\0');
        for (int i = 0; i < 32; ++i)
            key[i] = char(m_k1[i] ^ m_k2[i]);
        return key;
    }
    QString k2Text() const { return QString::fromLatin1(m_k2.toBase64()); }

    // Writes both entries directly, bypassing EncryptionUtil::cacheK2(), so a test can choose any
    // expiry and even a wrong K2. The expiry is an absolute time in milliseconds on the virtual
    // clock, not a duration.
    void keepK2(const QString &k2, qint64 expiryMs)
    {
        m_env->platform.secureStore->entries.insert(QStringLiteral("cachedK2"), k2);
        m_env->platform.preferences->values.insert(QStringLiteral("k2CacheExpirationTimestamp"),
                                                   expiryMs);
    }
    // The server's count when the test began; keyRequests() subtracts it.
    int m_keyRequestsBefore = 0;
    // Requests for the question key since the test began.
    int keyRequests()
    {
        return m_server.requests(QStringLiteral("GET"), encrPath) - m_keyRequestsBefore;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If the server does not start, the macro returns from here with the error text, and Qt
        // Test then runs none of the test functions.
        QVERIFY2(m_server.start({ QStringLiteral("--test-control"),
                                  QStringLiteral("--captcha-answer"), captchaAnswer,
                                  QStringLiteral("--k1"), QString::fromLatin1(m_k1.toBase64()),
                                  QStringLiteral("--k2"), k2Text() }),
                 qPrintable(m_server.errorString()));
        // Read only after the start has succeeded, since the address belongs to the running
        // process.
        m_settings.serverUrl = m_server.baseUrl();
        m_settings.k1 = QString::fromLatin1(m_k1.toBase64());
    }

    // Qt Test calls this before every test function and before every data row, so no row sees the
    // stored K2 or the clock of the one before.
    void init()
    {
        m_env.emplace();
        m_env->useSettings(m_settings);
        m_server.control(QStringLiteral("reset"));
        // Zeroed first because keyRequests() subtracts this very field. With a raw count of 5 and
        // an old value of 2, the new baseline would otherwise become 3 instead of 5.
        m_keyRequestsBefore = 0;
        m_keyRequestsBefore = keyRequests();
    }
    // Runs after a failed row too, so the environment is gone before the next init() builds
    // another.
    void cleanup() { m_env.reset(); }

    // Walks the real chain of calls: sign in, pull the exam, take its first student and first
    // unit, then load that unit's questions. The server sends each text both plain and enciphered,
    // so its own plain fields serve as the expected values.
    void questionsFromTheServerDecipher()
    {
        signIn();
        const QJsonObject exam = runTask(ExamApi::pullExam()).toObject();
        const int examId = exam.value(QStringLiteral("id")).toInt();
        const int studentId = firstStudentId(exam);
        const QJsonObject units
            = runTask(ExamApi::examUnits(QJsonObject { { QStringLiteral("student_id"), studentId },
                                                       { QStringLiteral("exam_id"), examId } }))
                  .toObject();
        const int unitId = units.value(QStringLiteral("lists"))
                               .toArray()
                               .first()
                               .toObject()
                               .value(QStringLiteral("id"))
                               .toInt();
        const QJsonArray questions
            = runTask(
                  ExamApi::examQuestions(QJsonObject { { QStringLiteral("student_id"), studentId },
                                                       { QStringLiteral("exam_id"), examId },
                                                       { QStringLiteral("unit_id"), unitId } }))
                  .toObject()
                  .value(QStringLiteral("questions"))
                  .toArray();
        // An empty list would let the loop below pass without comparing a single text.
        QVERIFY(!questions.isEmpty());

        ConsoleCapture console;
        for (const QJsonValue &item : questions) {
            const QJsonObject question = item.toObject();
            QCOMPARE(runTask(EncryptionUtil::decryptAES256(
                         question.value(QStringLiteral("topic_title_encr")).toString())),
                     question.value(QStringLiteral("topic_title")).toString());
            QCOMPARE(runTask(EncryptionUtil::decryptAES256(
                         question.value(QStringLiteral("topic_answer_encr")).toString())),
                     question.value(QStringLiteral("topic_answer")).toString());
        }
        // Fetched once, then kept for seven days.
        QCOMPARE(console.lines().count(fetchLine), 1);
        QCOMPARE(m_env->platform.secureStore->entries.value(QStringLiteral("cachedK2")), k2Text());
        // Seven days are 7 * 24 * 3600 * 1000 = 604,800,000 ms. The comparison can be exact
        // because this test never advances the virtual clock between the fetch and the check.
        QCOMPARE(
            m_env->platform.preferences->values.value(QStringLiteral("k2CacheExpirationTimestamp"))
                .toLongLong(),
            m_env->clock.nowMs() + 604'800'000);
    }

    // Each row runs through outcomes() in a fresh environment. Where serverAnswer is a null string
    // the server answers as usual, and where k2Kept is true the server should not be asked at all.
    void outcomes_data()
    {
        QTest::addColumn<QString>(
            "serverAnswer"); // replaces the question-key envelope; "500" fails it
        QTest::addColumn<bool>("k2Kept");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // the plain text, or a pattern of the failure
        QTest::addColumn<bool>("fails");

        const QByteArray iv = randomBytes(16);
        const QByteArray key = aesKey();
        // Failures are matched as regular expressions, so the fixed parts of a message are escaped
        // and only an explicit ".*" stays open.
        auto exact = [](const QString &text) { return QRegularExpression::escape(text); };

        QTest::newRow("Chinese text")
            << QString() << true
            << encipher(key, iv, QStringLiteral("请谈谈你对“基层治理”的理解。").toUtf8())
            << QStringLiteral("请谈谈你对“基层治理”的理解。") << false;
        // The 5 bytes are padded to one block of 16, which makes 32 bytes together with the IV.
        QTest::newRow("one block of 32 bytes")
            << QString() << true << encipher(key, iv, "short") << QStringLiteral("short") << false;
        // Each of the two bad bytes becomes its own replacement character. The literal is split
        // because the hex escape would otherwise take the following "c" as another digit.
        QTest::newRow("malformed UTF-8 becomes U+FFFD")
            << QString() << true
            << encipher(key, iv,
                        QByteArray("ab\xff\xfe"
                                   "c"))
            << QStringLiteral("ab\uFFFD\uFFFDc") << false;
        QTest::newRow("two-, three- and four-byte characters")
            << QString() << true << encipher(key, iv, QStringLiteral("é题😀 x").toUtf8())
            << QStringLiteral("é题😀 x") << false;
        // Whatever is not well-formed reads as Qt's decoder reads it.
        const std::pair<const char *, QByteArray> notWellFormed[] = {
            { "byte order mark",
              "\xEF\xBB\xBF"
              "bom" },
            { "character cut off", "cut \xE9\xA2" },
            { "overlong form", "overlong \xC0\x80" },
            { "surrogate", "surrogate \xED\xA0\x80" },
            { "beyond U+10FFFF", "beyond \xF4\x90\x80\x80" },
            { "lone continuation byte", "lone \x80 continuation" },
        };
        // The byte strings are converted from C literals, which end at the first zero byte. The
        // overlong form C0 80 stands for U+0000 without containing one, so it arrives whole.
        for (const auto &[name, bytes] : notWellFormed)
            QTest::addRow("UTF-8 %s", name) << QString() << true << encipher(key, iv, bytes)
                                            << QString::fromUtf8(bytes) << false;
        QTest::newRow("K2 from the server") << QString() << false << encipher(key, iv, "fetched")
                                            << QStringLiteral("fetched") << false;

        // The open part of the pattern covers the server's address, which depends on the process
        // started for this run.
        QTest::newRow("K2 request fails")
            << QStringLiteral("500") << false << encipher(key, iv, "x")
            << exact(QStringLiteral("Error fetching K2: Error transferring "))
                + QStringLiteral(".*")
                + exact(QStringLiteral(
                    "/admin/config/config/encr - server replied: Internal Server Error"))
            << true;
        // The envelope is valid JSON with code 0 but lacks the one field needed, so the format
        // failure appears inside the general fetch failure.
        QTest::newRow("answer without server_key")
            << QStringLiteral(R"({"code":0,"data":{"key":"x"}})") << false << encipher(key, iv, "x")
            << exact(
                   QStringLiteral("Error fetching K2: Failed to fetch K2: Invalid response format"))
            << true;
        // 31 bytes are valid Base64, so the fetch itself succeeds. The failure comes later, when
        // the halves of 32 and 31 bytes are combined, and therefore lacks the "Error fetching K2"
        // prefix.
        QTest::newRow("server_key of 31 bytes")
            << QStringLiteral(R"({"code":0,"data":{"server_key":"%1"}})")
                   .arg(QString::fromLatin1(randomBytes(31).toBase64()))
            << false << encipher(key, iv, "x")
            << exact(QStringLiteral("Lists must have the same length for XOR")) << true;
        QTest::newRow("not Base64")
            << QString() << true << QStringLiteral("q*==")
            << exact(QStringLiteral("Invalid Base64 text: illegal character")) << true;
        // Strict Base64 around the fast decoder: what it would skip or take is refused as before.
        const QString valid = encipher(key, iv, "short"); // 32 bytes: 43 characters and one '='
        const QString illegalCharacter
            = exact(QStringLiteral("Invalid Base64 text: illegal character"));
        // 43 characters without the closing '=' still decipher: missing padding is accepted,
        // unlike misplaced or surplus padding.
        QTest::newRow("padding left out")
            << QString() << true << valid.chopped(1) << QStringLiteral("short") << false;
        // One space plus 43 characters gives 44, a multiple of four, so the length cannot be the
        // reason for the refusal. The line break in the next row is balanced the same way.
        QTest::newRow("space before") << QString() << true << QStringLiteral(" ") + valid.chopped(1)
                                      << illegalCharacter << true;
        QTest::newRow("line break after")
            << QString() << true << valid.chopped(1) + u'\n' << illegalCharacter << true;
        QTest::newRow("character outside Latin-1")
            << QString() << true << valid.left(20) + u'题' + valid.mid(21) << illegalCharacter
            << true;
        // U+0141 has the low byte 0x41, which is 'A'. A decoder that narrowed characters to 8 bits
        // would take it as a valid Base64 digit.
        QTest::newRow("character whose low byte is a digit")
            << QString() << true << valid.left(5) + QChar(0x0141) + valid.mid(6) << illegalCharacter
            << true;
        // Replaces the character at index 20 and keeps the length at 44, so only the position of
        // the '=' is wrong.
        QTest::newRow("'=' inside")
            << QString() << true << valid.left(20) + u'=' + valid.mid(21)
            << exact(QStringLiteral("Invalid Base64 text: illegal padding")) << true;
        // 41 characters and three '=' again make 44; the length fits, but Base64 never ends in
        // more than two.
        QTest::newRow("three '='")
            << QString() << true << valid.left(41) + QStringLiteral("===")
            << exact(QStringLiteral("Invalid Base64 text: illegal padding")) << true;
        // 44 characters plus one make 45. The text now ends in two '=', which alone would be
        // allowed, so the length is what gets reported.
        QTest::newRow("'=' and a bad length")
            << QString() << true << valid + u'='
            << exact(QStringLiteral("Invalid Base64 text: illegal length")) << true;
        // One byte less than an IV, so the text is refused before any deciphering.
        QTest::newRow("15 bytes") << QString() << true
                                  << QString::fromLatin1(randomBytes(15).toBase64())
                                  << exact(QStringLiteral("Cipher text is too short")) << true;
        // Long enough to pass the length check, but no cipher text follows the IV, and OpenSSL
        // finds no final block to take the padding from.
        QTest::newRow("16 bytes: IV only")
            << QString() << true << QString::fromLatin1(iv.toBase64())
            << exact(QStringLiteral("AES-256-CBC final: error:"))
                + QStringLiteral(".*wrong final block length")
            << true;
        // 20 bytes after the IV are one whole block and 4 bytes left over.
        QTest::newRow("not whole blocks")
            << QString() << true << QString::fromLatin1(QByteArray(iv + randomBytes(20)).toBase64())
            << exact(QStringLiteral("AES-256-CBC final: error:"))
                + QStringLiteral(".*wrong final block length")
            << true;
        // Enciphered without padding, the block ends in a zero byte, while a valid padding length
        // lies between 1 and 16.
        QTest::newRow("bad padding")
            << QString() << true << encipher(key, iv, QByteArray(16, '\0'), false)
            << exact(QStringLiteral("AES-256-CBC final: error:")) + QStringLiteral(".*bad decrypt")
            << true;
    }
    void outcomes()
    {
        QFETCH(QString, serverAnswer);
        QFETCH(bool, k2Kept);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, fails);

        // One second ahead is enough, since the virtual clock is not advanced in this test.
        if (k2Kept)
            keepK2(k2Text(), m_env->clock.nowMs() + 1000);
        // The faults are set after init() has reset the server and before the decryption starts. A
        // null serverAnswer matches neither branch and leaves the key endpoint alone.
        if (serverAnswer == u"500")
            m_server.control(
                QStringLiteral("faults"),
                QJsonObject { { QStringLiteral("fail_paths"), QJsonArray { encrPath } } });
        else if (!serverAnswer.isEmpty())
            m_server.control(
                QStringLiteral("faults"),
                QJsonObject { { QStringLiteral("malformed_paths"), QJsonArray { encrPath } },
                              { QStringLiteral("malformed_body"), serverAnswer } });
        ConsoleCapture console;
        Started<QString> decryption(EncryptionUtil::decryptAES256(text));
        QTRY_VERIFY(decryption.done());
        // The anchored pattern must cover the whole message, so extra text before or after it
        // fails the row.
        if (fails) {
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected))
                         .match(decryption.failure())
                         .hasMatch(),
                     qPrintable(decryption.failure()));
        } else {
            QCOMPARE(decryption.failure(), QString());
            QCOMPARE(*decryption.value(), expected);
        }
        // The line counts attempts rather than successes: the rows whose request fails or brings a
        // bad answer expect it once as well.
        QCOMPARE(console.lines().count(fetchLine), k2Kept ? 0 : 1);
    }

    // A unit's questions are read at once, under one key schedule, only while no text needs a
    // lookup of K2; what they read is what the per-text reading gives.
    void aUnitIsReadAtOnceOnlyWithTheKeyAtHand()
    {
        // The four values are plain title, enciphered title, plain answer and enciphered answer,
        // as the expected results below bear out. An empty enciphered answer counts as absent and
        // leads to the placeholder.
        const QList<QuestionTexts> plainOnly { { u"题目"_s, QJsonValue(), QJsonValue(), u""_s } };
        const QList<QuestionTexts> unit {
            { QJsonValue(), encipher(aesKey(), randomBytes(16), "标题一"), u"plain"_s,
              encipher(aesKey(), randomBytes(16), "答案一") },
            { u"plain title"_s, u""_s, QJsonValue(), QJsonValue() },
            { QJsonValue(), QJsonValue(), QJsonValue(), encipher(aesKey(), randomBytes(16), "") },
        };
        // The first question shows that an enciphered answer wins over the plain one. The third
        // has an answer that deciphers to an empty string, which stays empty, while the second has
        // no answer at all and gets the placeholder.
        const QList<Question> expected { { u"标题一"_s, u"答案一"_s },
                                         { u"plain title"_s, u"暂无答案"_s },
                                         { u"未知标题"_s, u""_s } };
        ConsoleCapture console;
        // With nothing to decipher the reading succeeds at once, even though no K2 is kept yet.
        QCOMPARE(QuestionReader::readNow(plainOnly),
                 std::optional(QList<Question> { { u"题目"_s, u"暂无答案"_s } }));
        QCOMPARE(QuestionReader::readNow(unit), std::nullopt); // K2 would be looked up
        keepK2(k2Text(), m_env->clock.nowMs() + 60'000);
        // Stored, not yet in memory: the per-text reading looks it up once and keeps it.
        QCOMPARE(QuestionReader::readNow(unit), std::nullopt);
        // A reference to the live list, so its size grows with each later read of the store.
        const QStringList &reads = m_env->platform.secureStore->readKeys;
        const qsizetype readsBefore = reads.size();
        QCOMPARE(runTask(QuestionReader::read(unit)), expected);
        // Three texts of the unit are enciphered, yet the store is read once.
        QCOMPARE(reads.size(), readsBefore + 1);
        QCOMPARE(QuestionReader::readNow(unit), std::optional(expected));
        QCOMPARE(reads.size(), readsBefore + 1);
        // No output at all also means that K2 was never fetched.
        QCOMPARE(console.lines(), QStringList());

        // A text that fails stops the reading with its failure; the next text under the same
        // schedule deciphers as if nothing had happened.
        QList<QuestionTexts> broken = unit;
        // Sixteen 'x' without padding end in 0x78, that is 120, which no padding length can be.
        // The text stands in the second question, so the first one has already been given valid
        // texts.
        broken[1].titleEncr = encipher(aesKey(), randomBytes(16), QByteArray(16, 'x'), false);
        QVERIFY_THROWS_EXCEPTION(AppError, QuestionReader::readNow(broken));
        // Takes the combined AES key, not one of its halves. One object is used for both the
        // failing and the following text, which shows that a failed final step leaves no state
        // behind.
        EncryptionUtil::TextDecipherer decipherer(aesKey());
        QVERIFY_THROWS_EXCEPTION(AppError, decipherer.decipher(broken[1].titleEncr.toString()));
        QCOMPARE(decipherer.decipher(unit[0].answerEncr.toString()), u"答案一"_s);
    }

    void keptK2LastsUntilItsExpiryMillisecond()
    {
        const QString text = encipher(aesKey(), randomBytes(16), "kept");
        // The expiry equals the present time, the last moment at which the kept K2 still counts.
        keepK2(k2Text(), m_env->clock.nowMs());
        ConsoleCapture console;
        QCOMPARE(runTask(EncryptionUtil::decryptAES256(text)), QStringLiteral("kept"));
        QCOMPARE(console.lines(), QStringList());

        // Now the clock is one millisecond past the expiry, and the same text needs a fetch.
        m_env->clock.advanceMs(1);
        QCOMPARE(runTask(EncryptionUtil::decryptAES256(text)), QStringLiteral("kept"));
        QCOMPARE(console.lines().first(), fetchLine);
        QTRY_COMPARE(keyRequests(), 1);
        // The new seven days run from the time of the fetch, not from the old expiry.
        QCOMPARE(
            m_env->platform.preferences->values.value(QStringLiteral("k2CacheExpirationTimestamp"))
                .toLongLong(),
            m_env->clock.nowMs() + 604'800'000);
    }

    void aWrongKeptK2IsUsedUntilItExpires()
    {
        const QString text = encipher(aesKey(), randomBytes(16), QByteArray(32, 'a'));
        // Valid in form and length but the wrong key, so nothing can reveal it before the
        // deciphering.
        keepK2(QString::fromLatin1(randomBytes(32).toBase64()), m_env->clock.nowMs() + 10);
        Started<QString> wrong(EncryptionUtil::decryptAES256(text));
        QTRY_VERIFY(wrong.done());
        // A wrong key mostly breaks the padding; when the padding happens to fit, the text is
        // garbage.
        QVERIFY(!wrong.failure().isNull() || *wrong.value() != QString(32, u'a'));
        // A failed decryption does not by itself make the code discard K2 and ask the server.
        QCOMPARE(keyRequests(), 0);
        // 11 ms pass an expiry set 10 ms ahead by one; at exactly 10 the wrong K2 would still be
        // used.
        m_env->clock.advanceMs(11);
        QCOMPARE(runTask(EncryptionUtil::decryptAES256(text)), QString(32, u'a'));
    }

    void theKeptK2InMemory_data()
    {
        QTest::addColumn<QString>("change"); // after a first decryption with a wrong K2 kept
        QTest::addColumn<bool>("rightK2"); // the next decryption deciphers with the server's K2
        QTest::addColumn<int>("storeReads"); // of cachedK2 by the next decryption
        QTest::addColumn<int>("fetches");

        QTest::newRow("used until its expiry millisecond")
            << QStringLiteral("clock to the expiry") << false << 0 << 0;
        QTest::newRow("expired: read and fetched anew")
            << QStringLiteral("clock past the expiry") << true << 1 << 1;
        QTest::newRow("a newly stored K2 replaces it")
            << QStringLiteral("K2 stored") << true << 0 << 0;
        QTest::newRow("stored expiry removed: read and fetched anew")
            << QStringLiteral("expiry removed") << true << 1 << 1;
    }
    // The first decryption brings a wrong K2 from the store into memory. One change is then made,
    // and the second decryption of the same text shows by its result, its store reads and its
    // fetches which K2 it used.
    void theKeptK2InMemory()
    {
        QFETCH(QString, change);
        QFETCH(bool, rightK2);
        QFETCH(int, storeReads);
        QFETCH(int, fetches);

        const QString plain(32, u'a');
        const QString text = encipher(aesKey(), randomBytes(16), plain.toLatin1());
        keepK2(QString::fromLatin1(randomBytes(32).toBase64()), m_env->clock.nowMs() + 10);
        const QStringList &readKeys = m_env->platform.secureStore->readKeys;
        // A wrong key mostly breaks the padding; when the padding happens to fit, the text is
        // garbage.
        const auto deciphersRight = [](const Started<QString> &decryption) {
            return decryption.failure().isNull() && *decryption.value() == QString(32, u'a');
        };
        Started<QString> first(EncryptionUtil::decryptAES256(text));
        QTRY_VERIFY(first.done());
        QVERIFY(!deciphersRight(first));
        QCOMPARE(readKeys.count(QStringLiteral("cachedK2")), 1);

        // The first two changes move the clock to the expiry and 1 ms past it. Storing through
        // cacheK2() replaces the copy in memory too, hence no store read afterwards. Removing the
        // expiry touches only the preferences, so that row shows that the copy in memory does not
        // outlive its stored expiry.
        if (change == u"clock to the expiry")
            m_env->clock.advanceMs(10);
        else if (change == u"clock past the expiry")
            m_env->clock.advanceMs(11);
        else if (change == u"K2 stored")
            runTask(EncryptionUtil::cacheK2(k2Text()));
        else if (change == u"expiry removed")
            m_env->platform.preferences->values.remove(
                QStringLiteral("k2CacheExpirationTimestamp"));
        // Taken after the change, so that only reads made by the next decryption are counted.
        const qsizetype readsBefore = readKeys.count(QStringLiteral("cachedK2"));
        ConsoleCapture console;
        Started<QString> next(EncryptionUtil::decryptAES256(text));
        QTRY_VERIFY(next.done());
        QCOMPARE(deciphersRight(next), rightK2);
        QCOMPARE(readKeys.count(QStringLiteral("cachedK2")) - readsBefore, storeReads);
        QCOMPARE(console.lines().count(fetchLine), fetches);
        QTRY_COMPARE(keyRequests(), fetches);
        // The store holds the server's K2 exactly when the second decryption succeeds: a fetch or
        // cacheK2() has replaced the wrong one, while up to the expiry it stays in place.
        QCOMPARE(m_env->platform.secureStore->entries.value(QStringLiteral("cachedK2")) == k2Text(),
                 rightK2);
    }

    void decryptionsStartedTogetherShareOneStoreRead()
    {
        keepK2(k2Text(), m_env->clock.nowMs() + 60'000);
        // The delay runs on the virtual clock, so the first read stays pending until the clock is
        // advanced below, and all three decryptions start while it is under way.
        m_env->platform.secureStore->readDelayMs = 100;
        const QByteArray iv = randomBytes(16);
        // The vector moves its elements when it grows, so a Started must remain valid when moved
        // while its decryption is still running.
        std::vector<Started<QString>> decryptions;
        for (int i = 0; i < 3; ++i)
            decryptions.emplace_back(
                EncryptionUtil::decryptAES256(encipher(aesKey(), iv, QByteArray::number(i))));
        // Completes the pending read. Each text holds its own index, so a result handed to the
        // wrong decryption would be noticed.
        m_env->clock.advanceMs(100);
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(decryptions[i].done());
            QCOMPARE(decryptions[i].failure(), QString());
            QCOMPARE(*decryptions[i].value(), QString::number(i));
        }
        // Comparing the whole list excludes a second read of cachedK2 as well as a read of any
        // other key.
        QCOMPARE(m_env->platform.secureStore->readKeys, QStringList { QStringLiteral("cachedK2") });
        QCOMPARE(keyRequests(), 0);
    }

    // The counterpart to the shared store read: with no K2 kept, the decryptions do not wait for
    // one another's request, and three of them make three fetches. All receive the same K2, so the
    // order in which they store it does not matter.
    void decryptionsStartedTogetherEachFetchK2()
    {
        const QByteArray iv = randomBytes(16);
        ConsoleCapture console;
        std::vector<Started<QString>> decryptions;
        for (int i = 0; i < 3; ++i)
            decryptions.emplace_back(
                EncryptionUtil::decryptAES256(encipher(aesKey(), iv, QByteArray::number(i))));
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(decryptions[i].done());
            QCOMPARE(decryptions[i].failure(), QString());
            QCOMPARE(*decryptions[i].value(), QString::number(i));
        }
        QCOMPARE(console.lines().count(fetchLine), 3);
        QTRY_COMPARE(keyRequests(), 3);
        QCOMPARE(m_env->platform.secureStore->entries.value(QStringLiteral("cachedK2")), k2Text());
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQuestionDecryption)
#include "tst_question_decryption.moc"
