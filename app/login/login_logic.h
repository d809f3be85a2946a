// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/service_registry.h"

#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QString>

// Signs the teacher in with the class password and a captcha, and out again. Fetches and holds the
// captcha, checks the inputs, stores the sign-in in the login record and opens the home screen.
// `loggedIn` is watched by the header.
class LoginLogic : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LoginLogic is a controller from the service registry")
    // FINAL: the views' bindings on these properties are compiled ahead of time.
    Q_PROPERTY(QString accountInput READ accountInput WRITE setAccountInput NOTIFY
                   accountInputChanged FINAL)
    Q_PROPERTY(QString passwordInput READ passwordInput WRITE setPasswordInput NOTIFY
                   passwordInputChanged FINAL)
    Q_PROPERTY(QString captchaInput READ captchaInput WRITE setCaptchaInput NOTIFY
                   captchaInputChanged FINAL)
    Q_PROPERTY(QString captchaImage READ captchaImage NOTIFY captchaImageChanged FINAL)
    Q_PROPERTY(QString captchaId READ captchaId NOTIFY captchaIdChanged FINAL)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged FINAL)

public:
    explicit LoginLogic(QObject *parent = nullptr);

    static constexpr auto accountKey = "account";

    QString accountInput() const { return m_accountInput; }
    void setAccountInput(const QString &text);
    QString passwordInput() const { return m_passwordInput; }
    void setPasswordInput(const QString &text);
    QString captchaInput() const { return m_captchaInput; }
    void setCaptchaInput(const QString &text);
    QString captchaImage() const { return m_captchaImage; }
    QString captchaId() const { return m_captchaId; }
    bool loggedIn() const { return m_loggedIn; }

    // One sign-in attempt: checks the inputs, calls the login endpoint, stores the answer, empties
    // the inputs and opens the home screen in place of every screen. Every failure ends in a hint;
    // none escapes.
    QCoro::Task<> login();
    // Asks for a new captcha and shows it. Never fails: failures end in a hint.
    QCoro::Task<> fetchCaptcha();
    // Restores the account text from the preferences.
    QCoro::Task<> loadAccountInfo();
    // Stores `text` as the account in the preferences.
    QCoro::Task<> saveAccountInfo(QString text);

    // For the screen's handlers: start the operation without waiting.
    Q_INVOKABLE void startLogin();
    Q_INVOKABLE void startFetchCaptcha();
    // Empties the password and captcha inputs and the token and name in the stored record (saved
    // without waiting), and sets `loggedIn` to false.
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void accountInputChanged();
    void passwordInputChanged();
    void captchaInputChanged();
    void captchaImageChanged();
    void captchaIdChanged();
    void loggedInChanged();

protected:
    void onInit() override;

private:
    void setLoggedIn(bool loggedIn);
    void showCaptcha(const QString &id, const QString &image);
    // A failed or refused attempt: the captcha input is emptied and a new captcha requested.
    void resetCaptcha();
    // Empties the password and captcha inputs: after a sign-in or sign-out nothing of them stays.
    void clearCredentials();

    QString m_accountInput;
    QString m_passwordInput;
    QString m_captchaInput;
    QString m_captchaImage;
    QString m_captchaId;
    bool m_loggedIn = false;
};
