// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The Corvasse executable itself, with the real Secret Service: what it prints and shows at start
// with an empty keyring and with a stored dark theme, that closing its window ends it, the
// window it shows instead when start-up cannot go on, its command line answered on a terminal
// without a display, as its manual page describes it, and the practice records a killed process
// left.

#include "data/app_data.h"
#include "services/keychain_secure_store.h"
#include "test_util.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Environment = QHash<QString, QString>;

namespace {
struct Answer
{
    int exitCode = -1; // -1 when it did not end by itself
    QString out;
    QString err;
};

// Runs Corvasse with `arguments` as from a terminal with no display at all: no X11 or Wayland
// display and no toolkit platform named.
Answer runWithoutDisplay(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("CORVASSE_EXECUTABLE"), arguments);
    const bool ended = process.waitForFinished(20000);
    if (!ended)
        process.kill();
    process.waitForFinished(5000);
    Answer answer;
    answer.exitCode
        = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    answer.err = QString::fromLocal8Bit(process.readAllStandardError());
    return answer;
}

// The options a text names: "--name" and "-x" where an option is introduced, one a line.
QStringList optionNames(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
    QStringList names;
    for (auto it = option.globalMatch(text); it.hasNext();)
        names.append(it.next().captured());
    names.removeDuplicates();
    names.sort();
    return names;
}
} // namespace

class TestCorvasseProcess : public QObject
{
    Q_OBJECT

