// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "encr_util.h"

#include "api/config_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/platform.h"
#include "core/task.h"

#include <QJsonObject>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace {
// The server's key half, from the remote configuration's encryption settings.
QCoro::Task<QString> requestServerKey()
{
    const QJsonValue data = co_await ConfigApi::configEncr();
    const QJsonValue serverKey = data.toObject().value(QStringLiteral("server_key"));
    if (!serverKey.isString())
        throw AppError(QStringLiteral("Failed to fetch K2: Invalid response format"));
    co_return serverKey.toString();
}

// What the secure store held under `cachedK2` when it was read last, or the K2 stored last, kept
// in memory so that deciphering does not read the store for every text: a K2 with its expiry, or
// that nothing usable was stored. It counts only while the stores are the ones it came from; a
// K2 counts only while the stored expiry is still the one it came with and has not passed.
struct KeptK2
{
    std::optional<QString> k2; // nothing: no K2 stored, or only an expired one
    qint64 expiryMs = 0;
    quint64 storeRegistrations = 0;
};
std::optional<KeptK2> keptK2;
// Changes whenever the kept K2 is dropped or replaced, so that a read that started before does
// not keep what it found.
quint64 keptChanges = 0;

void keepK2(std::optional<QString> k2, qint64 expiryMs)
{
    keptK2 = KeptK2 { std::move(k2), expiryMs, Platform::storeRegistrations() };
    ++keptChanges;
}

void dropKeptK2()
{
    keptK2.reset();
    ++keptChanges;
}

// The expiry stored in the preferences, when it is there and a number.
std::optional<qint64> storedExpiryMs()
{
    const std::optional<QVariant> expiry
        = Platform::preferences().value(QString::fromLatin1(EncryptionUtil::expiryKey));
    if (!expiry)
        return std::nullopt;
    bool isNumber = false;
    const qint64 expiryMs = expiry->toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return expiryMs;
}

// The kept K2 while it still counts (an expiry equal to the present millisecond still counts);
// else it is dropped.
const KeptK2 *validKeptK2()
{
    if (!keptK2)
        return nullptr;
    if (keptK2->storeRegistrations != Platform::storeRegistrations()
        || (keptK2->k2
            && (storedExpiryMs() != keptK2->expiryMs
                || keptK2->expiryMs < Clock::instance().nowMs()))) {
        dropKeptK2();
        return nullptr;
    }
    return &*keptK2;
}

// One read of the stored K2 under way, awaited by every lookup that starts before it ends: the
// texts of a unit, deciphered at the same time, share it.
class SharedRead
{
public:
    using Result = Outcome<std::optional<QString>>;

    SharedRead(quint64 registrations, quint64 changes)
        : storeRegistrations(registrations), keptChanges(changes)
    { }

    // What the read found; resumes every waiting lookup.
    void finish(Result result)
    {
        m_result.emplace(std::move(result));
        const std::vector<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
        for (const std::coroutine_handle<> waiter : waiting)
            waiter.resume();
    }

    // What a lookup awaits. It holds the read by a shared pointer, as g++ 12 may await a copy of
    // an awaitable named in a co_await expression.
    struct Wait
    {
        std::shared_ptr<SharedRead> read;
        bool await_ready() const noexcept { return read->m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { read->m_waiting.push_back(waiter); }
        Result await_resume() const { return *read->m_result; }
    };

    const quint64 storeRegistrations;
    const quint64 keptChanges;

private:
    std::optional<Result> m_result;
    std::vector<std::coroutine_handle<>> m_waiting;
};
std::shared_ptr<SharedRead> pendingRead;

QCoro::Task<std::optional<QString>> readStoredK2Once()
{
    co_return co_await Platform::secureStore().read(
        QString::fromLatin1(EncryptionUtil::cachedK2Key));
}

// The stored K2, from the read under way when there is one for the same stores and kept K2,
// else from a new read.
QCoro::Task<std::optional<QString>> readStoredK2()
{
    std::shared_ptr<SharedRead> read = pendingRead;
    if (!read || read->storeRegistrations != Platform::storeRegistrations()
        || read->keptChanges != keptChanges) {
        read = std::make_shared<SharedRead>(Platform::storeRegistrations(), keptChanges);
        pendingRead = read;
        [](std::shared_ptr<SharedRead> reading) -> QCoro::Task<> {
            SharedRead::Result result = co_await settle(readStoredK2Once());
            if (pendingRead == reading)
                pendingRead.reset();
            reading->finish(std::move(result));
        }(read);
    }
    SharedRead::Wait wait { std::move(read) };
    const SharedRead::Result result = co_await wait;
    result.rethrow();
    co_return result.value();
}
} // namespace

QCoro::Task<QString> EncryptionUtil::decryptAES256(QString text)
{
    // A K2 kept in memory needs no wait: a unit's texts then take no detour through the lookup's
    // own tasks.
    std::optional<QByteArray> key = keptKey();
    if (!key)
        key = combineKey(co_await getK2());
    co_return decipherText(*key, text);
}

std::optional<QByteArray> EncryptionUtil::keptKey()
{
    if (const KeptK2 *kept = validKeptK2(); kept && kept->k2)
        return combineKey(*kept->k2);
    return std::nullopt;
}

QCoro::Task<QString> EncryptionUtil::getK2()
{
    if (const std::optional<QString> cached = co_await getCachedK2())
        co_return *cached;
    Console::print(QStringLiteral("Fetching K2 from server"));
    const QString k2 = co_await fetchK2FromServer();
    co_await cacheK2(k2);
    co_return k2;
}

QCoro::Task<std::optional<QString>> EncryptionUtil::getCachedK2()
{
    if (const KeptK2 *kept = validKeptK2())
        co_return kept->k2;
    const quint64 changesBefore = keptChanges;
    const std::optional<QString> k2 = co_await readStoredK2();
    const std::optional<QVariant> expiry
        = Platform::preferences().value(QString::fromLatin1(expiryKey));
    bool isNumber = false;
    const qint64 expiryMs = expiry ? expiry->toLongLong(&isNumber) : 0;
    // An expiry equal to the present millisecond still counts.
    const bool usable = k2 && isNumber && expiryMs >= Clock::instance().nowMs();
    if (keptChanges == changesBefore)
        keepK2(usable ? k2 : std::nullopt, expiryMs);
    if (!usable)
        co_return std::nullopt;
    co_return k2;
}

QCoro::Task<> EncryptionUtil::cacheK2(QString k2)
{
    dropKeptK2();
    co_await Platform::secureStore().write(QString::fromLatin1(cachedK2Key), k2);
    const qint64 expiryMs = Clock::instance().nowMs() + k2LifetimeMs;
    Platform::preferences().setValue(QString::fromLatin1(expiryKey), QVariant(expiryMs));
    keepK2(k2, expiryMs);
}

QCoro::Task<QString> EncryptionUtil::fetchK2FromServer()
{
    const Outcome<QString> key = co_await settle(requestServerKey());
    if (!key)
        throw AppError(QStringLiteral("Error fetching K2: ") + key.errorText());
    co_return key.value();
}
