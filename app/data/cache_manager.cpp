// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "cache_manager.h"

#include "core/clock.h"

#include <QHash>

namespace {
// Keeps JSON values in one process-wide table and hands each out for at most lifetimeUs after it
// was set. Age is checked only in get(), which drops a stale entry when its key is asked for;
// others stay until set() replaces them or clear() runs. Reading does not extend a lifetime.
struct CacheItem
{
    QJsonValue value;
    qint64 storedAtUs; // on the clock, microseconds since the epoch
};

QHash<QString, CacheItem> &cache()
{
    static QHash<QString, CacheItem> items;
    return items;
}
} // namespace

void CacheManager::set(const QString &key, const QJsonValue &value)
{
    cache().insert(key, CacheItem { value, Clock::instance().steadyUs() });
}

QJsonValue CacheManager::get(const QString &key)
{
    const auto item = cache().constFind(key);
    // A miss gives Null, the same as a stored Null.
    if (item == cache().constEnd())
        return QJsonValue(QJsonValue::Null);
    if (Clock::instance().steadyUs() - item->storedAtUs <= lifetimeUs)
        return item->value;
    cache().erase(item);
    return QJsonValue(QJsonValue::Null);
}

void CacheManager::clear()
{
    cache().clear();
}
