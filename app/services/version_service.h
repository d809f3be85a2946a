// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "models/version_info.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Asks the server whether it offers a newer version of this client. A new one is made for each
// check; it keeps nothing.
class VersionService
{
public:
    // The offered version when it is newer than the running one; nothing otherwise. Never fails:
    // a failed check prints "检查更新失败: " with the error and yields nothing.
    QCoro::Task<std::optional<VersionInfo>> checkForUpdates();

    // Whether `latest` is newer than `current`, comparing the first three dot-separated parts as
    // decimal numbers (missing parts count as 0, later parts are ignored, every lower-case "v" is
    // dropped first). Fails with an AppError when one of those parts is not a decimal integer.
    static bool _compareVersions(const QString &current, const QString &latest);

private:
    // Steps 1 to 4 of the check; fails where the check fails.
    QCoro::Task<std::optional<VersionInfo>> newerVersion();
    // The running application's short version text (such as 1.1.0).
    QCoro::Task<QString> _getCurrentVersion();
};
