#pragma once

#include "core/platform.h"

// The credential store of the platform (Secret Service on Linux, the Keychain on macOS) through
// QtKeychain. Entries are filed under the service name "Corvasse".
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Corvasse"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
