#pragma once

#include "core/errors.h"
#include "core/platform.h"

#include <QMap>
#include <QStringList>

// In-memory platform services for tests. The secure store can be told to fail, to check that a
// failing store is a failure and never "nothing stored".
class MemorySecureStore final : public SecureStore
{
public:
    QMap<QString, QString> entries;
    QString failure; // when set, every operation fails with this text
    int reads = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
};

class MemoryPreferencesStore final : public PreferencesStore
{
public:
    QVariantMap values;
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
};

class MemoryUrlOpener final : public UrlOpener
{
public:
    bool accepts = true;
    QList<QUrl> opened;
    bool canOpen(const QUrl &url) const override;
    QCoro::Task<bool> open(QUrl url) override;
};

class FixedPackageInfo final : public PackageInfo
{
public:
    QString versionText = QStringLiteral("1.0.0");
    QString version() const override { return versionText; }
};

// Registers fresh in-memory services (and keeps pointers to them for the test to inspect).
struct MemoryPlatform
{
    MemorySecureStore *secureStore;
    MemoryPreferencesStore *preferences;
    MemoryUrlOpener *urlOpener;
    FixedPackageInfo *packageInfo;

    static MemoryPlatform install();
};
