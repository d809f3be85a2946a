// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The sign-in side: captchas, the teacher's login with the class password, and the user info
// of a signed-in teacher.

#include "captcha.h"
#include "practice_state.h"
#include "request_checks.h"
#include "routes.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Answers the three sign-in endpoints, with the steering able to bend the captcha and login
// answers. A captcha's text goes into state.sessions when it is sent; login() takes it out again,
// finds the class by its password and opens a session whose token goes back to the teacher.
// userJson() builds the user for both login() and validUser(), so the two describe a class in the
// same way.
QJsonObject userJson(const SampleClass &schoolClass)
{
    return {
        { u"userName"_s, schoolClass.teacher },
        { u"examCode"_s, schoolClass.examCode },
        // The class id travels as decimal text in the member named email.
        { u"email"_s, QString::number(schoolClass.id) },
        { u"class_id"_s, schoolClass.id },
        { u"class_name"_s, schoolClass.name },
    };
}

Envelope captchaAnswer(PracticeState &state, const QHttpServerRequest &)
{
    const CaptchaShape shape = state.steering.captchaShape;
    if (shape == CaptchaShape::Refused)
        return Envelope::refused(u"验证码生成失败"_s);
    // Unlike the refusal above, this is a success, code 0, whose data is null.
    if (shape == CaptchaShape::NullData)
        return Envelope::ok();

    const QString text = state.steering.captchaAnswer.isEmpty() ? captcha::randomText()
                                                                : state.steering.captchaAnswer;
    const QByteArray png = captcha::drawPng(text);
    // Checked before the captcha is stored, so a failed drawing leaves no pending entry behind.
    if (png.isEmpty())
        return Envelope::refused(u"验证码生成失败"_s);
    // A captcha sent without a usable id can never be answered, so it is not kept.
    QJsonValue id = QJsonValue::Null;
    if (shape == CaptchaShape::EmptyId)
        id = u""_s;
    else if (shape == CaptchaShape::Normal)
        id = state.sessions.addCaptcha(text);
    return Envelope::ok(QJsonObject {
        { u"captchaId"_s, id },
        { u"picPath"_s,
          QString(u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64())) },
        { u"captchaLength"_s, int(text.size()) },
    });
}

Envelope login(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<QJsonObject> body = jsonBody(request);
    if (!body)
        return body.refusal();

    // Any attempt that names a captcha uses it up, whatever else is wrong with the attempt.
    const QJsonValue captchaId = body->value(u"captchaId"_s);
    // The verdict waits while the field checks run, so a refused field is reported ahead of a
    // wrong captcha. A missing captcha text becomes an empty reply here, which still uses the
    // captcha up.
    const SessionStore::CaptchaCheck check = captchaId.isString()
        ? state.sessions.takeCaptcha(captchaId.toString(), body->value(u"captcha"_s).toString())
        : SessionStore::CaptchaCheck::Unknown;

    for (const QString &field : { u"password"_s, u"captcha"_s, u"captchaId"_s }) {
        if (const Checked<QString> text = requiredText(*body, field); !text)
            return text.refusal();
    }

    switch (check) {
    case SessionStore::CaptchaCheck::Unknown:
        return Envelope::refused(u"验证码已失效，请刷新验证码"_s);
    case SessionStore::CaptchaCheck::Wrong:
        return Envelope::refused(u"验证码错误"_s);
    case SessionStore::CaptchaCheck::Accepted:
        break;
    }

    // Reached only with an accepted captcha, so a wrong password costs that captcha and the next
    // try needs a new one.
    const SampleClass *schoolClass
        = state.data->classByPassword(body->value(u"password"_s).toString());
    if (!schoolClass)
        return Envelope::refused(u"班级密码错误"_s);

    const LoginShape shape = state.steering.loginShape;
    // With EmptyToken no session is opened at all, not merely hidden from the client.
    const QString token
        = shape == LoginShape::EmptyToken ? u""_s : state.sessions.openSession(schoolClass->id);
    QJsonObject user = userJson(*schoolClass);
    // insert() replaces the email set by userJson(), the class id in decimal, with a text that is
    // no integer.
    if (shape == LoginShape::EmailNotInteger)
        user.insert(u"email"_s, u"teacher@example.com"_s);
    return Envelope::ok(QJsonObject { { u"token"_s, token }, { u"user"_s, user } });
}

Envelope validUser(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<Signin> who = signedIn(state, request);
    if (!who)
        return who.refusal();
    return Envelope::ok(userJson(*who->schoolClass));
}

} // namespace

void addSigninRoutes(Router &router)
{
    // Registered with add() and not addControl(), so the steering can make these paths fail, hang
    // or lag.
    router.add(u"/base/captcha"_s, Router::Method::Post, captchaAnswer);
    router.add(u"/base/teacher/login"_s, Router::Method::Post, login);
    router.add(u"/jwt/valid_user"_s, Router::Method::Get, validUser);
}
