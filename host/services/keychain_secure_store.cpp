#include "keychain_secure_store.h"

#include "core/errors.h"

#include <QCoro/QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
// Runs a keychain job to its end. Every error but "no such entry" is a store failure that names
// what could not be reached (no session bus, no Secret Service, a locked keyring).
template<typename Job> QCoro::Task<> run(Job &job, const QString &what)
{
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw AppError(QStringLiteral("Secure store: cannot %1: %2").arg(what, job.errorString()));
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) { }

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await run(job, QStringLiteral("read ") + key);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await run(job, QStringLiteral("write ") + key);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await run(job, QStringLiteral("remove ") + key);
}
