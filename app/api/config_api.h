// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QJsonValue>

// Remote configuration endpoints. Each prints a failure (with the operation's name) on the
// console and raises it again.
class ConfigApi
{
public:
    // GET /admin/config/config/encr: {server_key}. The answer is kept for an hour in the response
    // cache under "config_encr"; a cached answer is returned without a request.
    static QCoro::Task<QJsonValue> configEncr();
    // GET /admin/config/config/proto: {oss_url, ws_url, ws_port}.
    static QCoro::Task<QJsonValue> configProto();
};
