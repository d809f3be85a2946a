// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "test_environment.h"

#include "channel/web_socket_service.h"
#include "component/dialogs/update_dialog_state.h"
#include "core/navigator.h"
#include "core/platform.h"
#include "core/service_registry.h"
#include "data/cache_manager.h"
#include "data/http_util.h"
#include "ex/ex_hint.h"
#include "login/server_reactions.h"
#include "records/practice_database.h"
#include "services/config_util.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

TestEnvironment::TestEnvironment(const QDateTime &start)
    : clock(start), platform(MemoryPlatform::install()), m_savedSettings(Settings::current())
{
    Clock::install(&clock);
    PracticeDatabase::setDefaultPath(recordsPath());
    ServerReactions::install();
    resetShared();
}

TestEnvironment::~TestEnvironment()
{
    // Controllers first: their close hooks may still use the clock and the services.
    resetShared();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    endWaitingFlows();
    // What the ended flows did last (a screen opened, a hint shown) goes too.
    resetShared();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Clock::install(nullptr);
    Platform::registerSecureStore(nullptr);
    Platform::registerPreferences(nullptr);
    Platform::registerUrlOpener(nullptr);
    Platform::registerPackageInfo(nullptr);
    Platform::registerWindowControl(nullptr);
    Settings::setCurrent(m_savedSettings);
    PracticeDatabase::setDefaultPath(QString());
}

QString TestEnvironment::recordsPath() const
{
    return m_dataFolder.filePath(QStringLiteral("practices.sqlite"));
}

void TestEnvironment::endWaitingFlows()
{
    // A few rounds: an ended flow may start one more request or wait (a failure's pause).
    constexpr int maxRounds = 20;
    constexpr qint64 roundMs = 60 * 1000;
    bool aborted = false;
    for (int round = 0; round < maxRounds; ++round) {
        bool waiting = false;
        QList<QPointer<QNetworkReply>> running;
        for (QNetworkReply *reply : HttpUtil::client().findChildren<QNetworkReply *>()) {
            if (reply->isRunning())
                running.append(reply);
        }
        for (const QPointer<QNetworkReply> &reply : running) {
            if (reply && reply->isRunning()) {
                reply->abort();
                waiting = true;
                aborted = true;
            }
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (clock.pendingCount() > 0) {
            clock.advanceMs(roundMs);
            waiting = true;
        }
        if (!waiting)
            break;
    }
    // An aborted request is torn down on the network thread, from events the abort queued there;
    // the manager (deleted with the application) stopping that thread first drops them, and what
    // they would delete is left behind. Give the thread a moment to take them.
    if (aborted) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDeadlineTimer settled(100);
        while (!settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void TestEnvironment::resetShared()
{
    ServiceRegistry::instance().clear();
    WebSocketService::instance().closeChannel();
    Navigator &navigator = Navigator::instance();
    while (navigator.depth() > 0)
        navigator.close();
    ToastOverlayModel::instance().clear();
    CacheManager::clear();
    ConfigUtil::setValues({}, {}, {});
    HttpUtil::setTimeout(HttpUtil::defaultTimeout);
    UpdateDialogState::setExitHandler(nullptr);
}
