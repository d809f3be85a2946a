// The host library: the platform services the application uses (the keychain, the preferences,
// the window, the URL opener, screenshots) and the host's start-up. The Corvasse executable loads
// it on a thread of its own while it makes the UI engine, then hands over to it.
#include "core/settings.h"
#include "data/app_data.h"
#include "host_entry.h"
#include "main.h"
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

// The command line's options besides help and the version.
struct ScreenshotOptions
{
    QCommandLineOption file { QStringLiteral("screenshot"),
                              QStringLiteral("Write a picture of the main window to <file> after a "
                                             "few seconds, then close it."),
                              QStringLiteral("file") };
    QCommandLineOption after { QStringLiteral("screenshot-after"),
                               QStringLiteral("Milliseconds to wait before the screenshot (default "
                                              "4000)."),
                               QStringLiteral("ms"), QStringLiteral("4000") };
    QCommandLineOption when { QStringLiteral("screenshot-when"),
                              QStringLiteral("Take the screenshot as soon as the item named <name> "
                                             "has been drawn (for example launchPage), instead of "
                                             "after a time."),
                              QStringLiteral("name") };
};

void addOptions(QCommandLineParser &parser, const ScreenshotOptions &screenshot)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({ screenshot.file, screenshot.after, screenshot.when });
}

// Whether the command line ends the process inside the parser: help, the version or a mistyped
// option.
bool endsInTheParser(QCommandLineParser &parser)
{
    return !parser.parse(QCoreApplication::arguments()) || parser.isSet(QStringLiteral("help"))
        || parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version"));
}
} // namespace

struct HostStart
{
    std::unique_ptr<KeychainSecureStore> secureStore = std::make_unique<KeychainSecureStore>();
};

extern "C" Q_DECL_EXPORT HostStart *corvasseHostPrepare()
{
    auto start = std::make_unique<HostStart>();
    // Start-up reads the login record first of all; nothing is started for a command line that
    // ends the process (from the main thread).
    QCommandLineParser parser;
    const ScreenshotOptions screenshot;
    addOptions(parser, screenshot);
    if (!endsInTheParser(parser))
        start->secureStore->prefetch(QString::fromLatin1(LoginData::storeKey));
    return start.release();
}

extern "C" Q_DECL_EXPORT int corvasseHostMain(HostStart *start, QQmlApplicationEngine *uiEngine)
{
    const std::unique_ptr<HostStart> started(start);
    std::unique_ptr<QQmlApplicationEngine> engine(uiEngine);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Corvasse, the teacher's client of the interview practice service")
        + settingsHelp());
    const ScreenshotOptions screenshot;
    addOptions(parser, screenshot);
    // Help, the version and a mistyped option end the process from inside the parser (by exit()):
    // the engine is closed first, so that nothing it holds is left behind.
    if (endsInTheParser(parser))
        engine.reset();
    parser.process(*QCoreApplication::instance());

    Platform::registerPackageInfo(std::make_unique<BuildPackageInfo>());
    Platform::registerPreferences(std::make_unique<SettingsPreferencesStore>());
    // The store whose read of the login record began while the library was being loaded.
    Platform::registerSecureStore(std::move(started->secureStore));
    Platform::registerUrlOpener(std::make_unique<DesktopUrlOpener>());

    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreationFailed, QCoreApplication::instance(),
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    Platform::registerWindowControl(std::make_unique<QuickWindowControl>(*engine));

    // Watching for the screenshot starts before the root is loaded.
    if (parser.isSet(screenshot.file) && parser.isSet(screenshot.when))
        saveScreenshotWhenShownThenClose(*engine, parser.value(screenshot.file),
                                         parser.value(screenshot.when));
    else if (parser.isSet(screenshot.file))
        saveScreenshotThenClose(*engine, parser.value(screenshot.file),
                                parser.value(screenshot.after).toInt());
    startApp(*engine);
    return QGuiApplication::exec();
}
