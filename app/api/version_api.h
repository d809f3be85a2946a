// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>

class VersionApi
{
public:
    // GET /admin/config/version?app=teacher: {app_version, app_url_mac}. A payload that is not an
    // object fails. Failures pass on as they come.
    static QCoro::Task<QJsonObject> checkVersion();
};
