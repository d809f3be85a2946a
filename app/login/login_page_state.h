// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "login/login_logic.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The login screen's state: registers the screen's controller when the screen is created and
// hands it to the view.
class LoginPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LoginLogic *loginLogic READ loginLogic CONSTANT)

public:
    explicit LoginPageState(QObject *parent = nullptr);

    LoginLogic *loginLogic() const { return m_loginLogic; }

private:
    QPointer<LoginLogic> m_loginLogic;
};
