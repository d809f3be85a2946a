// The Corvasse executable itself, with the real Secret Service: what it prints and shows at start
// with an empty keyring and with a stored dark theme, and that closing its window ends it.

#include "data/app_data.h"
#include "services/keychain_secure_store.h"
#include "test_util.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

class TestCorvasseProcess : public QObject
{
    Q_OBJECT

    // Runs Corvasse offscreen until it has drawn the launch screen, written its screenshot and
    // closed its window; returns its standard output, and its exit code in `exitCode` (-1 when it
    // did not end by itself).
    QString runCorvasse(const QString &shot, int *exitCode = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("CORVASSE_EXECUTABLE"),
                      { QStringLiteral("--screenshot"), shot, QStringLiteral("--screenshot-when"),
                        QStringLiteral("launchPage") });
        const bool ended = process.waitForFinished(30000);
        if (!ended)
            process.kill();
        if (exitCode)
            *exitCode
                = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (process.exitCode() != 0)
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
};

QTEST_GUILESS_MAIN(TestCorvasseProcess)
#include "tst_corvasse_process.moc"
