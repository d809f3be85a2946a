// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "data/app_data.h"
#include "login/login_logic.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

// The controller behind the teacher's avatar in the home screen's top bar: opens the header
// panel that greets the teacher and offers sign-out.
class HeadLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen creates its controllers")
    Q_PROPERTY(bool userLoaded READ userLoaded NOTIFY userDataChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userDataChanged)

public:
    // Loads the stored record, and again whenever `login`'s sign-in state changes.
    explicit HeadLogic(LoginLogic &login, QObject *parent = nullptr);

    LoginLogic *loginLogic() const { return m_loginLogic; }
    // The record as last loaded: none until the first load ends, and after a failed load.
    const std::optional<LoginData> &userData() const { return m_userData; }
    bool userLoaded() const { return m_userData.has_value(); }
    QString userName() const { return m_userData ? m_userData->user : QString(); }

    // Opens the header panel over the current screen, below the window's top-right corner. The
    // panel shows the data as it stands now.
    Q_INVOKABLE void clickHeadImage();
    // Signs out and puts the login screen in place of the topmost entry (the open panel).
    Q_INVOKABLE void logout();
    // Reloads the record, then tells the views.
    QCoro::Task<> refreshUserData();

Q_SIGNALS:
    void userDataChanged();

private:
    QCoro::Task<> _loadUserData();

    QPointer<LoginLogic> m_loginLogic;
    std::optional<LoginData> m_userData;
};
