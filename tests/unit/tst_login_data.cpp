// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The stored login record: reading rules, validity, the stored form and the store operations, on
// the in-memory store and the virtual clock.

#include "core/clock.h"
#include "core/console.h"
#include "data/app_data.h"
#include "test_environment.h"
#include "test_util.h"

#include <QtTest>

namespace {
// The entry that holds the login record in the secure store. Tests put text under it directly,
// without going through LoginData.
const QString key = QStringLiteral("teacher_data");
// The time at which the clock starts in each test. The expiry dates in the rows are chosen around
// it, so moving it changes which rows count as expired.
const QDateTime start(QDate(2026, 3, 1), QTime(8, 30, 0));
} // namespace

// Runs LoginData's read, easySave and clear against an in-memory store and a clock that the tests
// move by hand. A test usually places text in the store, runs the operation to its end with
// runTask, then compares the record, the console lines and the text left in the store.
class TestLoginData : public QObject
{
    Q_OBJECT

    std::optional<TestEnvironment> m_env;

    // Replaces the stored entry, then reads it back through LoginData. The console is captured
    // from just before the read, so `lines` holds what the read printed; pass null when the lines
    // don't matter.
    LoginData readStored(const QString &text, QStringList *lines = nullptr)
    {
        m_env->platform.secureStore->entries.insert(key, text);
        ConsoleCapture console;
        LoginData record = runTask(LoginData::read());
        if (lines)
            *lines = console.lines();
        return record;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test and each data row, so no row sees entries,
    // failures or clock time left by another.
    void init() { m_env.emplace(start); }
    void cleanup() { m_env.reset(); }

    // A missing entry is no failure: the read succeeds with a default record and prints two lines.
    void nothingStoredReadsAsTheEmptyRecord()
    {
        ConsoleCapture console;
        const LoginData record = runTask(LoginData::read());
        QCOMPARE(record, LoginData {});
        QCOMPARE(console.lines(),
                 (QStringList { QStringLiteral("Stored login data: none"),
                                QStringLiteral("Data is null or invalid") }));
    }

    void readingRules_data()
    {
        QTest::addColumn<QString>("stored");
        // Empty means the record is accepted and nothing more is printed. Otherwise it is the
        // start of the second line, and the record must come back empty.
        QTest::addColumn<QString>("expectedLine"); // the line after the one showing the text
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("id");

        // For text of the right form whose expiry is missing, null or not in the future. Values of
        // the wrong type or form get the decoding error below.
        const QString invalid = QStringLiteral("Data is null or invalid");
        QTest::newRow("valid") << QStringLiteral(
            R"({"token":"t","user":"王老师","id":12,"themeName":"深色","examCode":"E1","expiryDate":"2026-03-02 08:30:00"})")
                               << QString() << QStringLiteral("王老师") << qint64(12);
        // The expiry is the one member a record can't do without; the others fall back to empty
        // text or 0.
        QTest::newRow("only a far expiry")
            << QStringLiteral(R"({"expiryDate":"2999-01-01 00:00:00"})") << QString() << QString()
            << qint64(0);
        // The unknown member "extra" must be ignored, whatever its type.
        QTest::newRow("nulls read as empty") << QStringLiteral(
            R"({"token":null,"user":null,"id":null,"expiryDate":"2999-01-01 00:00:00","extra":[1]})")
                                             << QString() << QString() << qint64(0);
        QTest::newRow("no expiry")
            << QStringLiteral(R"({"token":"t","user":"u"})") << invalid << QString() << qint64(0);
        QTest::newRow("null expiry") << QStringLiteral(R"({"token":"t","expiryDate":null})")
                                     << invalid << QString() << qint64(0);
        // The expiry has to be later than the clock: 08:30:00 read at 08:30:00 has already run
        // out.
        QTest::newRow("expiry is this second")
            << QStringLiteral(R"({"expiryDate":"2026-03-01 08:30:00"})") << invalid << QString()
            << qint64(0);
        QTest::newRow("expired") << QStringLiteral(R"({"expiryDate":"2026-03-01 08:29:59"})")
                                 << invalid << QString() << qint64(0);

        const QString decodeError = QStringLiteral("Error decoding JSON: ");
        QTest::newRow("id as text")
            << QStringLiteral(R"({"id":"12","expiryDate":"2999-01-01 00:00:00"})") << decodeError
            << QString() << qint64(0);
        QTest::newRow("fractional id")
            << QStringLiteral(R"({"id":12.5,"expiryDate":"2999-01-01 00:00:00"})") << decodeError
            << QString() << qint64(0);
        // 1e300 is a whole number, but no 64-bit integer can hold it, so it fails just as 12.5
        // does.
        QTest::newRow("id beyond any integer")
            << QStringLiteral(R"({"id":1e300,"expiryDate":"2999-01-01 00:00:00"})") << decodeError
            << QString() << qint64(0);
        // Must come through digit for digit; a detour through double would turn it into 2^63.
        QTest::newRow("largest id")
            << QStringLiteral(R"({"id":9223372036854775807,"expiryDate":"2999-01-01 00:00:00"})")
            << QString() << QString() << qint64(9223372036854775807);
        QTest::newRow("token as number")
            << QStringLiteral(R"({"token":5,"expiryDate":"2999-01-01 00:00:00"})") << decodeError
            << QString() << qint64(0);
        QTest::newRow("slashed date") << QStringLiteral(R"({"expiryDate":"2999/01/01 00:00:00"})")
                                      << decodeError << QString() << qint64(0);
        QTest::newRow("date as number") << QStringLiteral(R"({"expiryDate":20990101})")
                                        << decodeError << QString() << qint64(0);
        QTest::newRow("not JSON") << QStringLiteral("teacher") << decodeError << QString()
                                  << qint64(0);
        QTest::newRow("array") << QStringLiteral(R"([{"expiryDate":"2999-01-01 00:00:00"}])")
                               << decodeError << QString() << qint64(0);
    }

    void readingRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expectedLine);
        QFETCH(QString, user);
        QFETCH(qint64, id);

