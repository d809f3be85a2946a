// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "main.h"

#include "component/messages.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/fonts.h"
#include "core/navigator.h"
#include "core/platform.h"
#include "core/service_registry.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/window_fit.h"
#include "data/app_data.h"
#include "ex/picture_provider.h"
#include "ex/svg_image_provider.h"
#include "home/home_page_state.h"
#include "launch/launch_screen.h"
#include "login/server_reactions.h"
#include "records/practice_recorder.h"
#include "services/config_util.h"
#include "theme/my_theme.h"
#include "theme/ui_theme.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTranslator>
#include <QWindow>

namespace {
const QUrl rootUrl(QStringLiteral("qrc:/Corvasse/Main.qml"));
const QUrl failureUrl(QStringLiteral("qrc:/Corvasse/StartupFailure.qml"));

QString reinstallRemedy()
{
    return QStringLiteral("The application's own files are damaged. Reinstall Corvasse, then start "
                          "it again.");
}

// Awaits one start-up step; its failure stops start-up with `remedy` shown next to it.
template<typename T> QCoro::Task<T> explained(QCoro::Task<T> step, QString remedy)
{
    Outcome<T> outcome = co_await settle(std::move(step));
    if (!outcome)
        throw StartupError(outcome.errorText(), remedy);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(outcome).value();
}

QString remedyFor(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StartupError &error) {
        return error.remedy();
    } catch (...) {
        return reinstallRemedy();
    }
}

// Start-up stopped: the console line, and a small window that says what is wrong and how to fix
// it, so that someone who started the application from a menu sees why nothing else appears.
// Closing it ends the process with exit code 1.
void showStartupFailure(QQmlApplicationEngine &engine, const QString &summary,
                        const QString &details, const QString &remedy)
{
    Console::print(QStringLiteral("Start-up failed: ") + summary);
    auto *app = QCoreApplication::instance();
    auto exitWithFailure = [app] {
        // Queued: start-up may fail before the event loop runs, where exit() would be lost.
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    };
    // The window's own closing ends the process, with its failure code.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    engine.setInitialProperties(
        { { QStringLiteral("details"), details }, { QStringLiteral("remedy"), remedy } });
    engine.load(failureUrl);
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QWindow *>(engine.rootObjects().constLast());
    if (!window || window->objectName() != u"startupFailureWindow") {
        exitWithFailure();
        return;
    }
    QObject::connect(window, &QWindow::visibleChanged, app, [exitWithFailure](bool visible) {
        if (!visible)
            exitWithFailure();
    });
}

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
    ServerReactions::install();
    // 1. The binding to the engine: fonts and the root's QML, the drawing of its SVG images and
    // the reading of its large pictures.
    installFontSubstitutions();
    SvgImageProvider::installOn(engine);
    PictureProvider::installOn(engine);
    QLocale::setDefault(QLocale(QLocale::Chinese));

    // 2. The stored login record (the empty record when nothing valid is stored). Its read is an
    // exchange with the system keyring that takes a while: the translation tables are read and
    // the root is built meanwhile, and the record is awaited only for its colour theme, in force
    // before the first frame.
    QCoro::Task<LoginData> recordRead = explained(
        LoginData::read(),
        QStringLiteral("Corvasse keeps the teacher's login in the system keyring (the Secret "
                       "Service). Make sure a keyring service such as GNOME Keyring or KWallet is "
                       "running and its keyring is unlocked, then start Corvasse again."));

    // 3. The translation tables, then the root: the root window exists, hidden, until the
    // options are applied. The root's QML is compiled on the QML loader thread while this thread
    // prepares what the launch screen draws; the root is then built from the compiled types.
    const Outcome<> tables
        = co_await settle(explained(message().init(options.assetsRoot), reinstallRemedy()));
    if (tables) {
        QQmlComponent compiling(&engine, rootUrl, QQmlComponent::Asynchronous);
        LaunchScreen::prepare(engine);
        while (compiling.isLoading())
            co_await qCoro(&compiling, &QQmlComponent::statusChanged);
        engine.load(rootUrl);
    }

    // 4. The colour theme named in the record, else Light; in force for the whole run. A failed
    // read is reported before failed tables, as when they came one after the other.
    const LoginData record = co_await std::move(recordRead);
    tables.rethrow();
    UiTheme::instance().apply(themeNamed(record.themeName).theme());
    if (engine.rootObjects().isEmpty())
        throw StartupError(QStringLiteral("The application root failed to load: ")
                               + rootUrl.toString(),
                           reinstallRemedy());
    WindowControl &window = Platform::windowControl();
    co_await explained(window.waitUntilReadyToShow(), reinstallRemedy());

    // 5. One fixed size, centred: the designed one, or on a screen too small for it the largest
    // of the same proportions, with the content drawn scaled to it; shown and focused without
    // waiting.
    window.restoreNormalState();
    const WindowFit::Placement placement
        = WindowFit::place(window.availableArea(), window.frameMargins());
    WindowFit::instance().setContentScale(placement.scale);
    window.setSize(placement.size);
    window.setPosition(placement.position);
    window.setMinimumSize(placement.size);
    window.setMaximumSize(placement.size);
    window.setSkipTaskbar(false);
    detach(showWindow(), QStringLiteral("Showing the window"));

    // 6. The remote configuration is fetched alongside the first screens; nothing waits for it.
    detach(ConfigUtil::initialize(), QStringLiteral("Fetching the remote configuration"));

    // 7. The root with the launch screen.
    installTranslations();
    Navigator::instance().replaceAll(Route::page(RouteKind::launchPage));

    // 8. The practice records, opened once for the whole run as soon as the launch screen's first
    // frame is out (loading the SQL driver and checking the file are not for that frame to wait
    // for); the home screen hands its events to them. A file that cannot be used shows its hint
    // over the launch screen.
    // With a stored login the home screen most likely comes next: its pictures are decoded on
    // worker threads from then on, while the launch screen checks the login and while the home
    // screen is built (the launch flow lets them go when the login screen comes instead).
    const bool homeLikely = !record.token.isEmpty();
    const auto afterFirstFrame = [&engine, homeLikely] {
        if (PictureProvider *pictures = PictureProvider::on(engine); pictures && homeLikely)
            pictures->prepare(HomePageState::pictures());
        ServiceRegistry::instance().findOrPut<PracticeRecorder>();
    };
    if (auto *root = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)))
        QObject::connect(
            root, &QQuickWindow::frameSwapped, &engine, afterFirstFrame,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        afterFirstFrame();
}

void startApp(QQmlApplicationEngine &engine, StartupOptions options)
{
    Settings settings = Settings::load();
    const QStringList problems = settings.problems;
    Settings::setCurrent(std::move(settings));
    if (!problems.isEmpty()) {
        showStartupFailure(
            engine, QStringLiteral("the settings are missing or unusable"), problems.join(u'\n'),
            QStringLiteral("Set them in the environment (CORVASSE_SERVER_URL, CORVASSE_K1) or in "
                           "the settings file %1 (keys server_url and k1), then start Corvasse "
                           "again. corvasse --help lists every setting.")
                .arg(Settings::filePath()));
        return;
    }
    [](QQmlApplicationEngine &target, StartupOptions startup) -> QCoro::Task<> {
        const Outcome<> started = co_await settle(appMain(target, std::move(startup)));
        if (started)
            co_return;
        showStartupFailure(target, started.errorText(), started.errorText(),
                           remedyFor(started.error()));
    }(engine, std::move(options));
}
