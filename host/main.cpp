// Corvasse: creates the application and the UI engine, registers the platform services the
// application uses, starts the application and quits when the main window closes.

#include "main.h"

#include "core/settings.h"
#include "data/app_data.h"
#include "services/desktop_services.h"
#include "services/keychain_secure_store.h"
#include "services/window_screenshot.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

namespace {
// What --help says about the settings: each one, its environment variable, and the file they are
// read from (with the commented example the package installs, when it is there).
QString settingsHelp()
{
    QString text = QStringLiteral(
        "\n\nSettings (an environment variable, when set, wins over the file):\n"
        "  server_url  CORVASSE_SERVER_URL  the service's base address, http:// or https://\n"
        "  k1          CORVASSE_K1          the local key half, 32 bytes as Base64\n"
        "  ca_file     CORVASSE_CA_FILE     optional: a PEM file with an extra CA certificate\n"
        "Settings file: ");
    text += QDir::toNativeSeparators(Settings::filePath());
    text += qEnvironmentVariableIsEmpty("CORVASSE_SETTINGS_FILE")
        ? QStringLiteral(" (CORVASSE_SETTINGS_FILE names another)")
        : QStringLiteral(" (from CORVASSE_SETTINGS_FILE)");
    const QFileInfo example(QCoreApplication::applicationDirPath()
                            + QStringLiteral("/../share/doc/corvasse/settings.ini.example"));
    if (example.isFile())
        text += QStringLiteral("\nA commented example: ")
            + QDir::toNativeSeparators(example.canonicalFilePath());
    return text;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationVersion(QStringLiteral(CORVASSE_VERSION));
    // The desktop entry's name: on Wayland the window is matched to the entry (and its icon) by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.corvasse.Corvasse"));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Corvasse, the teacher's client of the interview practice service")
        + settingsHelp());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral(
            "Write a picture of the main window to <file> after a few seconds, then close it."),
        QStringLiteral("file"));
    const QCommandLineOption screenshotAfter(
        QStringLiteral("screenshot-after"),
        QStringLiteral("Milliseconds to wait before the screenshot (default 4000)."),
        QStringLiteral("ms"), QStringLiteral("4000"));
    const QCommandLineOption screenshotWhen(
        QStringLiteral("screenshot-when"),
        QStringLiteral("Take the screenshot as soon as the item named <name> has been drawn "
                       "(for example launchPage), instead of after a time."),
        QStringLiteral("name"));
    parser.addOptions({ screenshot, screenshotAfter, screenshotWhen });
    parser.process(app);

    Platform::registerPackageInfo(std::make_unique<BuildPackageInfo>());
    Platform::registerPreferences(std::make_unique<SettingsPreferencesStore>());
    Platform::registerSecureStore(std::make_unique<KeychainSecureStore>());
    Platform::registerUrlOpener(std::make_unique<DesktopUrlOpener>());
    // Start-up reads the login record first of all: its exchange with the keyring goes on while
    // the UI engine is made.
    Platform::secureStore().prefetch(QString::fromLatin1(LoginData::storeKey));

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    Platform::registerWindowControl(std::make_unique<QuickWindowControl>(engine));

    // Watching for the screenshot starts before the root is loaded.
    if (parser.isSet(screenshot) && parser.isSet(screenshotWhen))
        saveScreenshotWhenShownThenClose(engine, parser.value(screenshot),
                                         parser.value(screenshotWhen));
    else if (parser.isSet(screenshot))
        saveScreenshotThenClose(engine, parser.value(screenshot),
                                parser.value(screenshotAfter).toInt());
    startApp(engine);
    return QGuiApplication::exec();
}
