#include "keychain_secure_store.h"

#include "core/errors.h"

#include <QCoro/QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {
// QtKeychain answers "no such entry" when the entry is there but its Secret Service collection
// is locked (it cannot be unlocked without a prompt). Whether the Secret Service holds the entry
// in a locked item: its attributes can be searched while the collection is locked.
QCoro::Task<bool> lockedEntryExists(QString service, QString key)
{
#ifdef Q_OS_LINUX
    using Attributes = QMap<QString, QString>;
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered)
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        Attributes { { QStringLiteral("server"), service }, { QStringLiteral("user"), key } });
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(search, 10000));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> found = watcher;
    co_return !found.isError() && !found.argumentAt<1>().isEmpty();
#else
    Q_UNUSED(service)
    Q_UNUSED(key)
    co_return false;
#endif
}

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
    if (job.error() == QKeychain::EntryNotFound) {
        // A locked entry is a store that cannot be read, never "nothing stored".
        if (co_await lockedEntryExists(m_service, key))
            throw AppError(QStringLiteral("Secure store: cannot read %1: the keyring holding it "
                                          "is locked")
                               .arg(key));
        co_return std::nullopt;
    }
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
