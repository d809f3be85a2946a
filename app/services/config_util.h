// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QString>

// The remote configuration, fetched once at start-up: the dialogue channel's address (scheme and
// host) and port, and the object storage address. Until it arrives each holder is empty.
class ConfigUtil
{
public:
    static QString ossUrl();
    static QString wsUrl(); // e.g. "wss://host", the part of the channel address before ":port"
    static QString wsPort(); // e.g. "8081"

    // Fetches the configuration and stores each member that is present and not null. Never fails:
    // a failure is printed and the holders keep what they have.
    static QCoro::Task<> initialize();
    // Stores the members of a configuration answer's `data` one by one (oss_url, ws_url, ws_port,
    // each printed) when present and not null; null data stores nothing. Throws AppError when the
    // data is not an object or at the first member that is not a text, keeping those stored
    // before it.
    static void apply(const QJsonValue &data);

    // Sets the holders directly (tools and tests that skip the fetch).
    static void setValues(const QString &ossUrl, const QString &wsUrl, const QString &wsPort);
};
