// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "login_logic.h"

#include "api/user_api.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/plain_text.h"
#include "core/platform.h"
#include "core/task.h"
#include "data/app_data.h"
#include "ex/ex_hint.h"

#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace {
// The member `name` of `object` as text; a failure when it is missing or not a text.
QString requiredText(const QJsonObject &object, const QString &name, const QString &where)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        throw AppError(QStringLiteral("%1: \"%2\" is missing or not a text").arg(where, name));
    return value.toString();
}

qint64 decimalInteger(const QString &text)
{
    const std::optional<qint64> number = PlainText::toDecimal(text);
    if (!number)
        throw AppError(QStringLiteral("Invalid radix-10 number: \"%1\"").arg(text));
    return *number;
}

struct SignIn
{
    QString token;
    QString user;
    QString examCode;
    qint64 id = 0;
};

struct Captcha
{
    QString id;
    QString image;
};

// The captcha of an answer; nothing when its id is an empty text. A malformed answer fails.
std::optional<Captcha> readCaptcha(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw AppError(QStringLiteral("captcha answer is not an object"));
    const QJsonObject captcha = answer.toObject();
    const QString where = QStringLiteral("captcha answer");
    const QString id = requiredText(captcha, QStringLiteral("captchaId"), where);
    if (id.isEmpty())
        return std::nullopt;
    return Captcha { id, requiredText(captcha, QStringLiteral("picPath"), where) };
}

// Reads a login answer that carries a token. A missing part fails, and nothing is stored.
SignIn readSignIn(const QJsonObject &answer, const QString &token)
{
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (!userValue.isObject())
        throw AppError(QStringLiteral("login answer: \"user\" is missing or not an object"));
    const QJsonObject user = userValue.toObject();
    const QString where = QStringLiteral("login answer user");
    SignIn signIn;
    signIn.token = token;
    signIn.user = requiredText(user, QStringLiteral("userName"), where);
    signIn.examCode = requiredText(user, QStringLiteral("examCode"), where);
    signIn.id = decimalInteger(requiredText(user, QStringLiteral("email"), where));
    return signIn;
}

// Asks for a new captcha: nothing when the server has none to give (an empty id).
QCoro::Task<std::optional<Captcha>> requestCaptcha()
{
    const QJsonValue answer = co_await UserApi::captcha();
    co_return readCaptcha(answer);
}

enum class SignInOutcome { Stored, EmptyToken, Abandoned };

// Calls the login endpoint and stores what a successful answer carries. Abandoned when `owner`
// went away while the request ran: then nothing is stored.
QCoro::Task<SignInOutcome> signInAndStore(QJsonObject params, QPointer<LoginLogic> owner)
{
    const QJsonValue answer = co_await UserApi::login(std::move(params));
    if (!owner)
        co_return SignInOutcome::Abandoned;
    if (!answer.isObject())
        throw AppError(QStringLiteral("login answer is not an object"));
    const QString token
        = requiredText(answer.toObject(), QStringLiteral("token"), QStringLiteral("login answer"));
    if (token.isEmpty())
        co_return SignInOutcome::EmptyToken;
    const SignIn signIn = readSignIn(answer.toObject(), token);
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    std::function<void(LoginData &)> change = [signIn](LoginData &record) {
        record.token = signIn.token;
        record.user = signIn.user;
        record.examCode = signIn.examCode;
        record.id = signIn.id;
    };
    co_await LoginData::easySave(std::move(change));
    co_return SignInOutcome::Stored;
}
} // namespace

LoginLogic::LoginLogic(QObject *parent) : Controller(parent) { }

void LoginLogic::onInit()
{
    detach(loadAccountInfo(), QStringLiteral("Loading the account"));
    detach(fetchCaptcha(), QStringLiteral("Fetching the captcha"));
}

void LoginLogic::setAccountInput(const QString &text)
{
    if (text == m_accountInput)
        return;
    m_accountInput = text;
    Q_EMIT accountInputChanged();
}

void LoginLogic::setPasswordInput(const QString &text)
{
    if (text == m_passwordInput)
        return;
    m_passwordInput = text;
    Q_EMIT passwordInputChanged();
}

