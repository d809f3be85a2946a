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
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QTextLayout>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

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

// Work the first screen needs, done while start-up waits on the secure store: the root and the
// launch screen compiled into the engine's type cache, the font database, the SVG picture format
// of the logo and the Chinese face with the launch screen's glyphs. One piece per turn of the
// event loop, so the store's replies (several D-Bus round trips, each handled on this thread) are
// taken between pieces; whatever is left when the wait ends is dropped, and the screens do it
// themselves. None of it creates an object or shows anything.
class WarmUp : public QObject
{
public:
    explicit WarmUp(QQmlEngine &engine)
    {
        for (const QUrl &url : { rootUrl, Route::page(RouteKind::launchPage).source() })
            m_pieces.push_back(
                [&engine, url] { QQmlComponent(&engine, url, QQmlComponent::PreferSynchronous); });
        m_pieces.push_back([] { QFontDatabase::families(); });
        m_pieces.push_back([] {
            QImageReader logo(QStringLiteral(":/Corvasse/assets/images/logo.svg"));
            logo.setScaledSize(QSize(100, 100));
            logo.read();
        });
        m_pieces.push_back([] {
            QTextLayout layout(QStringLiteral("正在启动..."), QGuiApplication::font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            layout.glyphRuns();
        });
        std::reverse(m_pieces.begin(), m_pieces.end());
        postNext();
    }

private:
    void postNext()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_pieces.empty())
                    return;
                const std::function<void()> piece = std::move(m_pieces.back());
                m_pieces.pop_back();
                piece();
                postNext();
            },
            Qt::QueuedConnection);
    }

    std::vector<std::function<void()>> m_pieces;
};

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

    // 2. The stored login record (the empty record when nothing valid is stored). The secure
    // store answers over D-Bus; meanwhile the first screen's work is done ahead.
    QCoro::Task<LoginData> reading = LoginData::read();
    std::optional<WarmUp> warmUp(std::in_place, engine);
    const LoginData record = co_await std::move(reading);
    warmUp.reset();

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
