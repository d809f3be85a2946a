#include "version_api.h"

#include "common/http_util.h"
#include "core/errors.h"

QCoro::Task<QJsonObject> VersionApi::checkVersion()
{
    const QJsonValue data = co_await HttpUtil::get(QStringLiteral("/admin/config/version"),
                                                   QJsonObject{{QStringLiteral("app"), QStringLiteral("teacher")}});
    if (!data.isObject())
        throw AppError(QStringLiteral("The version answer is not an object"));
    co_return data.toObject();
}
