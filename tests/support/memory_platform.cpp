// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "memory_platform.h"

#include "core/clock.h"

// Stands in for the platform's services with maps, flags and records a test can reach directly.
// install() hands ownership of the four services to Platform and returns plain pointers, which are
// good only while those services stay registered. Each secure store operation tests its own bit of
// the failure mask before touching the entries, so a failed write or removal changes nothing.
void MemorySecureStore::failIf(Operation operation) const
{
    if (m_failing & operation)
        throw AppError(m_failure);
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    // Counted before the delay and the failure check, so reads that are still waiting or that fail
    // are included.
    ++reads;
    readKeys.append(key);
    if (readDelayMs > 0)
        co_await Clock::instance().delay(readDelayMs);
    // Checked after the delay, so failWith() called during the wait still decides this read.
    failIf(Read);
    // A stored empty string is returned as a value; only a missing key gives nullopt.
    co_return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    failIf(Write);
    entries.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    failIf(Remove);
    entries.remove(key);
    co_return;
}

std::optional<QVariant> MemoryPreferencesStore::value(const QString &key) const
{
    return values.contains(key) ? std::optional<QVariant>(values.value(key)) : std::nullopt;
}

bool MemoryUrlOpener::canOpen(const QUrl &url) const
{
    return accepts && url.isValid();
}

QCoro::Task<bool> MemoryUrlOpener::open(QUrl url)
{
    // Refused addresses are recorded too.
    opened.append(url);
    co_return accepts;
}

MemoryPlatform MemoryPlatform::install()
{
    auto secureStore = std::make_unique<MemorySecureStore>();
    auto preferences = std::make_unique<MemoryPreferencesStore>();
    auto urlOpener = std::make_unique<MemoryUrlOpener>();
    auto packageInfo = std::make_unique<FixedPackageInfo>();
    // The pointers must be taken before the moves below, which leave the unique_ptrs null.
    MemoryPlatform platform { secureStore.get(), preferences.get(), urlOpener.get(),
                              packageInfo.get() };
    Platform::registerSecureStore(std::move(secureStore));
    Platform::registerPreferences(std::move(preferences));
    Platform::registerUrlOpener(std::move(urlOpener));
    Platform::registerPackageInfo(std::move(packageInfo));
    return platform;
}
