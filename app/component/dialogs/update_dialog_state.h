// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "models/version_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The flow behind the update dialog: quit at once, or open the download address in the browser
// and quit 2 seconds later. Created by UpdateDialog.qml; the dialog is shown while it lives.
class UpdateDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        VersionInfo versionInfo READ versionInfo WRITE setVersionInfo NOTIFY versionInfoChanged)

public:
    explicit UpdateDialogState(QObject *parent = nullptr);

    VersionInfo versionInfo() const { return m_versionInfo; }
    void setVersionInfo(const VersionInfo &info);

    // "退出": the process ends at once with exit code 0.
    Q_INVOKABLE void exitApp();
    // "立即更新": starts downloadAndInstall() without waiting.
    Q_INVOKABLE void startDownloadAndInstall();

    // Hands the download address to the URL opener. Only http and https addresses are offered to
    // it; any other address counts as one it cannot open. When it opens, a plain toast says so
    // and the process ends 2 seconds later; otherwise the plain toast "无法打开下载链接" shows
    // and the dialog stays.
    QCoro::Task<> downloadAndInstall();

    static constexpr qint64 exitDelayMs = 2000;

    // Ends the process with exit code 0: leaves the running event loop, or exits directly when
    // none runs. Tests replace it.
    using ExitHandler = void (*)(int code);
    static ExitHandler setExitHandler(ExitHandler handler);

Q_SIGNALS:
    void versionInfoChanged();

private:
    static void endProcess();

    VersionInfo m_versionInfo;
};