void LoginLogic::setCaptchaInput(const QString &text)
{
    if (text == m_captchaInput)
        return;
    m_captchaInput = text;
    Q_EMIT captchaInputChanged();
}

void LoginLogic::setLoggedIn(bool loggedIn)
{
    if (loggedIn == m_loggedIn)
        return;
    m_loggedIn = loggedIn;
    Q_EMIT loggedInChanged();
}

void LoginLogic::showCaptcha(const QString &id, const QString &image)
{
    if (id != m_captchaId) {
        m_captchaId = id;
        Q_EMIT captchaIdChanged();
    }
    if (image != m_captchaImage) {
        m_captchaImage = image;
        Q_EMIT captchaImageChanged();
    }
}

void LoginLogic::startLogin()
{
    detach(login(), QStringLiteral("Signing in"));
}

void LoginLogic::startFetchCaptcha()
{
    detach(fetchCaptcha(), QStringLiteral("Fetching the captcha"));
}

QCoro::Task<> LoginLogic::loadAccountInfo()
{
    const std::optional<QVariant> account
        = Platform::preferences().value(QLatin1String(accountKey));
    if (account)
        setAccountInput(account->toString());
    co_return;
}

QCoro::Task<> LoginLogic::saveAccountInfo(QString text)
{
    Platform::preferences().setValue(QLatin1String(accountKey), text);
    co_return;
}

QCoro::Task<> LoginLogic::fetchCaptcha()
{
    const QPointer<LoginLogic> self(this);
    const Outcome<std::optional<Captcha>> captcha = co_await settle(requestCaptcha());
    if (!self)
        co_return;
    if (!captcha)
        ExHint::toHint(QStringLiteral("网络异常，请重试"));
    else if (!captcha.value())
        ExHint::toHint(QStringLiteral("获取验证码失败"));
    else
        showCaptcha(captcha.value()->id, captcha.value()->image);
}

QCoro::Task<> LoginLogic::login()
{
    if (m_passwordInput.isEmpty()) {
        ExHint::toHint(QStringLiteral("密码不能为空"));
        co_return;
    }
    if (m_captchaInput.isEmpty()) {
        ExHint::toHint(QStringLiteral("验证码不能为空"));
        co_return;
    }

    QJsonObject params;
    params.insert(QStringLiteral("password"), m_passwordInput);
    params.insert(QStringLiteral("captcha"), m_captchaInput);
    params.insert(QStringLiteral("captchaId"), m_captchaId);

    const QPointer<LoginLogic> self(this);
    const Outcome<SignInOutcome> outcome = co_await settle(signInAndStore(params, self));
    if (!self)
        co_return;
    if (!outcome) {
        resetCaptcha();
        ExHint::toHint(QStringLiteral("登录失败：") + outcome.errorText());
    } else if (outcome.value() == SignInOutcome::EmptyToken) {
        resetCaptcha();
        ExHint::toHint(QStringLiteral("登录失败"));
    } else {
        detach(saveAccountInfo(m_accountInput), QStringLiteral("Saving the account"));
        clearCredentials();
        // The captcha is spent: the login screen shown by a later sign-out waits for a new one.
        showCaptcha(QString(), QString());
        setLoggedIn(true);
        // Everything beneath the login screen belongs to the sign-in before: an earlier home
        // screen left there by sign-out, the launch screen. One fresh home screen replaces it all.
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
    }
}

void LoginLogic::resetCaptcha()
{
    setCaptchaInput(QString());
    detach(fetchCaptcha(), QStringLiteral("Fetching the captcha"));
}

void LoginLogic::clearCredentials()
{
    setPasswordInput(QString());
    setCaptchaInput(QString());
}

void LoginLogic::logout()
{
    // Whoever comes to the console next must not find the class password waiting to be sent.
    clearCredentials();
    detach(LoginData::easySave([](LoginData &record) {
               record.token.clear();
               record.user.clear();
           }),
           QStringLiteral("Saving the sign-out"));
    setLoggedIn(false);
}
