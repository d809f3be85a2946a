// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "launch_page_state.h"

#include "api/user_api.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/task.h"
#include "ex/ex_hint.h"
#include "ex/picture_provider.h"
#include "services/version_service.h"

#include <QPointer>
#include <QQmlEngine>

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
    const Outcome<> checked = co_await settle(offerUpdate());
    if (checked)
        co_return;
    Console::print(QStringLiteral("版本检查失败: ") + checked.errorText());
    if (self)
        ExHint::toToast(QStringLiteral("版本检查失败，请稍后重试"));
}

QCoro::Task<> LaunchPageState::offerUpdate()
{
    const QPointer<LaunchPageState> self(this);
    VersionService service;
    const std::optional<VersionInfo> info = co_await service.checkForUpdates();
    if (info && self)
        co_await _showUpdateDialog(*info);
}

QCoro::Task<> LaunchPageState::_showUpdateDialog(VersionInfo info)
{
    Route route = Route::modal(RouteKind::updateDialog,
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
    const Outcome<QJsonValue> user = co_await settle(UserApi::userInfo());
    if (user) {
        if (self)
            _navigateToHome();
        co_return;
    }
    ExHint::toHint(QStringLiteral("登录已过期，请重新登录"));
    if (!self)
        co_return;
    // The home screen's pictures prepared for a stored login are not wanted now.
    if (QQmlEngine *engine = qmlEngine(this))
        if (PictureProvider *pictures = PictureProvider::on(*engine))
            pictures->dropPrepared();
    Navigator::instance().replace(Route::page(RouteKind::loginPage));
}

void LaunchPageState::_navigateToHome()
{
    Navigator::instance().replace(Route::page(RouteKind::homePage));
}
