// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "user_api.h"

#include "api/required_fields.h"
#include "data/http_util.h"

QCoro::Task<QJsonValue> UserApi::userInfo()
{
    co_return co_await HttpUtil::get(QStringLiteral("/jwt/valid_user"));
}

QCoro::Task<QJsonValue> UserApi::captcha()
{
    co_return co_await HttpUtil::post(QStringLiteral("/base/captcha"));
}

QCoro::Task<QJsonValue> UserApi::login(QJsonObject params)
{
    // Runs before the request, so a missing field sends nothing; the error names the first one
    // missing in this order.
    requireFields(params, { "password", "captcha", "captchaId" });
    // The whole object is posted, including keys that were not checked.
    co_return co_await HttpUtil::post(QStringLiteral("/base/teacher/login"), params);
}
