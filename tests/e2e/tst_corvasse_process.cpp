// The Corvasse executable itself, with the real Secret Service: what it prints and shows at start
// with an empty keyring and with a stored dark theme.

#include "data/app_data.h"
#include "services/keychain_secure_store.h"
#include "test_util.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

class TestCorvasseProcess : public QObject
{
    Q_OBJECT

    // Runs Corvasse offscreen until it has written its screenshot; returns its standard output.
    QString runCorvasse(const QString &shot)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("CORVASSE_EXECUTABLE"),
                      {QStringLiteral("--screenshot"), shot, QStringLiteral("--screenshot-after"), QStringLiteral("1500")});
        if (!process.waitForFinished(30000))
            process.kill();
        if (process.exitCode() != 0)
            qWarning() << process.readAllStandardError();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        Platform::registerSecureStore(std::make_unique<KeychainSecureStore>());
    }

    void emptyKeyringShowsTheLaunchWindow()
    {
        runTask(LoginData::clear());
        const QString shot = artifactPath(QStringLiteral("corvasse-process.png"));
        const QString output = runCorvasse(shot);
        QVERIFY2(output.contains(QStringLiteral("Stored login data: none\nData is null or invalid\n")), qPrintable(output));
        const QImage image(shot);
        QCOMPARE(image.size(), QSize(1728, 972));
        QCOMPARE(image.pixelColor(5, 5).rgba(), 0xFFFFFFFFu);
    }

    void storedDarkThemeIsShown()
    {
        runTask(LoginData::easySave([](LoginData &record) { record.themeName = QStringLiteral("深色"); }));
        const QString shot = artifactPath(QStringLiteral("corvasse-process-dark.png"));
        runCorvasse(shot);
        QCOMPARE(QImage(shot).pixelColor(5, 5).rgba(), 0xFF1B262Cu);
        runTask(LoginData::clear());
    }
};

QTEST_GUILESS_MAIN(TestCorvasseProcess)
#include "tst_corvasse_process.moc"
