// Corvasse: creates the application and the UI engine, registers the platform services the
// application uses, starts the application and quits when the main window closes.

#include "main.h"
#include "services/desktop_services.h"
#include "services/keychain_secure_store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationVersion(QStringLiteral(CORVASSE_VERSION));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QQmlApplicationEngine engine;

    Platform::registerPackageInfo(std::make_unique<BuildPackageInfo>());
    Platform::registerPreferences(std::make_unique<SettingsPreferencesStore>());
    Platform::registerSecureStore(std::make_unique<KeychainSecureStore>());
    Platform::registerUrlOpener(std::make_unique<DesktopUrlOpener>());
    Platform::registerWindowControl(std::make_unique<QuickWindowControl>(engine));

    startApp(engine);
    return QGuiApplication::exec();
}
