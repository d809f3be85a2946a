// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The version check against the practice server: which offers lead to the update dialog, and
// which failures only print a line.

#include "core/console.h"
#include "core/platform.h"
#include "core/settings.h"
#include "practice_server_process.h"
#include "services/version_service.h"
#include "test_environment.h"
#include "test_util.h"

#include <QtTest>

// Runs VersionService::checkForUpdates() against a local practice server and sorts each result
// into newer, same or older, or failed. initTestCase() starts the server once; init() then builds
// a fresh TestEnvironment for each test or data row and points its settings at that server. A test
// sets the running version in the environment's package info and the offered one through
// m_server.control(), both before the check. Failures show only as console lines, so
// ConsoleCapture has to exist before the check runs.
class TestVersionCheck : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    // Optional so that init() can build it and cleanup() destroy it around each row, while the
    // server process lives on.
    std::optional<TestEnvironment> m_env;

private Q_SLOTS:
    // Each row runs the whole check: the running version from the package, the offered one from
    // the server. A version that cannot be compared never counts as newer and only prints a line.
    void checkAgainstTheServer_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("outcome"); // "newer", "same or older", or "fails"
        const QString newer = QStringLiteral("newer");
        const QString notNewer = QStringLiteral("same or older");
        const QString fails = QStringLiteral("fails");
        // clang-format off
        QTest::newRow("patch")                       << "1.0.0"  << "1.0.1"      << newer;
        // The "v" is dropped and the absent third part becomes 0, so 1.2 equals 1.2.0.
        QTest::newRow("missing part counts as 0")    << "1.2.0"  << "v1.2"       << notNewer;
        // As text "1.10.0" would sort before "1.9.0"; as numbers 10 is greater than 9.
        QTest::newRow("numbers, not text")           << "1.9.0"  << "1.10.0"     << newer;
        QTest::newRow("older major")                 << "2.0.0"  << "1.9.9"      << notNewer;
        QTest::newRow("older, two parts")            << "1.0.0"  << "0.9"        << notNewer;
        QTest::newRow("fourth part ignored")         << "1.0.0"  << "1.0.0.5"    << notNewer;
        QTest::newRow("equal")                       << "1.2.3"  << "1.2.3"      << notNewer;
        QTest::newRow("single part")                 << "0.9.9"  << "1"          << newer;
        // Each lower-case v is removed from both versions, wherever it stands: 1.0.0 is compared
        // with 1.0.2.
        QTest::newRow("v anywhere")                  << "v1.0.0" << "1.v0.2"     << newer;
        QTest::newRow("upper-case V stays")          << "1.0.0"  << "V1.0.1"     << fails;
        QTest::newRow("suffix")                      << "2.0.0"  << "2.0.0-beta" << fails;
        // The major part alone, 2 against 1, would make this newer, yet the bad third part still
        // fails the check. All compared parts must therefore be parsed before any comparison
        // decides; the "1.0.x" row shows the same for a lower major.
        QTest::newRow("suffix on a newer major")     << "1.0.0"  << "2.0.0-beta" << fails;
        // A part that is present but empty is an error, unlike a part missing at the end, which
        // counts as 0.
        QTest::newRow("empty part")                  << "1.0.0"  << "1..1"       << fails;
        QTest::newRow("empty text")                  << "1.0.0"  << ""           << fails;
        QTest::newRow("running version broken")      << "1.x.0"  << "1.0.1"      << fails;
        QTest::newRow("first part decides")          << "1.9.9"  << "2.0.0"      << newer;
        QTest::newRow("bad part after a lower major") << "2.0.0" << "1.0.x"      << fails;
        // clang-format on
    }
    void checkAgainstTheServer()
    {
        QFETCH(QString, running);
        QFETCH(QString, offered);
        QFETCH(QString, outcome);
        m_env->platform.packageInfo->versionText = running;
        m_server.control(
            QStringLiteral("version"),
            { { QStringLiteral("app_version"), offered },
              { QStringLiteral("app_url_mac"), QStringLiteral("https://example.com/c.dmg") } });
        ConsoleCapture console;
        VersionService service;
        const std::optional<VersionInfo> info = runTask(service.checkForUpdates());
        // Filtering by the failure prefix keeps other console output from counting as a failed
        // check.
        const QStringList failures = console.lines().filter(QStringLiteral("检查更新失败: "));
        // An empty result has two meanings, no newer version or a failed check, and only the
        // failure line tells them apart.
        const QString actual = info ? QStringLiteral("newer")
            : failures.isEmpty()    ? QStringLiteral("same or older")
                                    : QStringLiteral("fails");
        QCOMPARE(actual, outcome);
        if (info)
            QCOMPARE(*info, VersionInfo(offered, QStringLiteral("https://example.com/c.dmg")));
        // This also catches a failure line printed next to a returned version, which the choice
        // above would report as newer.
        QCOMPARE(failures.size(), outcome == QStringLiteral("fails") ? 1 : 0);
    }

    void theFailureLineSaysWhichPartIsWrong()
    {
        m_server.control(
            QStringLiteral("version"),
            { { QStringLiteral("app_version"), QStringLiteral("2.0.0-beta") },
              { QStringLiteral("app_url_mac"), QStringLiteral("https://example.com/c.dmg") } });
        // The first two parts match the offer, and splitting "2.0.0-beta" at the dots leaves
        // "0-beta" as the third part, which the message must quote along with the whole text.
        m_env->platform.packageInfo->versionText = QStringLiteral("2.0.0");
        ConsoleCapture console;
        VersionService service;
        QVERIFY(!runTask(service.checkForUpdates()));
        QCOMPARE(console.lines().filter(QStringLiteral("检查更新失败")),
                 QStringList { QStringLiteral("检查更新失败: version part \"0-beta\" of "
                                              "\"2.0.0-beta\" is not a decimal integer") });
    }

    void failuresOnlyPrint()
    {
        ConsoleCapture console;
        VersionService service;

        // The running version cannot be read.
        Platform::registerPackageInfo(nullptr);
        QVERIFY(!runTask(service.checkForUpdates()));
        QVERIFY(console.contains(
            QStringLiteral("检查更新失败: Platform service not registered: PackageInfo")));
        // Puts the package info back, so that the next check gets past the running version and
        // fails on the connection instead.
        m_env->platform = MemoryPlatform::install();

        // The server cannot be reached.
        m_env->useSettings({ QUrl(QStringLiteral("http://127.0.0.1:1")), {}, {} });
        QVERIFY(!runTask(service.checkForUpdates()));
        // The capture still holds the first failure, so only the last line belongs to this check.
        // Its ending depends on the network error, so just the prefix is compared.
        QVERIFY(console.lines().constLast().startsWith(QStringLiteral("检查更新失败: ")));
    }

    // Runs once before the first init(), which needs the server's address. If the start fails, Qt
    // Test does not run the test functions.
    void initTestCase()
    {
        QVERIFY2(m_server.start({ QStringLiteral("--test-control"), QStringLiteral("--quiet") }),
                 qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), {}, {} });
    }
    // Runs after each test or row, even a failed one, so the settings and platform that
    // failuresOnlyPrint() swaps in end with their environment.
    void cleanup() { m_env.reset(); }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
