// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The login record through the real Secret Service (gnome-keyring in a throwaway D-Bus session),
// and the store's failure when no Secret Service can be reached.

#include "core/console.h"
#include "data/app_data.h"
#include "services/keychain_secure_store.h"
#include "test_util.h"

#include <QtTest>

class TestKeychainStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Platform::registerSecureStore(
            std::make_unique<KeychainSecureStore>(QStringLiteral("Corvasse-test")));
    }

    void teacherDataRoundTripsThroughTheKeyring()
    {
        runTask(LoginData::clear());
        QCOMPARE(runTask(LoginData::read()), LoginData {});

        runTask(LoginData::easySave([](LoginData &r) {
            r.token = QStringLiteral("tk-1");
            r.user = QStringLiteral("张老师");
            r.examCode = QStringLiteral("KS-2026");
            r.id = 1001;
        }));
        const std::optional<QString> stored
            = runTask(Platform::secureStore().read(QStringLiteral("teacher_data")));
        QVERIFY(stored.has_value());
        QVERIFY(stored->startsWith(
            QStringLiteral("{\"token\":\"tk-1\",\"user\":\"张老师\",\"id\":1001,\"themeName\":\"\","
                           "\"examCode\":\"KS-2026\",\"expiryDate\":\"")));

        const LoginData record = runTask(LoginData::read());
        QCOMPARE(record.user, QStringLiteral("张老师"));
        QCOMPARE(record.id, qint64(1001));

        runTask(LoginData::clear());
        QVERIFY(!runTask(Platform::secureStore().read(QStringLiteral("teacher_data"))).has_value());
    }

    void aReadStartedAheadIsTakenUnlessAWriteCameBetween()
    {
        KeychainSecureStore store(QStringLiteral("Corvasse-test"));
        const QString key = QStringLiteral("prefetched");
        runTask(store.write(key, QStringLiteral("first")));

        store.prefetch(key);
        QCOMPARE(runTask(store.read(key)), std::optional(QStringLiteral("first")));

        // The keyring applies a write or a removal after the read started ahead of it.
        store.prefetch(key);
        runTask(store.write(key, QStringLiteral("second")));
        QCOMPARE(runTask(store.read(key)), std::optional(QStringLiteral("second")));
        store.prefetch(key);
        runTask(store.remove(key));
        QCOMPARE(runTask(store.read(key)), std::optional<QString>());

        // A read of another key is its own.
        runTask(store.write(key, QStringLiteral("third")));
        store.prefetch(QStringLiteral("other"));
        QCOMPARE(runTask(store.read(key)), std::optional(QStringLiteral("third")));
        runTask(store.remove(key));
    }

    void noSecretServiceIsAFailureNotAnEmptyStore()
    {
        // Run without a session bus (see keychain.cmake): the keyring cannot be reached.
        const QString failure = failureOf(LoginData::read());
        QVERIFY2(failure.startsWith(QStringLiteral("Secure store: cannot read teacher_data: ")),
                 qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
