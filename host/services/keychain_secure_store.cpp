// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "keychain_secure_store.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QThread>
#include <memory>
#include <qt6keychain/keychain.h>

#ifdef Q_OS_LINUX
// GLib's signal names clash with Qt's keywords.
#undef signals
#include <dlfcn.h>
#include <gio/gio.h>
#define signals Q_SIGNALS
#endif

namespace {
// What one keychain job ended with, carried back from the keyring thread.
struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text; // a read's text
    bool lockedEntry = false; // a read found nothing, yet a locked item holds the entry
};

// QtKeychain answers "no such entry" when the entry is there but its Secret Service collection
// is locked (it cannot be unlocked without a prompt). Whether the Secret Service holds the entry
// in a locked item: its attributes can be searched while the collection is locked. Asked on the
// session bus connection the keyring's own exchange has just used (GLib keeps one per process),
// rather than on a connection of its own, which would take a handshake with the bus first.
// Blocks: it runs on the keyring thread.
bool lockedEntryExists(const QString &service, const QString &key)
{
#ifdef Q_OS_LINUX
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "server", service.toUtf8().constData());
    g_variant_builder_add(&attributes, "{ss}", "user", key.toUtf8().constData());
    GVariant *found = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", "SearchItems", g_variant_new("(a{ss})", &attributes),
        G_VARIANT_TYPE("(aoao)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    g_object_unref(bus);
    if (!found)
        return false;
    GVariant *locked = g_variant_get_child_value(found, 1);
    const bool exists = g_variant_n_children(locked) > 0;
    g_variant_unref(locked);
    g_variant_unref(found);
    return exists;
#else
    Q_UNUSED(service)
    Q_UNUSED(key)
    return false;
#endif
}

// The session with the Secret Service that libsecret opens once and keeps for the process ends
// with the service: once the service has been started again (a new desktop session, the daemon
// restarted), every exchange on the old session fails with "The session does not exist". When a
// job failed so, this forgets libsecret's shared connection, so that the next exchange opens a
// new session; true when it did. Runs on the keyring thread, between jobs.
bool forgetEndedSession(const JobOutcome &outcome)
{
#ifdef Q_OS_LINUX
    if (outcome.error != QKeychain::OtherError
        || !outcome.errorString.contains(QLatin1String("The session does not exist")))
        return false;
    // QtKeychain has loaded the library itself.
    void *library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return false;
    using Disconnect = void (*)();
    const auto disconnect
        = reinterpret_cast<Disconnect>(dlsym(library, "secret_service_disconnect"));
    if (disconnect)
        disconnect();
    dlclose(library);
    return disconnect != nullptr;
#else
    Q_UNUSED(outcome)
    return false;
#endif
}

// The thread every keychain job runs on, one after the other. A Secret Service exchange takes
// several D-Bus round trips, each continued from the event loop of the thread that started it: on
// a thread of its own they go on while the UI thread is busy (building the first screen during
// start-up) instead of waiting for its turns. One thread for all jobs, since QtKeychain is not
// made to be used from several.
class KeyringThread
{
public:
    static KeyringThread &instance()
    {
        static KeyringThread *const keyring = [] {
            auto *made = new KeyringThread;
            // Stopped before the application object goes, while its thread can still be joined.
            qAddPostRoutine([] { instance().stop(); });
            return made;
        }();
        return *keyring;
    }

    using Promise = std::shared_ptr<QPromise<JobOutcome>>;

    // Starts the job that `makeJob` makes on the keyring thread; `promise`'s future ends with its
    // outcome. The promise stays registered here until `answered`: a flow still waiting for the
    // keyring when the process ends stays held by the store, as by the keyring's own calls.
    template<typename MakeJob> Promise start(MakeJob makeJob, QString service)
    {
        auto promise = std::make_shared<QPromise<JobOutcome>>();
        promise->start();
        {
            const QMutexLocker locker(&m_lock);
            m_unanswered.push_back(promise);
        }
        QMetaObject::invokeMethod(m_context,
                                  [makeJob, service, promise] { run(makeJob, service, promise); });
        return promise;
    }

