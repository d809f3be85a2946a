// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/platform.h"

#include <QPointer>
#include <QSettings>

class QQmlApplicationEngine;
class QQuickWindow;

// Preferences in QSettings (the platform's native format, organisation "Corvasse").
class SettingsPreferencesStore final : public PreferencesStore
{
public:
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;

private:
    QSettings m_settings { QStringLiteral("Corvasse"), QStringLiteral("Corvasse") };
};

// Addresses open with the desktop's default handler (the browser for web addresses).
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool canOpen(const QUrl &url) const override;
    QCoro::Task<bool> open(QUrl url) override;
};

// The version the build gives the project.
class BuildPackageInfo final : public PackageInfo
{
public:
    QString version() const override;
};

// The application's main window: the window the engine's root creates.
class QuickWindowControl final : public WindowControl
{
public:
    explicit QuickWindowControl(QQmlApplicationEngine &engine);
    QCoro::Task<> waitUntilReadyToShow() override;
    void restoreNormalState() override;
    void setSize(QSize size) override;
    QRect availableArea() const override;
    QMargins frameMargins() const override;
    void setPosition(QPoint position) override;
    void setMinimumSize(QSize size) override;
    void setMaximumSize(QSize size) override;
    void setSkipTaskbar(bool skip) override;
    QCoro::Task<> show() override;
    void focus() override;

private:
    QQuickWindow *window() const;
    QQmlApplicationEngine &m_engine;
};
