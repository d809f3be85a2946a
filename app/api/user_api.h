// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>

// Sign-in endpoints. Failures pass on as they come; nothing of their own is printed.
class UserApi
{
public:
    // GET /jwt/valid_user: succeeds while the stored token is valid.
    static QCoro::Task<QJsonValue> userInfo();
    // POST /base/captcha (empty body): {captchaId, picPath}.
    static QCoro::Task<QJsonValue> captcha();
    // POST /base/teacher/login with {password, captcha, captchaId}, all required (an empty text
    // passes): {token, user: {userName, examCode, email}}.
    static QCoro::Task<QJsonValue> login(QJsonObject params);
};
