// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonValue>
#include <QString>

// An in-memory cache of server answers for the life of the process. An item is served for one
// hour after it was stored (an item exactly one hour old still counts); an older one is removed
// when asked for. No background expiry, no size limit.
class CacheManager
{
public:
    static constexpr qint64 lifetimeUs = 3'600'000'000;

    // Stores `value` under `key` with the present time, replacing any earlier item.
    static void set(const QString &key, const QJsonValue &value);
    // The value stored under `key`, or a null value when there is none or it is too old.
    static QJsonValue get(const QString &key);
    // Drops every item, as at process start.
    static void clear();
};
