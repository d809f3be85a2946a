// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/errors.h"
#include "core/platform.h"

#include <QMap>
#include <QStringList>

// In-memory platform services for tests. Each can be told to fail, so a test reaches the failure
// paths through the same doubles: a failing store must be a failure, never "nothing stored".
class MemorySecureStore final : public SecureStore
{
public:
    enum Operation { Read = 1, Write = 2, Remove = 4, Every = Read | Write | Remove };

    QMap<QString, QString> entries;
    int reads = 0;
    QStringList readKeys; // the key of every read, in order
    qint64 readDelayMs = 0; // reads answer this long later on the clock

    // Makes `operations` fail with `text` from now on; an empty text makes them work again.
    void failWith(const QString &text, int operations = Every)
    {
        m_failure = text;
        m_failing = text.isEmpty() ? 0 : operations;
    }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    void failIf(Operation operation) const;

    QString m_failure;
    int m_failing = 0;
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
    bool accepts = true; // false: every address is refused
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

// Registers fresh in-memory services (and keeps pointers to them for the test to inspect). Tests
// normally get one through TestEnvironment.
struct MemoryPlatform
{
    MemorySecureStore *secureStore;
    MemoryPreferencesStore *preferences;
    MemoryUrlOpener *urlOpener;
    FixedPackageInfo *packageInfo;

    static MemoryPlatform install();
};
