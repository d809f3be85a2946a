// The Corvasse executable itself, with the real Secret Service: what it prints and shows at start
// with an empty keyring and with a stored dark theme, that closing its window ends it, the window
// it shows instead when start-up cannot go on, and the practice records a killed process left.

#include "data/app_data.h"
#include "services/keychain_secure_store.h"
#include "test_util.h"

#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Environment = QHash<QString, QString>;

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
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
