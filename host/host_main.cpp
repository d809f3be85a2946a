// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The host library: the platform services the application uses (the keychain, the preferences,
// the window, the URL opener, screenshots) and the host's start-up. The Corvasse executable loads
// it on a thread of its own while it makes the UI engine, then hands over to it.
#include "command_line.h"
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

// The command line's parser, with the description --help gives.
void describe(QCommandLineParser &parser, const CommandLine::Options &options)
{
    parser.setApplicationDescription(
        QStringLiteral("Corvasse, the teacher's client of the interview practice service")
        + settingsHelp());
    CommandLine::addOptions(parser, options);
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
    // is only answered (from the main thread).
    QCommandLineParser parser;
    const CommandLine::Options options;
    CommandLine::addOptions(parser, options);
    if (CommandLine::read(parser, QCoreApplication::arguments()) == CommandLine::Request::run)
        start->secureStore->prefetch(QString::fromLatin1(LoginData::storeKey));
    return start.release();
}

extern "C" Q_DECL_EXPORT int corvasseHostAnswer(HostStart *start)
{
    const std::unique_ptr<HostStart> started(start);
    QCommandLineParser parser;
    const CommandLine::Options options;
    describe(parser, options);
    const QStringList arguments = QCoreApplication::arguments();
    return CommandLine::answer(parser, CommandLine::read(parser, arguments), arguments.value(0));
}

extern "C" Q_DECL_EXPORT int corvasseHostMain(HostStart *start, QQmlApplicationEngine *uiEngine)
{
    const std::unique_ptr<HostStart> started(start);
    std::unique_ptr<QQmlApplicationEngine> engine(uiEngine);
    QCommandLineParser parser;
    const CommandLine::Options options;
    describe(parser, options);
    // The executable answers help, the version and a mistyped option before it starts the
    // toolkit; what is left of the command line after the toolkit took its own options is read
    // here, and answered the same way should it still ask for one of them.
    const QStringList arguments = QCoreApplication::arguments();
    const CommandLine::Request request = CommandLine::read(parser, arguments);
    if (request != CommandLine::Request::run) {
        engine.reset();
        return CommandLine::answer(parser, request, arguments.value(0));
    }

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
    if (parser.isSet(options.screenshot) && parser.isSet(options.screenshotWhen))
        saveScreenshotWhenShownThenClose(*engine, parser.value(options.screenshot),
                                         parser.value(options.screenshotWhen));
    else if (parser.isSet(options.screenshot))
        saveScreenshotThenClose(*engine, parser.value(options.screenshot),
                                parser.value(options.screenshotAfter).toInt());
    startApp(*engine);
    return QGuiApplication::exec();
}
