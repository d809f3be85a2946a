// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/login_expiry.h"

#include <QCoro/QCoroTask>

// What the teacher sees of the server's answers, shown from here for every layer beneath the
// screens: a refused request's message as a hint, and an expired sign-in's one course back to the
// login screen.
class ServerReactions
{
public:
    // Between the hint of an expired sign-in and the login screen.
    static constexpr qint64 signOutPauseMs = 1000;

    // Takes up the HTTP client's refusals and every report of an expired sign-in. Once per
    // process; later calls change nothing.
    static void install();

    // An expired sign-in: the hint "登录已失效，需重新登录", the stored record's clearing started,
    // the pause, then the login screen as `screen` says. Goes on when the screen that met the
    // expiry is gone by then; showing the login screen is safe either way.
    static QCoro::Task<> signOut(LoginExpiry::LoginScreen screen);
};
