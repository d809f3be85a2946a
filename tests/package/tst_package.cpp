// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The Debian packages as a teacher gets them: CPack packs the built tree, both packages are
// unpacked into a scratch folder (never installed on this machine), and the unpacked Corvasse,
// configured by the package's own example settings file, starts offscreen against the unpacked
// practice server and shows the login screen.

#include "practice_server_process.h"
#include "test_util.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run
{
    int exitCode = -1; // -1 when the program did not end by itself
    QString output; // standard output and standard error
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = 60000,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended)
        process.kill();
    process.waitForFinished(5000);
    Run result;
    result.output = QString::fromUtf8(process.readAll());
    if (ended && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}
} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_root; // where the packages are unpacked, standing for "/"

    QString unpacked(const QString &path) const { return m_root + path; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        m_root = m_scratch.filePath(QStringLiteral("root"));
        const QString out = m_scratch.filePath(QStringLiteral("packages"));
        const Run cpack
            = run(qEnvironmentVariable("CORVASSE_CPACK"),
                  { QStringLiteral("--config"), qEnvironmentVariable("CORVASSE_CPACK_CONFIG"),
                    QStringLiteral("-B"), out },
                  180000);
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
        const QStringList debs = QDir(out).entryList({ QStringLiteral("*.deb") }, QDir::Files);
        QCOMPARE(debs.size(), 2);
        for (const QString &deb : debs) {
            const Run unpack = run(QStringLiteral("dpkg-deb"),
                                   { QStringLiteral("-x"), out + u'/' + deb, m_root });
            QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
        }
    }

    // The desktop entry and the AppStream metainfo pass the checks software centres rely on.
    void desktopFilesValidate_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry")
            << QStringLiteral("desktop-file-validate") << QStringList()
            << QStringLiteral("/usr/share/applications/io.github.corvasse.Corvasse.desktop");
        QTest::newRow("metainfo")
            << QStringLiteral("appstreamcli")
            << QStringList { QStringLiteral("validate"), QStringLiteral("--no-net") }
            << QStringLiteral("/usr/share/metainfo/io.github.corvasse.Corvasse.metainfo.xml");
    }
    void desktopFilesValidate()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QVERIFY2(QFile::exists(unpacked(file)), qPrintable(file));
        const Run check = run(program, arguments << unpacked(file));
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    // The metainfo's screenshots are pictures in the repository, served under the homepage it
    // names: a picture renamed or removed fails here, not on a software centre's page.
    void screenshotsArePicturesOfTheRepository()
    {
        QFile metainfo(unpacked(
            QStringLiteral("/usr/share/metainfo/io.github.corvasse.Corvasse.metainfo.xml")));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(metainfo.readAll());
        const QRegularExpressionMatch homepage
            = QRegularExpression(QStringLiteral("<url type=\"homepage\">([^<]+)</url>"))
                  .match(text);
        QVERIFY2(homepage.hasMatch(), qPrintable(text));
        const QString prefix = homepage.captured(1) + u'/';
        auto images
            = QRegularExpression(QStringLiteral("<image>([^<]+)</image>")).globalMatch(text);
        int count = 0;
        while (images.hasNext()) {
            const QString url = images.next().captured(1);
            QVERIFY2(url.startsWith(prefix), qPrintable(url));
            const QString picture
                = QStringLiteral(CORVASSE_SOURCE_DIR "/") + url.mid(prefix.size());
            QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
            ++count;
        }
        QVERIFY2(count > 0, qPrintable(text));
    }

    // The program loads the libraries of the package, not those of the build tree: the host
    // library, by the program's run path, and the application library beside it.
    void programLoadsTheLibrariesOfThePackage()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        const Run version = run(unpacked(QStringLiteral("/usr/bin/corvasse")),
                                { QStringLiteral("--version") }, 30000, env);
        QCOMPARE(version.exitCode, 0);
        const QString packageLibraries = QFileInfo(m_root).canonicalFilePath() + u"/usr/lib/";
        for (const QString &name :
             { QStringLiteral("libCorvasseHost.so"), QStringLiteral("libApp.so") }) {
            const QRegularExpression initialised(QStringLiteral("calling init: (\\S*/")
                                                 + QRegularExpression::escape(name) + u')');
            const QRegularExpressionMatch match = initialised.match(version.output);
            QVERIFY2(match.hasMatch(), qPrintable(name + u'\n' + version.output));
            const QString library = QFileInfo(match.captured(1)).canonicalFilePath();
            QVERIFY2(library.startsWith(packageLibraries), qPrintable(library));
        }
    }

    // --help names every setting, its variable, the file read and the package's example, and
    // leaves out the options meant for tests.
    void helpNamesTheSettings()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("CORVASSE_SETTINGS_FILE"));
        const Run help = run(unpacked(QStringLiteral("/usr/bin/corvasse")),
                             { QStringLiteral("--help") }, 30000, env);
        QCOMPARE(help.exitCode, 0);
        const QString example
            = QFileInfo(unpacked(QStringLiteral("/usr/share/doc/corvasse/settings.ini.example")))
                  .canonicalFilePath();
        QVERIFY(!example.isEmpty());
        const QStringList expectedLines {
            QStringLiteral("server_url  CORVASSE_SERVER_URL"),
            QStringLiteral("k1          CORVASSE_K1"),
            QStringLiteral("ca_file     CORVASSE_CA_FILE"),
            QStringLiteral("Settings file: ") + qEnvironmentVariable("XDG_CONFIG_HOME")
                + QStringLiteral("/Corvasse/settings.ini"),
            QStringLiteral("A commented example: ") + example,
        };
        for (const QString &expected : expectedLines)
            QVERIFY2(help.output.contains(expected), qPrintable(expected + u'\n' + help.output));
        QVERIFY2(!help.output.contains(QStringLiteral("--screenshot")), qPrintable(help.output));
    }

    // The example settings file with its two values filled in is read as it stands: the unpacked
    // Corvasse reports no setting missing or malformed, asks the unpacked server (sample data and
    // keys found beside the program) for the version on offer and draws the login screen.
    void startsWithTheExampleSettings()
    {
        PracticeServerProcess server;
        server.setProgram(unpacked(QStringLiteral("/usr/bin/corvasse-practice-server")));
        QVERIFY2(server.start(), qPrintable(server.errorString()));

        QFile keys(unpacked(QStringLiteral("/usr/lib/corvasse-practice-server/dev-keys.json")));
        QVERIFY(keys.open(QIODevice::ReadOnly));
        const QString k1 = QJsonDocument::fromJson(keys.readAll())[u"k1"].toString();
        QFile example(unpacked(QStringLiteral("/usr/share/doc/corvasse/settings.ini.example")));
        QVERIFY(example.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(example.readAll());
        // Each value replaces the one on its own "key=" line, so a key left commented out fails.
        const auto fillIn = [&text](const QString &key, const QString &value) {
            const QRegularExpression line(QStringLiteral("^") + key + QStringLiteral("=.*$"),
                                          QRegularExpression::MultilineOption);
            if (!line.match(text).hasMatch())
                return false;
            text.replace(line, key + u'=' + value);
            return true;
        };
        QVERIFY(fillIn(QStringLiteral("server_url"), server.baseUrl().toString()));
        QVERIFY(fillIn(QStringLiteral("k1"), k1));
        const QString settingsPath = m_scratch.filePath(QStringLiteral("settings.ini"));
        QFile settings(settingsPath);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(text.toUtf8());
        settings.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVASSE_SETTINGS_FILE"), settingsPath);
        const QString shot = artifactPath(QStringLiteral("package-login.png"));
        QFile::remove(shot);
        const Run corvasse
            = run(unpacked(QStringLiteral("/usr/bin/corvasse")),
                  { QStringLiteral("--screenshot"), shot, QStringLiteral("--screenshot-when"),
                    QStringLiteral("loginPage") },
                  60000, env);
        QVERIFY2(corvasse.exitCode == 0, qPrintable(corvasse.output));
        QVERIFY2(!corvasse.output.contains(QStringLiteral("Setting ")),
                 qPrintable(corvasse.output));
        QCOMPARE(QImage(shot).size(), QSize(1728, 972));
        QTRY_VERIFY2(server.requests(QStringLiteral("GET"), QStringLiteral("/admin/config/version"))
                         > 0,
                     qPrintable(server.requestLog().join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
