// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "version_api.h"

#include "core/errors.h"
#include "data/http_util.h"

QCoro::Task<QJsonObject> VersionApi::checkVersion()
{
    QJsonObject query;
    query.insert(QStringLiteral("app"), QStringLiteral("teacher"));
    const QJsonValue data = co_await HttpUtil::get(QStringLiteral("/admin/config/version"), query);
    // Checked before the conversion, because toObject() would turn a null or array answer into an
    // empty object and the caller would see missing keys instead of a failure.
    if (!data.isObject())
        throw AppError(QStringLiteral("The version answer is not an object"));
    co_return data.toObject();
}
