#include "config_api.h"

#include "common/cache_manager.h"
#include "common/http_util.h"
#include "core/console.h"
#include "core/errors.h"

namespace {
const QString encrCacheKey = QStringLiteral("config_encr");
} // namespace

QCoro::Task<QJsonValue> ConfigApi::configEncr()
{
    try {
        if (const QJsonValue cached = CacheManager::get(encrCacheKey); !cached.isNull())
            co_return cached;
        const QJsonValue data = co_await HttpUtil::get(QStringLiteral("/admin/config/config/encr"));
        CacheManager::set(encrCacheKey, data);
        co_return data;
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("Error in configEncr: ") + describeError(error));
        throw;
    }
}

QCoro::Task<QJsonValue> ConfigApi::configProto()
{
    try {
        co_return co_await HttpUtil::get(QStringLiteral("/admin/config/config/proto"));
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("Error in configProto: ") + describeError(error));
        throw;
    }
}
