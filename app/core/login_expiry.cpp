// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "login_expiry.h"

namespace {
LoginExpiry::Handler &installed()
{
    static LoginExpiry::Handler handler;
    return handler;
}
} // namespace

void LoginExpiry::setHandler(Handler handler)
{
    installed() = std::move(handler);
}

QCoro::Task<> LoginExpiry::report(LoginScreen screen)
{
    // Calling an empty std::function throws, so without a handler the report skips the call and
    // completes without suspending.
    if (installed())
        co_await installed()(screen);
}
