// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The remote configuration (ConfigUtil) member by member, with answers shaped through the practice
// server's test control, and the response cache's one-hour lifetime on the virtual clock.

#include "api/config_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/settings.h"
#include "data/cache_manager.h"
#include "practice_server_process.h"
#include "services/config_util.h"
#include "test_environment.h"
#include "test_util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
// Both paths serve twice: as keys of the faults sent to the server, and as text compared with what
// was requested, so they must match the paths the client asks for exactly.
const QString protoPath = QStringLiteral("/admin/config/config/proto");
const QString encrPath = QStringLiteral("/admin/config/config/encr");
// JSON written with single quotes, for legibility.
QString envelope(const char *text)
{
    // Every single quote becomes a double one, so a body cannot contain an apostrophe. Reading the
    // literal as UTF-8 keeps the Chinese message of the "refused" row intact.
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

// These lines come first in every capture of ConfigUtil::initialize(). The tests compare whole
// lists, so an extra, missing or reordered line fails them; each test appends only what follows
// the request.
const QStringList requestLines {
    QStringLiteral("Stored login data: none"), QStringLiteral("Data is null or invalid"),
    QStringLiteral("Request [GET] => PATH: /admin/config/config/proto, DATA: null")
};
} // namespace

// One server process serves the whole run, while the environment, settings and configuration
// values are set afresh before each test and each data row. A test first shapes the server's
// answer if it needs to, then starts a console capture, runs the client call to its end, and
// compares the printed lines and the stored values.
class TestRemoteConfig : public QObject
{
    Q_OBJECT

