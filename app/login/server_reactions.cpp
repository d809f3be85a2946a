// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "server_reactions.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/task.h"
#include "data/app_data.h"
#include "data/http_util.h"
#include "ex/ex_hint.h"

// Turns server refusals and expired sign-ins into hints and navigation: install() hooks up both,
// with signOut() as the expiry handler.
void ServerReactions::install()
{
    static bool installed = false;
    // A second connect would show every refusal's hint twice.
    if (installed)
        return;
    installed = true;
    QObject::connect(&HttpUtil::notices(), &HttpNotices::refused, &HttpUtil::notices(),
                     [](const QString &message) { ExHint::toHint(message); });
    LoginExpiry::setHandler(&ServerReactions::signOut);
}

QCoro::Task<> ServerReactions::signOut(LoginExpiry::LoginScreen screen)
{
    ExHint::toHint(LoginExpiredError::hintText());
    // Not awaited: the pause starts at once, and the login screen may open before the clearing has
    // finished or even if it fails.
    detach(LoginData::clear(), QStringLiteral("Clearing the login data"));
    co_await Clock::instance().delay(signOutPauseMs);
    const Route login = Route::page(RouteKind::loginPage);
    if (screen == LoginExpiry::LoginScreen::pushed)
        Navigator::instance().push(login);
    else
        Navigator::instance().replaceAll(login);
}
