// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "config_api.h"

#include "core/task.h"
#include "data/cache_manager.h"
#include "data/http_util.h"

namespace {
const QString encrCacheKey = QStringLiteral("config_encr");

// The question-key answer, from the response cache while it is fresh.
QCoro::Task<QJsonValue> cachedConfigEncr()
{
    // A null from the cache counts as a miss and leads to the request below.
    if (const QJsonValue cached = CacheManager::get(encrCacheKey); !cached.isNull())
        co_return cached;
    const QJsonValue data = co_await HttpUtil::get(QStringLiteral("/admin/config/config/encr"));
    // Reached only when the request succeeded: if co_await throws, nothing is stored and the next
    // call asks again.
    CacheManager::set(encrCacheKey, data);
    co_return data;
}
} // namespace

QCoro::Task<QJsonValue> ConfigApi::configEncr()
{
    // The cache lookup and the request run as one task, so a failure in either reaches
    // printingFailure.
    return printingFailure(QStringLiteral("Error in configEncr: "), cachedConfigEncr());
}

QCoro::Task<QJsonValue> ConfigApi::configProto()
{
    return printingFailure(QStringLiteral("Error in configProto: "),
                           HttpUtil::get(QStringLiteral("/admin/config/config/proto")));
}
