// The version comparison, and the whole check against the practice server: which offers lead to
// the update dialog, and which failures only print a line.

#include "core/console.h"
#include "core/platform.h"
#include "core/settings.h"
#include "memory_platform.h"
#include "practice_server_process.h"
#include "services/version_service.h"
#include "test_util.h"

#include <QtTest>

class TestVersionCheck : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    MemoryPlatform m_platform;

private Q_SLOTS:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("outcome"); // "newer", "same or older", or "fails"
        const QString newer = QStringLiteral("newer");
        const QString notNewer = QStringLiteral("same or older");
        const QString fails = QStringLiteral("fails");
        // clang-format off
        QTest::newRow("patch")                       << "1.0.0"  << "1.0.1"      << newer;
        QTest::newRow("missing part counts as 0")    << "1.2.0"  << "v1.2"       << notNewer;
        QTest::newRow("numbers, not text")           << "1.9.0"  << "1.10.0"     << newer;
        QTest::newRow("older major")                 << "2.0.0"  << "1.9.9"      << notNewer;
        QTest::newRow("fourth part ignored")         << "1.0.0"  << "1.0.0.5"    << notNewer;
        QTest::newRow("equal")                       << "1.2.3"  << "1.2.3"      << notNewer;
        QTest::newRow("single part")                 << "0.9.9"  << "1"          << newer;
        QTest::newRow("v anywhere")                  << "v1.0.0" << "1.v0.2"     << newer;
        QTest::newRow("upper-case V stays")          << "1.0.0"  << "V1.0.1"     << fails;
        QTest::newRow("suffix")                      << "2.0.0"  << "2.0.0-beta" << fails;
        QTest::newRow("suffix on a newer major")     << "1.0.0"  << "2.0.0-beta" << fails;
        QTest::newRow("empty part")                  << "1.0.0"  << "1..1"       << fails;
        QTest::newRow("empty text")                  << "1.0.0"  << ""           << fails;
        QTest::newRow("running version broken")      << "1.x.0"  << "1.0.1"      << fails;
        QTest::newRow("first part decides")          << "1.9.9"  << "2.0.0"      << newer;
        QTest::newRow("bad part after a lower major") << "2.0.0" << "1.0.x"      << fails;
        // clang-format on
    }
    void compareVersions()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(QString, outcome);
        QString actual;
        try {
            actual = VersionService::_compareVersions(current, latest)
                ? QStringLiteral("newer")
                : QStringLiteral("same or older");
        } catch (const std::exception &) {
            actual = QStringLiteral("fails");
        }
        QCOMPARE(actual, outcome);
    }

    void checkAgainstTheServer_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("offersUpdate");
        QTest::addColumn<QString>("consoleLine"); // empty: nothing printed by the check
        QTest::newRow("newer") << "1.0.0" << "1.0.1" << true << QString();
        QTest::newRow("same") << "1.0.0" << "1.0.0" << false << QString();
        QTest::newRow("older") << "1.0.0" << "0.9" << false << QString();
        QTest::newRow("not a number") << "2.0.0" << "2.0.0-beta" << false
                                      << QStringLiteral("检查更新失败: version part \"0-beta\" of "
                                                        "\"2.0.0-beta\" is not a decimal integer");
    }
    void checkAgainstTheServer()
    {
        QFETCH(QString, running);
        QFETCH(QString, offered);
        QFETCH(bool, offersUpdate);
        m_platform.packageInfo->versionText = running;
        QFETCH(QString, consoleLine);
        m_server.control(
            QStringLiteral("version"),
            { { QStringLiteral("app_version"), offered },
              { QStringLiteral("app_url_mac"), QStringLiteral("https://example.com/c.dmg") } });
        ConsoleCapture console;
        VersionService service;
        const std::optional<VersionInfo> info = runTask(service.checkForUpdates());
        QCOMPARE(info.has_value(), offersUpdate);
        if (info)
            QCOMPARE(*info, VersionInfo(offered, QStringLiteral("https://example.com/c.dmg")));
        const bool printed = console.lines().filter(QStringLiteral("检查更新失败")).size() > 0;
        QCOMPARE(printed, !consoleLine.isEmpty());
        if (!consoleLine.isEmpty())
            QVERIFY2(console.contains(consoleLine), qPrintable(console.lines().join(u'\n')));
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
        m_platform = MemoryPlatform::install();

        // The server cannot be reached.
        const Settings reachable = Settings::current();
        Settings::setCurrent({ QUrl(QStringLiteral("http://127.0.0.1:1")), {}, {} });
        QVERIFY(!runTask(service.checkForUpdates()));
        Settings::setCurrent(reachable);
        QVERIFY(console.lines().constLast().startsWith(QStringLiteral("检查更新失败: ")));
    }

    void initTestCase()
    {
        m_platform = MemoryPlatform::install();
        QVERIFY2(m_server.start({ QStringLiteral("--test-control"), QStringLiteral("--quiet") }),
                 qPrintable(m_server.errorString()));
        Settings::setCurrent({ m_server.baseUrl(), {}, {} });
    }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