    // The flow that started `promise` has its outcome.
    void answered(const Promise &promise)
    {
        const QMutexLocker locker(&m_lock);
        std::erase(m_unanswered, promise);
    }

private:
    // Runs the job on the keyring thread and answers `promise` with its outcome. A job that
    // found the Secret Service's session gone runs once more on a new one.
    template<typename MakeJob>
    static void run(MakeJob makeJob, QString service, Promise promise, bool again = false)
    {
        QKeychain::Job *job = makeJob(service);
        job->setAutoDelete(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [=] {
            job->deleteLater();
            JobOutcome outcome { job->error(), job->errorString(), {}, false };
            if (!again && forgetEndedSession(outcome)) {
                run(makeJob, service, promise, true);
                return;
            }
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job)) {
                if (outcome.error == QKeychain::EntryNotFound)
                    outcome.lockedEntry = lockedEntryExists(service, read->key());
                else
                    outcome.text = read->textData();
            }
            promise->addResult(outcome);
            promise->finish();
        });
        job->start();
    }

    KeyringThread()
    {
        m_thread.setObjectName(QStringLiteral("keyring"));
        // Whichever thread first uses the keyring (at start-up, the thread loading the host
        // library, which then ends), the thread object belongs to the application's thread.
        if (QCoreApplication::instance())
            m_thread.moveToThread(QCoreApplication::instance()->thread());
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    void stop()
    {
        m_thread.quit();
        m_thread.wait();
    }

    QThread m_thread;
    QObject *m_context = nullptr; // lives on the keyring thread; jobs are started in its name
    QMutex m_lock;
    std::vector<Promise> m_unanswered;
};

// Waits for a job started on the keyring thread. Every error but "no such entry" is a store
// failure that names what could not be reached (no session bus, no Secret Service, a locked
// keyring).
QCoro::Task<JobOutcome> awaitJob(KeyringThread::Promise promise, QString what)
{
    const JobOutcome outcome = co_await promise->future();
    KeyringThread::instance().answered(promise);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw AppError(
            QStringLiteral("Secure store: cannot %1: %2").arg(what, outcome.errorString));
    co_return outcome;
}

KeyringThread::Promise startRead(const QString &service, const QString &key)
{
    return KeyringThread::instance().start(
        [key](const QString &jobService) {
            auto *job = new QKeychain::ReadPasswordJob(jobService);
            job->setKey(key);
            return job;
        },
        service);
}
} // namespace

// The read started ahead, with the key it reads.
struct KeychainSecureStore::Prefetch
{
    QString key;
    KeyringThread::Promise promise;
};

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) { }

KeychainSecureStore::~KeychainSecureStore() = default;

void KeychainSecureStore::prefetch(const QString &key)
{
    dropPrefetch();
    m_prefetch = std::make_unique<Prefetch>(Prefetch { key, startRead(m_service, key) });
}

void KeychainSecureStore::dropPrefetch()
{
    if (m_prefetch)
        KeyringThread::instance().answered(m_prefetch->promise);
    m_prefetch.reset();
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    KeyringThread::Promise promise;
    if (m_prefetch && m_prefetch->key == key)
        promise = std::exchange(m_prefetch, nullptr)->promise;
    else
        promise = startRead(m_service, key);
    const JobOutcome outcome = co_await awaitJob(std::move(promise), QStringLiteral("read ") + key);
    if (outcome.error == QKeychain::EntryNotFound) {
        // A locked entry is a store that cannot be read, never "nothing stored".
        if (outcome.lockedEntry)
            throw AppError(QStringLiteral("Secure store: cannot read %1: the keyring holding it "
                                          "is locked")
                               .arg(key));
        co_return std::nullopt;
    }
    co_return outcome.text;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    // The keyring applies this after the read started ahead: that read's answer is out of date.
    dropPrefetch();
    KeyringThread::Promise promise = KeyringThread::instance().start(
        [key, value](const QString &service) {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(key);
            job->setTextData(value);
            return job;
        },
        m_service);
    co_await awaitJob(std::move(promise), QStringLiteral("write ") + key);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    dropPrefetch();
    KeyringThread::Promise promise = KeyringThread::instance().start(
        [key](const QString &service) {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(key);
            return job;
        },
        m_service);
    co_await awaitJob(std::move(promise), QStringLiteral("remove ") + key);
}
