// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "head_logic.h"

#include "core/console.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/task.h"
#include "login/login_logic.h"

// Keeps the signed-in teacher's stored record for the home screen and opens the header panel with
// it. Construction starts one load, and each loggedInChanged from the login controller starts
// another, which ends in userDataChanged. Signing out goes through the login controller first and
// then swaps the topmost screen entry for the login page.
HeadLogic::HeadLogic(LoginLogic &login, QObject *parent) : QObject(parent), m_loginLogic(&login)
{
    detach(_loadUserData(), QStringLiteral("Loading the user data"));
    connect(m_loginLogic, &LoginLogic::loggedInChanged, this,
            [this] { detach(refreshUserData(), QStringLiteral("Refreshing the user data")); });
}

QCoro::Task<> HeadLogic::_loadUserData()
{
    const QPointer<HeadLogic> self(this);
    const Outcome<LoginData> loaded = co_await settle(LoginData::read());
    // This object may be destroyed while the read is suspended, so members are touched only after
    // this check.
    if (!self)
        co_return;
    if (!loaded)
        Console::print(QStringLiteral("Failed to load user data: ") + loaded.errorText());
    // A failed read clears an earlier record too, so userLoaded() turns false and userName()
    // empty.
    m_userData = loaded ? std::optional<LoginData>(loaded.value()) : std::nullopt;
}

QCoro::Task<> HeadLogic::refreshUserData()
{
    const QPointer<HeadLogic> self(this);
    co_await _loadUserData();
    if (self)
        Q_EMIT userDataChanged();
}

void HeadLogic::clickHeadImage()
{
    Route route
        = Route::modal(RouteKind::headPanel,
                       { { QStringLiteral("headLogic"), QVariant::fromValue<QObject *>(this) },
                         { QStringLiteral("userLoaded"), userLoaded() },
                         { QStringLiteral("userName"), userName() } });
    route.barrierColor = QColor(Qt::transparent);
    detach(Navigator::instance().showDialog(route), QStringLiteral("The header panel"));
}

void HeadLogic::logout()
{
    if (m_loginLogic)
        m_loginLogic->logout();
    Navigator::instance().replace(Route::page(RouteKind::loginPage));
}
