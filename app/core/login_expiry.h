// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <functional>

// Where an expired sign-in is reported. The layers that meet one (the HTTP client's expired-login
// answer, the channel's sign-in error, a practice refused for an expired code) only report it; the
// one handler, installed by the application above them, shows the hint, clears the stored record,
// waits and shows the login screen. A report completes once the handler has, so a request that met
// the expiry fails only after the login screen is shown.
class LoginExpiry
{
public:
    // How the login screen comes: pushed over the current screens, which stay beneath it, or in
    // place of every screen.
    enum class LoginScreen { pushed, replacesAll };
    using Handler = std::function<QCoro::Task<>(LoginScreen)>;

    // The handler of every later report; an empty one leaves reports without effect.
    static void setHandler(Handler handler);
    static QCoro::Task<> report(LoginScreen screen);
};
