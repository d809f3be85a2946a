// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "update_dialog_state.h"

#include "core/clock.h"
#include "core/platform.h"
#include "core/task.h"
#include "ex/ex_hint.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <cstdlib>

namespace {
// Carries out the two ways out of the update dialog: ending the process directly, or handing the
// address to the URL opener first and ending it after a delay. Both go through endProcess(), which
// calls one process-wide handler, so replacing that handler reroutes both. The download path is a
// coroutine that can outlive its object.
void defaultExit(int code)
{
    // Inside the application's event loop the loop ends and the host returns the code; before the
    // loop runs (or without an application) there is no loop to end.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
    else
        std::exit(code);
}

UpdateDialogState::ExitHandler &exitHandler()
{
    static UpdateDialogState::ExitHandler handler = &defaultExit;
    return handler;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}
} // namespace

UpdateDialogState::UpdateDialogState(QObject *parent) : QObject(parent) { }

void UpdateDialogState::setVersionInfo(const VersionInfo &info)
{
    if (info == m_versionInfo)
        return;
    m_versionInfo = info;
    Q_EMIT versionInfoChanged();
}

UpdateDialogState::ExitHandler UpdateDialogState::setExitHandler(ExitHandler handler)
{
    // Returns the handler in force until now, so a caller can put it back; a null argument
    // restores defaultExit.
    return std::exchange(exitHandler(), handler ? handler : &defaultExit);
}

void UpdateDialogState::endProcess()
{
    exitHandler()(0);
}

void UpdateDialogState::exitApp()
{
    endProcess();
}

void UpdateDialogState::startDownloadAndInstall()
{
    detach(downloadAndInstall(), QStringLiteral("Opening the download address"));
}

QCoro::Task<> UpdateDialogState::downloadAndInstall()
{
    // The object may be destroyed during either wait, so its members are read before the first one
    // and self is tested after each.
    const QPointer<UpdateDialogState> self(this);
    const QUrl url(m_versionInfo.appUrlMac());
    UrlOpener &opener = Platform::urlOpener();
    if (!isWebAddress(url) || !opener.canOpen(url)) {
        ExHint::toToast(QStringLiteral("无法打开下载链接"));
        co_return;
    }
    const bool opened = co_await opener.open(url);
    if (!self)
        co_return;
    if (!opened) {
        ExHint::toToast(QStringLiteral("无法打开下载链接"));
        co_return;
    }
    ExHint::toToast(QStringLiteral("已在浏览器中打开下载链接，请完成下载后安装"));
    co_await Clock::instance().delay(exitDelayMs);
    // Destroying the object during the delay calls the exit off.
    if (self)
        endProcess();
}