        QStringList lines;
        const LoginData record = readStored(stored, &lines);
        QCOMPARE(record.user, user);
        QCOMPARE(record.id, id);
        QVERIFY(lines.first().startsWith(QStringLiteral("Stored login data: ")));
        if (expectedLine.isEmpty()) {
            QCOMPARE(lines.size(), 1);
            QVERIFY(record.expiryDate.has_value());
        } else {
            // The whole record is compared, so one bad member discards the good ones too: the
            // token "t" beside a null expiry must not survive.
            QCOMPARE(record, LoginData {});
            QCOMPARE(lines.size(), 2);
            // Only the start is compared, because a decoding error goes on with its details.
            QVERIFY2(lines.at(1).startsWith(expectedLine), qPrintable(lines.at(1)));
        }
        // Reading never rewrites or removes what is stored.
        QCOMPARE(m_env->platform.secureStore->entries.value(key), stored);
    }

    void consoleNeverShowsTheToken_data()
    {
        QTest::addColumn<QString>("stored");
        // The stored text with each token value masked. Everything else, spacing and escapes
        // included, must stay character for character.
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain")
            << QStringLiteral(
                   R"({"token":"s3cr3t-token","user":"u","expiryDate":"2999-01-01 00:00:00"})")
            << QStringLiteral(R"({"token":"****","user":"u","expiryDate":"2999-01-01 00:00:00"})");
        // Found by fuzzing: a member name written with an escape is the same name to the reader.
        QTest::newRow("escaped name")
            << QStringLiteral("{\"tok\\u0065n\":\"s3cr3t\",\"expiryDate\":\"2999-01-01 00:00:00\"}")
            << QStringLiteral("{\"tok\\u0065n\":\"****\",\"expiryDate\":\"2999-01-01 00:00:00\"}");
        // The escaped quote inside the first value must not end the masking early, or b would be
        // shown. Both token members are masked, while the value "token" of "user" stays.
        QTest::newRow("twice, spaced, escaped value")
            << QStringLiteral("{\"token\" : \"a\\\"b\", \"user\":\"token\", \"token\":\"c\"}")
            << QStringLiteral("{\"token\" : \"****\", \"user\":\"token\", \"token\":\"****\"}");
        QTest::newRow("a text that reads token is no name")
            << QStringLiteral(R"({"user":"token","id":1,"token":"t"})")
            << QStringLiteral(R"({"user":"token","id":1,"token":"****"})");
    }

    void consoleNeverShowsTheToken()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QStringList lines;
        // The returned record is ignored on purpose: the masking must hold for records that are
        // rejected as well, such as the row without an expiry.
        readStored(stored, &lines);
        QCOMPARE(lines.first(), QStringLiteral("Stored login data: ") + shown);
    }

    void storedFormIsExact()
    {
        QCOMPARE(
            LoginData {}.toJson(),
            QStringLiteral(
                R"({"token":"","user":"","id":0,"themeName":"","examCode":"","expiryDate":null})"));
        // The values follow the member order of LoginData, which differs from the order in the
        // JSON: themeName comes before user here. The first four are all strings, so swapping
        // members would still compile and put texts in the wrong place.
        LoginData record { QStringLiteral("tok\"en"),
                           QStringLiteral("青色"),
                           QStringLiteral("李老师"),
                           QStringLiteral("E-7"),
                           42,
                           QDateTime(QDate(2025, 3, 1), QTime(8, 30, 0, 750)) };
        // The 750 ms are cut off, not rounded up to 08:30:01. The date is long past for the test
        // clock, which doesn't matter to toJson.
        QCOMPARE(record.toJson(),
                 QStringLiteral(
                     "{\"token\":\"tok\\\"en\",\"user\":\"李老师\",\"id\":42,\"themeName\":"
                     "\"青色\",\"examCode\":\"E-7\",\"expiryDate\":\"2025-03-01 08:30:00\"}"));
    }

    // Each easySave reads the current record, lets the callback change it and writes it back with
    // an expiry 24 hours from now. Members the callback leaves alone keep their values.
    void easySaveRenewsForExactlyOneDay()
    {
        runTask(LoginData::easySave([](LoginData &r) {
            r.token = QStringLiteral("abc");
            r.examCode = QStringLiteral("E1");
            r.id = 7;
        }));
        QCOMPARE(
            m_env->platform.secureStore->entries.value(key),
            QStringLiteral(
                R"({"token":"abc","user":"","id":7,"themeName":"","examCode":"E1","expiryDate":"2026-03-02 08:30:00"})"));

        // Sign-out keeps examCode and id; the record stays valid another 24 hours.
        m_env->clock.advanceMs(3'600'000);
        runTask(LoginData::easySave([](LoginData &r) {
            r.token.clear();
            r.user.clear();
        }));
        const LoginData after = runTask(LoginData::read());
        QCOMPARE(after.token, QString());
        QCOMPARE(after.examCode, QStringLiteral("E1"));
        QCOMPARE(after.id, qint64(7));
        // Saved one hour after the start, so the expiry is 1 + 24 = 25 hours after it, not 24
        // hours after the old expiry.
        QCOMPARE(*after.expiryDate, start.addSecs(25 * 3600));

        // Brings the clock to one second before the expiry, where the record still reads. The next
        // second reaches the expiry exactly and the record is gone, which also shows that reading
        // doesn't renew it.
        m_env->clock.advanceMs(24 * 3'600'000 - 1000);
        QCOMPARE(runTask(LoginData::read()).id, qint64(7));
        m_env->clock.advanceMs(1000);
        QCOMPARE(runTask(LoginData::read()), LoginData {});
    }

    void easySaveOnAnExpiredEntryStartsFromEmpty()
    {
        // Placed directly in the store, since easySave would give it a fresh expiry.
        m_env->platform.secureStore->entries.insert(
            key, QStringLiteral(R"({"examCode":"OLD","id":3,"expiryDate":"2026-01-01 00:00:00"})"));
        runTask(LoginData::easySave([](LoginData &r) { r.token = QStringLiteral("t"); }));
        const LoginData record = runTask(LoginData::read());
        QCOMPARE(record.examCode, QString());
        QCOMPARE(record.id, qint64(0));
        QCOMPARE(record.token, QStringLiteral("t"));
    }

    void clearRemovesTheEntry()
    {
        // Not a valid record, as it has no expiry; clear has to remove it all the same.
        m_env->platform.secureStore->entries.insert(key, QStringLiteral("{}"));
        ConsoleCapture console;
        runTask(LoginData::clear());
        QVERIFY(!m_env->platform.secureStore->entries.contains(key));
        QCOMPARE(console.lines(), QStringList { QStringLiteral("Login data cleared.") });
    }

    // A store that can't be reached must not look like an empty one. If easySave took the failure
    // for "nothing stored", it would write a nearly empty record over a good login.
    void unreachableStoreIsAFailureAndErasesNothing()
    {
        const QString stored
            = QStringLiteral(R"({"token":"t","expiryDate":"2999-01-01 00:00:00"})");
        m_env->platform.secureStore->entries.insert(key, stored);
        const QString unreachable
            = QStringLiteral("Secure store: cannot read teacher_data: no Secret Service");
        m_env->platform.secureStore->failWith(unreachable);
        QCOMPARE(failureOf(LoginData::read()), unreachable);
        QCOMPARE(failureOf(LoginData::easySave([](LoginData &) {})), unreachable);
        QCOMPARE(failureOf(LoginData::clear()), unreachable);

        // A store that reads but cannot write keeps the old record whole.
        m_env->platform.secureStore->failWith(unreachable, MemorySecureStore::Write);
        // The read succeeds here and the callback runs, so the failure comes from the write that
        // follows.
        QCOMPARE(
            failureOf(LoginData::easySave([](LoginData &r) { r.token = QStringLiteral("new"); })),
            unreachable);
        m_env->platform.secureStore->failWith({});
        QCOMPARE(m_env->platform.secureStore->entries.value(key), stored);
    }
};

QTEST_GUILESS_MAIN(TestLoginData)
#include "tst_login_data.moc"
