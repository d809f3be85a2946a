// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The two settings come from the environment or the settings file; a missing or malformed one is
// reported on the console, and start-up goes on.

#include "core/console.h"
#include "core/settings.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs Settings::load() against a temporary settings file and environment variables, then checks
// the loaded fields, the problems list and the console output. writeFile() rewrites one file, and
// each test points CORVASSE_SETTINGS_FILE at it before loading. Environment variables outlast a
// test, so init() clears the three that could override the file.
class TestSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeFile(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
        QFile file(path);
        // Both tests share this path, so truncation keeps the tail of a longer file out of a
        // shorter one. The QFile destructor flushes and closes on return, before load() reads the
        // file.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        qunsetenv("CORVASSE_SERVER_URL");
        qunsetenv("CORVASSE_K1");
        qunsetenv("CORVASSE_CA_FILE");
    }

    void environmentWinsOverTheFile()
    {
        // server_url and k1 conflict with the environment values below, while ca_file is set only
        // here and must come from the file. Four Base64 characters hold at most 3 bytes, so using
        // this k1 would also add a problem.
        qputenv(
            "CORVASSE_SETTINGS_FILE",
            writeFile("server_url=https://file.example\nk1=AAAA\nca_file=/etc/ca.pem\n").toUtf8());
        qputenv("CORVASSE_SERVER_URL", "http://127.0.0.1:4000");
        qputenv("CORVASSE_K1", QByteArray(32, 'k').toBase64());
        ConsoleCapture console;
        const Settings settings = Settings::load();
        QCOMPARE(settings.serverUrl, QUrl(QStringLiteral("http://127.0.0.1:4000")));
        QCOMPARE(settings.k1, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
        QCOMPARE(settings.caFile, QStringLiteral("/etc/ca.pem"));
        QVERIFY(console.lines().isEmpty());
        QVERIFY(settings.problems.isEmpty());
    }

    void badSettingsAreReported_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("lines");
        // The "missing" messages end with the file's path, so this has to be the path writeFile()
        // returns.
        const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
        QTest::newRow("nothing")
            << QByteArray()
            << QStringList {
                   QStringLiteral(
                       "Setting server_url is missing: set CORVASSE_SERVER_URL or server_url in ")
                       + path,
                   QStringLiteral("Setting k1 is missing: set CORVASSE_K1 or k1 in ") + path
               };
        QTest::newRow("malformed")
            << QByteArray("server_url=ftp://host\nk1=not*base64\n")
            << QStringList { QStringLiteral(
                                 "Setting server_url is not an http(s) address: ftp://host"),
                             QStringLiteral("Setting k1 is not the Base64 text of 32 bytes") };
        // 31 and 32 bytes both encode to 44 Base64 characters, so only the decoded length tells
        // this key from a good one.
        QTest::newRow("short key")
            << QByteArray("server_url=https://h.example\nk1=") + QByteArray(31, 'k').toBase64()
                + '\n'
            << QStringList { QStringLiteral("Setting k1 is not the Base64 text of 32 bytes") };
    }
    void badSettingsAreReported()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, lines);
        qputenv("CORVASSE_SETTINGS_FILE", writeFile(file).toUtf8());
        ConsoleCapture console;
        const Settings settings = Settings::load();
        QCOMPARE(console.lines(), lines);
        QCOMPARE(settings.problems, lines);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
