#include "launch_page_state.h"

#include "api/user_api.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/task.h"
#include "ex/ex_hint.h"
#include "services/version_service.h"

#include <QPointer>
#include <exception>

LaunchPageState::LaunchPageState(QObject *parent) : QObject(parent) { }

void LaunchPageState::start()
{
    // Queued: the screen is still being built when it asks, and the flow may change the screen
    // stack before its first wait.
    QMetaObject::invokeMethod(
        this, [this] { detach(run(), QStringLiteral("The launch flow")); }, Qt::QueuedConnection);
}

QCoro::Task<> LaunchPageState::run()
{
    co_await _initialize();
}

QCoro::Task<> LaunchPageState::_initialize()
{
    const QPointer<LaunchPageState> self(this);
    co_await _checkForUpdates();
    if (!self)
        co_return;
    co_await _validateToken();
}

QCoro::Task<> LaunchPageState::_checkForUpdates()
{
    const QPointer<LaunchPageState> self(this);
    std::exception_ptr failure;
    try {
        VersionService service;
        const std::optional<VersionInfo> info = co_await service.checkForUpdates();
        if (info && self)
            co_await _showUpdateDialog(*info);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    Console::print(QStringLiteral("版本检查失败: ") + describeError(failure));
    if (self)
        ExHint::toToast(QStringLiteral("版本检查失败，请稍后重试"));
}

QCoro::Task<> LaunchPageState::_showUpdateDialog(VersionInfo info)
{
    const QPointer<LaunchPageState> self(this);
    if (!self)
        co_return;
    Route route = Route::modal(QStringLiteral("UpdateDialog"),
                               { { QStringLiteral("versionInfo"), QVariant::fromValue(info) } });
    route.barrierDismissible = false;
    route.refusesBack = true;
    // The dialog ends only with the process: this wait completes only if something else takes
    // the dialog away.
    co_await Navigator::instance().showDialog(route);
}

QCoro::Task<> LaunchPageState::_validateToken()
{
    const QPointer<LaunchPageState> self(this);
    bool valid = false;
    try {
        co_await UserApi::userInfo();
        valid = true;
    } catch (...) {
        valid = false;
    }
    if (valid) {
        if (self)
            _navigateToHome();
        co_return;
    }
    ExHint::toHint(QStringLiteral("登录已过期，请重新登录"));
    if (self)
        Navigator::instance().replace(Route::page(QStringLiteral("LoginPage")));
}

void LaunchPageState::_navigateToHome()
{
    Navigator::instance().replace(Route::page(QStringLiteral("HomePage")));
}
