// Corvasse: creates the application and the UI engine, registers the platform services the
// application uses, starts the application and quits when the main window closes.

#include "main.h"

#include "services/desktop_services.h"
#include "services/keychain_secure_store.h"
#include "services/window_screenshot.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationVersion(QStringLiteral(CORVASSE_VERSION));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Corvasse, the teacher's client of the interview practice service"));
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

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);

    Platform::registerPackageInfo(std::make_unique<BuildPackageInfo>());
    Platform::registerPreferences(std::make_unique<SettingsPreferencesStore>());
    Platform::registerSecureStore(std::make_unique<KeychainSecureStore>());
    Platform::registerUrlOpener(std::make_unique<DesktopUrlOpener>());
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