    // Runs Corvasse offscreen until it has drawn the item `shown` (the launch screen unless told
    // otherwise), written its screenshot and closed its window; returns its standard output, and
    // its exit code in `exitCode` (-1 when it did not end by itself). Its settings name a server
    // that refuses connections, unless `env` says otherwise.
    QString runCorvasse(const QString &shot, int *exitCode = nullptr,
                        const Environment &changes = {},
                        const QString &shown = QStringLiteral("launchPage"))
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tests' large screen, where the window opens at its designed size.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=" CORVASSE_SOURCE_DIR
                                  "/config/offscreen-screen.json"));
        env.insert(QStringLiteral("CORVASSE_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("CORVASSE_K1"),
                   QString::fromLatin1(QByteArray(32, 'k').toBase64()));
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.start(
            qEnvironmentVariable("CORVASSE_EXECUTABLE"),
            { QStringLiteral("--screenshot"), shot, QStringLiteral("--screenshot-when"), shown });
        const bool ended = process.waitForFinished(30000);
        if (!ended)
            process.kill();
        if (exitCode)
            *exitCode
                = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (process.exitCode() != 0 && !exitCode)
            qWarning() << process.readAllStandardError();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase() { Platform::registerSecureStore(std::make_unique<KeychainSecureStore>()); }

    void emptyKeyringShowsTheLaunchWindow()
    {
        runTask(LoginData::clear());
        const QString shot = artifactPath(QStringLiteral("corvasse-process.png"));
        const QString output = runCorvasse(shot);
        QVERIFY2(
            output.contains(QStringLiteral("Stored login data: none\nData is null or invalid\n")),
            qPrintable(output));
        const QImage image(shot);
        QCOMPARE(image.size(), QSize(1728, 972));
        QCOMPARE(image.pixelColor(5, 5).rgba(), 0xFFFFFFFFu);
    }

    void storedDarkThemeIsShown()
    {
        runTask(LoginData::easySave(
            [](LoginData &record) { record.themeName = QStringLiteral("深色"); }));
        const QString shot = artifactPath(QStringLiteral("corvasse-process-dark.png"));
        runCorvasse(shot);
        QCOMPARE(QImage(shot).pixelColor(5, 5).rgba(), 0xFF1B262Cu);
        runTask(LoginData::clear());
    }

    // The screenshot option closes the window once the picture is written, as the teacher would:
    // the application then ends by itself, with exit code 0.
    void closingTheWindowEndsTheProcess()
    {
        const QString shot = artifactPath(QStringLiteral("corvasse-process-closed.png"));
        QFile::remove(shot);
        int exitCode = -1;
        runCorvasse(shot, &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY(QFile::exists(shot));
    }

    // Start-up that cannot go on shows a window saying what is wrong and how to fix it, next to
    // the console line; closing it ends the process with exit code 1, and nothing stored changes.
    void startUpFailureIsShownInAWindow_data()
    {
        QTest::addColumn<Environment>("changes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no settings")
            << Environment { { QStringLiteral("CORVASSE_SERVER_URL"), QString() },
                             { QStringLiteral("CORVASSE_K1"), QString() } }
            << QStringList { QStringLiteral("Setting server_url is missing: set "
                                            "CORVASSE_SERVER_URL or server_url in "),
                             QStringLiteral("Setting k1 is missing: set CORVASSE_K1 or k1 in "),
                             QStringLiteral(
                                 "Start-up failed: the settings are missing or unusable") };
        QTest::newRow("unusable key half")
            << Environment { { QStringLiteral("CORVASSE_K1"), QStringLiteral("c2hvcnQ=") } }
            << QStringList { QStringLiteral("Setting k1 is not the Base64 text of 32 bytes"),
                             QStringLiteral(
                                 "Start-up failed: the settings are missing or unusable") };
        QTest::newRow("no secret service")
            << Environment { { QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=/nonexistent/bus") } }
            << QStringList { QStringLiteral(
                   "Start-up failed: Secure store: cannot read teacher_data: ") };
    }
    void startUpFailureIsShownInAWindow()
    {
        QFETCH(Environment, changes);
        QFETCH(QStringList, lines);
        runTask(LoginData::easySave(
            [](LoginData &record) { record.themeName = QStringLiteral("深色"); }));
        const QString before
            = runTask(Platform::secureStore().read(QString::fromLatin1(LoginData::storeKey)))
                  .value_or(QString());

        const QString shot = artifactPath(
            QStringLiteral("corvasse-start-up-failure-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        QFile::remove(shot);
        int exitCode = -1;
        const QString output
            = runCorvasse(shot, &exitCode, changes, QStringLiteral("startupFailure"));
        QCOMPARE(exitCode, 1);
        for (const QString &line : lines)
            QVERIFY2(output.contains(line), qPrintable(output));
        const QImage image(shot);
        QCOMPARE(image.width(), 600);
        QVERIFY(image.height() > 150);
        QCOMPARE(runTask(Platform::secureStore().read(QString::fromLatin1(LoginData::storeKey)))
                     .value_or(QString()),
                 before);
        runTask(LoginData::clear());
    }

    // Help, the version and a mistyped option are answered without a display (over SSH, say),
    // every line ended; the toolkit's own options are no mistake.
    void commandLineIsAnsweredWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // a pattern the standard output matches whole
        QTest::addColumn<QString>("err"); // and the standard error
        const QString help = QStringLiteral("Usage: \\S*Corvasse \\[options\\]\n[\\s\\S]*");
        const QString version = QStringLiteral("Corvasse \\d+\\.\\d+\\.\\d+\n");
        const QString tryHelp = QStringLiteral("\nTry 'Corvasse --help' for the options.\n");
        QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << 0 << help
                                << QString();
        QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << 0 << help << QString();
        QTest::newRow("--version")
            << QStringList { QStringLiteral("--version") } << 0 << version << QString();
        QTest::newRow("-v") << QStringList { QStringLiteral("-v") } << 0 << version << QString();
        QTest::newRow("the toolkit's option, then help")
            << QStringList { QStringLiteral("-platform"), QStringLiteral("xcb"),
                             QStringLiteral("--help") }
            << 0 << help << QString();
        QTest::newRow("mistyped") << QStringList { QStringLiteral("--verison") } << 2 << QString()
                                  << QStringLiteral("Corvasse: Unknown option 'verison'.")
                + tryHelp;
        QTest::newRow("a value missing")
            << QStringList { QStringLiteral("--screenshot") } << 2 << QString()
            << QStringLiteral("Corvasse: Missing value after '--screenshot'.") + tryHelp;
    }
    void commandLineIsAnsweredWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Answer answer = runWithoutDisplay(arguments);
        QCOMPARE(answer.exitCode, exitCode);
        const auto matches = [](const QString &pattern, const QString &text) {
            return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                .match(text)
                .hasMatch();
        };
        QVERIFY2(matches(out, answer.out), qPrintable(answer.out));
        QVERIFY2(matches(err, answer.err), qPrintable(answer.err));
        // Every line ended.
        for (const QString &text : { answer.out, answer.err })
            QVERIFY2(text.isEmpty() || text.endsWith(u'\n'), qPrintable(text));
    }

    // --help lists the teacher's options and not those for tests, as the manual page does, which
    // lists those apart.
    void helpAndTheManualPageNameTheSameOptions()
    {
        const Answer help = runWithoutDisplay({ QStringLiteral("--help") });
        QCOMPARE(help.exitCode, 0);
        const QString options = help.out.section(QStringLiteral("Options:\n"), 1);
        QVERIFY2(!options.isEmpty(), qPrintable(help.out));
        QVERIFY(help.out.contains(QStringLiteral("CORVASSE_SERVER_URL")));

        QFile file(QStringLiteral(CORVASSE_SOURCE_DIR "/packaging/man/corvasse.1"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll()).remove(u'\\');
        const auto section = [&page](const QString &name) {
            return page.section(QStringLiteral(".SH ") + name + u'\n', 1)
                .section(QStringLiteral("\n.SH "), 0, 0);
        };
        // The manual's option entries are its ".BR" and ".BI" lines.
        const auto entries = [](const QString &text) {
            QStringList lines;
            for (const QString &line : text.split(u'\n')) {
                if (line.startsWith(QStringLiteral(".BR "))
                    || line.startsWith(QStringLiteral(".BI ")))
                    lines.append(line);
            }
            return optionNames(lines.join(u'\n'));
        };
        const QStringList forTests = entries(section(QStringLiteral("OPTIONS FOR TESTS")));
        QCOMPARE(entries(section(QStringLiteral("OPTIONS"))).join(u' '),
                 optionNames(options).join(u' '));
        QCOMPARE(
            forTests,
            (QStringList { QStringLiteral("--screenshot"), QStringLiteral("--screenshot-after"),
                           QStringLiteral("--screenshot-when") }));
        for (const QString &name : forTests)
            QVERIFY2(!help.out.contains(name), qPrintable(name));
    }

    // A process killed in the middle of a practice leaves the practice and the records' lock
    // behind. While that process lives, Corvasse leaves the records alone and says so; started
    // after it is gone, Corvasse takes the lock over and finds the practice, every event kept,
    // marked interrupted. The killed process is the records writer, which records a practice's
    // start, first question and countdown start through the recorder, as the home screen's
    // events would; Corvasse itself runs to its launch screen.
    void aKilledPracticeIsFoundInterruptedAtTheNextStart()
    {
        QTemporaryDir data;
        const Environment dataHome { { QStringLiteral("XDG_DATA_HOME"), data.path() } };
        const QString records = data.path() + QStringLiteral("/Corvasse/Corvasse/practices.sqlite");
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        writer.setProcessEnvironment(env);
        writer.start(qEnvironmentVariable("CORVASSE_RECORDS_WRITER"), {});
        QTRY_VERIFY(writer.waitForReadyRead(100) || writer.canReadLine());
        QCOMPARE(QString::fromUtf8(writer.readLine()).trimmed(),
                 QStringLiteral("recording ") + records);

        const QString shot = artifactPath(QStringLiteral("corvasse-process-records.png"));
        const QString beside = runCorvasse(shot, nullptr, dataHome);
        QVERIFY2(beside.contains(QStringLiteral("Practice records off: ") + records
                                 + QStringLiteral(" is in use by another Corvasse (process %1)\n")
                                       .arg(writer.processId())),
                 qPrintable(beside));
        writer.kill();
        QVERIFY(writer.waitForFinished());
        QVERIFY(QFile::exists(records + QStringLiteral(".lock")));

        const QString after = runCorvasse(shot, nullptr, dataHome);
        QVERIFY2(!after.contains(QStringLiteral("Practice records")), qPrintable(after));
        QStringList found;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("inspection"));
            db.setDatabaseName(records);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral(
                "SELECT p.student_name || ' ' || p.end_reason || ' ' || e.kind || ' ' "
                "|| COALESCE(e.question_title, e.end_reason, e.remaining_ms) FROM practices p "
                "JOIN events e ON e.practice_id = p.id ORDER BY e.id")));
            while (query.next())
                found.append(query.value(0).toString());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspection"));
        QCOMPARE(found,
                 QStringList({ QStringLiteral("李明 interrupted question 谈谈你对基层工作的理解"),
                               QStringLiteral("李明 interrupted started 900000"),
                               QStringLiteral("李明 interrupted ended interrupted") }));
    }
};

QTEST_GUILESS_MAIN(TestCorvasseProcess)
#include "tst_corvasse_process.moc"
