#include "main.h"

#include "component/messages.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/fonts.h"
#include "core/navigator.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/task.h"
#include "data/app_data.h"
#include "services/config_util.h"
#include "theme/my_theme.h"
#include "theme/ui_theme.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QTranslator>

namespace {
const QSize windowSize(1728, 972);
const QUrl rootUrl(QStringLiteral("qrc:/Corvasse/Main.qml"));

// The root hands the tables to the translation service with the locale "zh", and loads the
// toolkit's own texts for its built-in controls.
void installTranslations()
{
    auto *app = QCoreApplication::instance();
    auto *tables = new MessagesTranslator(message().tables(), QStringLiteral("zh"));
    tables->setParent(app);
    QCoreApplication::installTranslator(tables);
    auto *controls = new QTranslator(app);
    if (controls->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(controls);
    else
        delete controls;
}

QCoro::Task<> showWindow()
{
    WindowControl &window = Platform::windowControl();
    co_await window.show();
    window.focus();
}
} // namespace

QCoro::Task<> appMain(QQmlApplicationEngine &engine, StartupOptions options)
{
    // 1. The binding to the engine: fonts and the root's QML.
    installFontSubstitutions();
    QLocale::setDefault(QLocale(QLocale::Chinese));

    // 2. The stored login record (the empty record when nothing valid is stored).
    const LoginData record = co_await LoginData::read();

    // 3. The colour theme named in it, else Light; in force for the whole run.
    UiTheme::instance().apply(themeNamed(record.themeName).theme());

    // 4. The translation tables.
    co_await message().init(options.assetsRoot);

    // 5. Window control: the root window exists, hidden, until the options are applied.
    engine.load(rootUrl);
    if (engine.rootObjects().isEmpty())
        throw AppError(QStringLiteral("The application root failed to load: ")
                       + rootUrl.toString());
    WindowControl &window = Platform::windowControl();
    co_await window.waitUntilReadyToShow();

    // 6. One fixed size, centred; shown and focused without waiting.
    window.restoreNormalState();
    window.setSize(windowSize);
    window.center();
    window.setMinimumSize(windowSize);
    window.setMaximumSize(windowSize);
    window.setSkipTaskbar(false);
    detach(showWindow(), QStringLiteral("Showing the window"));

    // 7. The remote configuration is fetched alongside the first screens; nothing waits for it.
    detach(ConfigUtil::initialize(), QStringLiteral("Fetching the remote configuration"));

    // 8. The root with the launch screen.
    installTranslations();
    Navigator::instance().replaceAll(Route::page(RouteKind::launchPage));
}

void startApp(QQmlApplicationEngine &engine, StartupOptions options)
{
    Settings::setCurrent(Settings::load());
    [](QQmlApplicationEngine &target, StartupOptions startup) -> QCoro::Task<> {
        const Outcome<> started = co_await settle(appMain(target, std::move(startup)));
        if (started)
            co_return;
        Console::print(QStringLiteral("Start-up failed: ") + started.errorText());
        // Queued: start-up may fail before the event loop runs, where exit() would be lost.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }(engine, std::move(options));
}
