// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// ConfigUtil's fetch of the remote configuration; the holders and the reading of the answer are
// in config_util.cpp.
#include "api/config_api.h"
#include "config_util.h"
#include "core/console.h"
#include "core/errors.h"

namespace {
// Fetches the configuration and stores its members one by one, so a failure keeps the members
// stored before it.
QCoro::Task<> applyRemoteConfiguration()
{
    const QJsonValue data = co_await ConfigApi::configProto();
    ConfigUtil::apply(data);
}
} // namespace

QCoro::Task<> ConfigUtil::initialize()
{
    try {
        co_await applyRemoteConfiguration();
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("Failed to fetch ossUrl from server: ")
                       + describeError(error));
    }
}
