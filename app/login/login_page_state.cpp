// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "login_page_state.h"

#include "core/service_registry.h"

LoginPageState::LoginPageState(QObject *parent)
    : QObject(parent)
      // A controller already registered stays; a new one runs its init hook on registration.
      ,
      m_loginLogic(ServiceRegistry::instance().put(std::make_unique<LoginLogic>()))
{ }
