// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "version_service.h"

#include "api/version_api.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/platform.h"
#include "core/task.h"

// Runs the update check in two layers. newerVersion() takes the running version, then the server's
// offer, and lets a failure of either step or of the comparison through; checkForUpdates() settles
// that task, so a failure ends in the same empty result as having nothing newer.
QCoro::Task<std::optional<VersionInfo>> VersionService::checkForUpdates()
{
    const Outcome<std::optional<VersionInfo>> offer = co_await settle(newerVersion());
    if (!offer) {
        Console::print(QStringLiteral("检查更新失败: ") + offer.errorText());
        co_return std::nullopt;
    }
    co_return offer.value();
}

QCoro::Task<std::optional<VersionInfo>> VersionService::newerVersion()
{
    const QString current = co_await _getCurrentVersion();
    const QJsonObject data = co_await VersionApi::checkVersion();
    const VersionInfo info = VersionInfo::fromJson(data);
    // An equal version is not offered: 1.1.0 against 1.1 yields nothing.
    if (_compareVersions(current, info.appVersion()))
        co_return info;
    co_return std::nullopt;
}

QCoro::Task<QString> VersionService::_getCurrentVersion()
{
    co_return Platform::packageInfo().version();
}
