// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/platform.h"

#include <memory>

// The credential store of the platform (Secret Service on Linux, the Keychain on macOS) through
// QtKeychain. Entries are filed under the service name "Corvasse". Every job runs on one keyring
// thread of the process, so its D-Bus exchange never waits for the UI thread; the operations
// complete on the caller's event loop.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Corvasse"));
    ~KeychainSecureStore() override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    void prefetch(const QString &key) override;

private:
    struct Prefetch;
    void dropPrefetch();

    QString m_service;
    // A read started ahead, kept for the next read of its key; a write or a removal drops it.
    std::unique_ptr<Prefetch> m_prefetch;
};