    std::optional<TestEnvironment> m_env;
    PracticeServerProcess m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // The tests steer the server through control(), hence the option. A failure here makes Qt
        // Test skip all the tests instead of letting each fail on its own.
        QVERIFY2(m_server.start({ QStringLiteral("--test-control") }),
                 qPrintable(m_server.errorString()));
    }

    void init()
    {
        // The environment has to exist before useSettings() is called on it; being optional, it
        // can be destroyed and rebuilt between tests.
        m_env.emplace();
        Settings settings;
        settings.serverUrl = m_server.baseUrl();
        m_env->useSettings(settings);
        // The server outlives each test, and the tests that set faults do not take them back
        // themselves.
        m_server.control(QStringLiteral("reset"));
        // ConfigUtil is reached through static calls, so there is no new object per test. Three
        // distinct starting values let a comparison show which members were left alone.
        ConfigUtil::setValues(QStringLiteral("oss-0"), QStringLiteral("ws-0"),
                              QStringLiteral("port-0"));
    }
    void cleanup() { m_env.reset(); }

    void theServersConfigurationFillsEveryHolder()
    {
        ConsoleCapture console;
        runTask(ConfigUtil::initialize());
        const QString base = m_server.baseUrl().toString();
        // The dialogue channel's own port, which the server picked and printed.
        const QString wsPort = QString::number(m_server.dialogueUrl().port());
        // With equal ports, the check of ws_port below could not tell the dialogue port from that
        // of the base address.
        QVERIFY(wsPort != QString::number(m_server.baseUrl().port()));
        QCOMPARE(
            console.lines(),
            requestLines
                + QStringList(
                    { QStringLiteral("Successfully to fetch ossUrl from server: ") + base,
                      QStringLiteral("Successfully to fetch ws_url from server: ws://127.0.0.1"),
                      QStringLiteral("Successfully to fetch ws_port from server: ") + wsPort }));
        QCOMPARE(ConfigUtil::ossUrl(), base);
        QCOMPARE(ConfigUtil::wsUrl(), QStringLiteral("ws://127.0.0.1"));
        QCOMPARE(ConfigUtil::wsPort(), wsPort);
    }

    void memberRules_data()
    {
        QTest::addColumn<QString>("body"); // served in place of the configuration envelope
        QTest::addColumn<QStringList>("lines"); // after the request lines
        QTest::addColumn<QStringList>("holders"); // ossUrl, wsUrl, wsPort afterwards

        // Must stay equal to the values init() sets.
        const QStringList unchanged { QStringLiteral("oss-0"), QStringLiteral("ws-0"),
                                      QStringLiteral("port-0") };
        QTest::newRow("no oss_url")
            << envelope("{'code':0,'data':{'ws_url':'wss://chat.example','ws_port':'9443'}}")
            << QStringList { QStringLiteral(
                                 "Successfully to fetch ws_url from server: wss://chat.example"),
                             QStringLiteral("Successfully to fetch ws_port from server: 9443") }
            << QStringList { QStringLiteral("oss-0"), QStringLiteral("wss://chat.example"),
                             QStringLiteral("9443") };
        // A null member behaves like an absent one: no line and no change. The unknown member
        // "extra" is passed over silently too.
        QTest::newRow("null members are skipped")
            << envelope(
                   "{'code':0,'data':{'oss_url':null,'ws_url':'wss://a','ws_port':null,'extra':1}}")
            << QStringList { QStringLiteral("Successfully to fetch ws_url from server: wss://a") }
            << QStringList { QStringLiteral("oss-0"), QStringLiteral("wss://a"),
                             QStringLiteral("port-0") };
        // Members are taken in the order oss_url, ws_url, ws_port, and nothing is rolled back: the
        // first two stay stored although the third fails. The failure line says ossUrl whichever
        // member is at fault.
        QTest::newRow("ws_port as a number")
            << envelope(
                   "{'code':0,'data':{'oss_url':'https://oss','ws_url':'wss://a','ws_port':8081}}")
            << QStringList { QStringLiteral(
                                 "Successfully to fetch ossUrl from server: https://oss"),
                             QStringLiteral("Successfully to fetch ws_url from server: wss://a"),
                             QStringLiteral("Failed to fetch ossUrl from server: member "
                                            "\"ws_port\" is a number, not a text") }
            << QStringList { QStringLiteral("https://oss"), QStringLiteral("wss://a"),
                             QStringLiteral("port-0") };
        // The same failure on the first member: ws_url and ws_port are valid here, yet neither is
        // stored.
        QTest::newRow("oss_url as an object stops the rest")
            << envelope("{'code':0,'data':{'oss_url':{},'ws_url':'wss://a','ws_port':'1'}}")
            << QStringList { QStringLiteral("Failed to fetch ossUrl from server: member "
                                            "\"oss_url\" is an object, not a text") }
            << unchanged;
        // With code 0, null data is not an error: nothing is printed after the request lines,
        // unlike the text in the next row.
        QTest::newRow("null data")
            << envelope("{'code':0,'data':null}") << QStringList() << unchanged;
        QTest::newRow("data is a text")
            << envelope("{'code':0,'data':'ws://x'}")
            << QStringList { QStringLiteral("Failed to fetch ossUrl from server: the configuration "
                                            "is a text, not an object") }
            << unchanged;
        // A code other than 0 fails the call, and the server's msg is printed twice, by the
        // request's own error line and again by the one from initialize().
        QTest::newRow("refused")
            << envelope("{'code':7,'msg':'配置不可用','data':null}")
            << QStringList { QStringLiteral("Error in configProto: 配置不可用"),
                             QStringLiteral("Failed to fetch ossUrl from server: 配置不可用") }
            << unchanged;
    }
    void memberRules()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, holders);

        // The fault is limited to protoPath, and the row's body is sent as its answer.
        m_server.control(
            QStringLiteral("faults"),
            QJsonObject { { QStringLiteral("malformed_paths"), QJsonArray { protoPath } },
                          { QStringLiteral("malformed_body"), body } });
        ConsoleCapture console;
        runTask(ConfigUtil::initialize());
        QCOMPARE(console.lines(), requestLines + lines);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList { ConfigUtil::ossUrl(), ConfigUtil::wsUrl(), ConfigUtil::wsPort() }),
                 holders);
    }

    void aFailedRequestChangesNothing()
    {
        m_server.control(
            QStringLiteral("faults"),
            QJsonObject { { QStringLiteral("fail_paths"), QJsonArray { protoPath } } });
        ConsoleCapture console;
        runTask(ConfigUtil::initialize());
        // Qt's own wording for a failed transfer, with the full address. Passing both values to
        // one arg() call fills %1 and %2 in a single pass, so a percent sign in the address would
        // not be taken for a placeholder.
        const QString message
            = QStringLiteral("Error transferring %1%2 - server replied: Internal Server Error")
                  .arg(m_server.baseUrl().toString(), protoPath);
        QCOMPARE(console.lines(),
                 requestLines
                     + QStringList(
                         { QStringLiteral("Error [500] => MESSAGE: ") + message,
                           QStringLiteral("Error in configProto: ") + message,
                           QStringLiteral("Failed to fetch ossUrl from server: ") + message }));
        QCOMPARE(ConfigUtil::wsUrl(), QStringLiteral("ws-0"));
    }

    void cacheKeepsAnItemForExactlyOneHour()
    {
        const QJsonObject value { { QStringLiteral("server_key"), QStringLiteral("k") } };
        // An unknown key gives Null, which QJsonValue keeps distinct from Undefined.
        QCOMPARE(CacheManager::get(QStringLiteral("never set")), QJsonValue(QJsonValue::Null));

        // Read before set(), so that the clock can later be put back to this very moment.
        const QDateTime stored = m_env->clock.now();
        CacheManager::set(QStringLiteral("config_encr"), value);
        // 3,600,000,000 microseconds are exactly one hour, and the item is still there: the limit
        // is inclusive. One microsecond more and it is gone.
        m_env->clock.advanceUs(3'600'000'000);
        QCOMPARE(CacheManager::get(QStringLiteral("config_encr")), QJsonValue(value));
        m_env->clock.advanceUs(1);
        QCOMPARE(CacheManager::get(QStringLiteral("config_encr")), QJsonValue(QJsonValue::Null));
        // It was removed, not only hidden: back at the moment it was stored, it is still gone.
        m_env->clock.setNow(stored);
        QCOMPARE(CacheManager::get(QStringLiteral("config_encr")), QJsonValue(QJsonValue::Null));

        // A second set() under the same key replaces the value, even with one of another JSON
        // type.
        CacheManager::set(QStringLiteral("config_encr"), value);
        CacheManager::set(QStringLiteral("config_encr"), QJsonValue(2));
        QCOMPARE(CacheManager::get(QStringLiteral("config_encr")), QJsonValue(2));
    }

    void questionKeyIsAskedForOnceAnHour()
    {
        // The server's count is compared relative to this number, so earlier requests do not
        // matter.
        const int before = m_server.requests(QStringLiteral("GET"), encrPath);
        ConsoleCapture console;
        const QJsonValue first = runTask(ConfigApi::configEncr());
        // Without this check, two equally empty answers would pass the comparisons below.
        QVERIFY(first.toObject().value(QStringLiteral("server_key")).isString());
        // Exactly one hour, the last moment the cached answer holds: the second call prints no
        // request line, so two calls leave one.
        m_env->clock.advanceMs(3'600'000);
        QCOMPARE(runTask(ConfigApi::configEncr()), first);
        QCOMPARE(console.lines().filter(QStringLiteral("Request [")).size(), 1);
        // The server is a separate process, so its count is polled until it matches instead of
        // being read once.
        QTRY_COMPARE(m_server.requests(QStringLiteral("GET"), encrPath), before + 1);

        // One millisecond past the hour, the next call goes to the server again and brings the
        // same key.
        m_env->clock.advanceMs(1);
        QCOMPARE(runTask(ConfigApi::configEncr()), first);
        QTRY_COMPARE(m_server.requests(QStringLiteral("GET"), encrPath), before + 2);
    }
};

// Runs the tests under a QCoreApplication, which gives the network calls an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestRemoteConfig)
#include "tst_remote_config.moc"
