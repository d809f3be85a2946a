// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

// The platform services the application uses. The host registers the real implementations at
// start; tests register in-memory ones. Every operation that touches a store may fail with an
// AppError that says what could not be reached; "nothing stored" is an empty optional, never a
// failure, and a failure is never read as "nothing stored".

class SecureStore
{
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // Starts reading `key` ahead, for a store whose reads take a while: the next read of it takes
    // that answer, unless a write or a removal came between. Nothing by default.
    virtual void prefetch(const QString &key) { Q_UNUSED(key) }
};

class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
};

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool canOpen(const QUrl &url) const = 0;
    // Hands the address to the system's default handler; false when it refused.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

class PackageInfo
{
public:
    virtual ~PackageInfo() = default;
    // The application's short version text, such as 1.1.0.
    virtual QString version() const = 0;
};

class WindowControl
{
public:
    virtual ~WindowControl() = default;
    // Completes once the main window exists and can be sized and shown.
    virtual QCoro::Task<> waitUntilReadyToShow() = 0;
    // Leaves full-screen, maximised and minimised states.
    virtual void restoreNormalState() = 0;
    virtual void setSize(QSize size) = 0;
    // The available area of the screen the window opens on (without panels and task bars).
    virtual QRect availableArea() const = 0;
    // The frame the window system puts around the window; none where it does not tell.
    virtual QMargins frameMargins() const = 0;
    // Places the window's top left corner, its frame left out, on the desktop.
    virtual void setPosition(QPoint position) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setMaximumSize(QSize size) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual QCoro::Task<> show() = 0;
    virtual void focus() = 0;
};

// Where the application finds the registered services.
class Platform
{
public:
    static SecureStore &secureStore();
    static PreferencesStore &preferences();
    static UrlOpener &urlOpener();
    static PackageInfo &packageInfo();
    static WindowControl &windowControl();

    // Counts the registrations of a secure store or a preferences store: what was read from the
    // stores before a registration says nothing about the stores after it.
    static quint64 storeRegistrations();

    static void registerSecureStore(std::unique_ptr<SecureStore> service);
    static void registerPreferences(std::unique_ptr<PreferencesStore> service);
    static void registerUrlOpener(std::unique_ptr<UrlOpener> service);
    static void registerPackageInfo(std::unique_ptr<PackageInfo> service);
    static void registerWindowControl(std::unique_ptr<WindowControl> service);
};
