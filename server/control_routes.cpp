// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Test control (only with --test-control): POST /__control/faults, /captcha and /version change
// the steering (faults include the dialogue channel's: a teacher's channel cut after a delay),
// /reset returns to the steering the server started with and forgets sessions and practised
// units, /forget_practised forgets only the practised units (a long run starts the same units
// again and again). Each answers with the steering now in force; none is itself steered.
// POST /__control/teacher_frame sends one frame to every teacher on the dialogue channel (text
// that need not be a message, binary, or very large) and answers how many got it.

#include "practice_state.h"
#include "request_checks.h"
#include "routes.h"
#include "steering_options.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Every member of the body names a setting; one unknown or mistyped member refuses them all.
Envelope controlFaults(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<QJsonObject> body = jsonBody(request);
    if (!body)
        return body.refusal();
    const Checked<PracticeSteering> next = changedSteering(state.steering, *body);
    if (!next)
        return next.refusal();
    state.steering = *next;
    return Envelope::ok(steeringJson(state.steering));
}

Envelope controlCaptcha(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<QJsonObject> body = jsonBody(request);
    if (!body)
        return body.refusal();
    // null or empty: random answers again
    const QJsonValue answer = body->value(u"answer"_s);
    if (!steeringOption(u"captcha_answer")
             ->set(state.steering, answer.isNull() ? QJsonValue(QString()) : answer))
        return Envelope::refused(u"设置项类型错误：answer"_s);
    return Envelope::ok(steeringJson(state.steering));
}

Envelope controlVersion(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<QJsonObject> body = jsonBody(request);
    if (!body)
        return body.refusal();
    // Either may be left out; other members are not looked at.
    PracticeSteering next = state.steering;
    for (const QString &key : { u"app_version"_s, u"app_url_mac"_s }) {
        const QJsonValue value = body->value(key);
        if (!value.isUndefined() && !steeringOption(key)->set(next, value))
            return Envelope::refused(u"设置项类型错误："_s + key);
    }
    state.steering = next;
    return Envelope::ok(steeringJson(state.steering));
}

Envelope controlReset(PracticeState &state, const QHttpServerRequest &)
{
    state.practised.clear();
    state.sessions.clear();
    state.steering = state.options.steering;
    return Envelope::ok(steeringJson(state.steering));
}

// The most bytes one injected frame may hold.
constexpr qint64 maxTeacherFrameBytes = 64 * 1024 * 1024;

// {"text": TEXT} or {"binary": BASE64}, and "repeat": N (default 1) for the content N times over;
// nothing else.
Envelope controlTeacherFrame(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<QJsonObject> body = jsonBody(request);
    if (!body)
        return body.refusal();
    for (auto it = body->constBegin(); it != body->constEnd(); ++it) {
        if (it.key() != u"text"_s && it.key() != u"binary"_s && it.key() != u"repeat"_s)
            return Envelope::refused(u"未知的设置项："_s + it.key());
    }
    const QJsonValue text = body->value(u"text"_s);
    const QJsonValue binary = body->value(u"binary"_s);
    if (text.isUndefined() == binary.isUndefined())
        return Envelope::refused(u"需要 text 或 binary 之一"_s);
    QByteArray content;
    if (!text.isUndefined()) {
        if (!text.isString())
            return Envelope::refused(u"设置项类型错误：text"_s);
        content = text.toString().toUtf8();
    } else {
        const auto decoded = QByteArray::fromBase64Encoding(
            binary.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!binary.isString() || !decoded)
            return Envelope::refused(u"设置项类型错误：binary"_s);
        content = decoded.decoded;
    }
    qint64 repeat = 1;
    if (const QJsonValue value = body->value(u"repeat"_s); !value.isUndefined()) {
        const auto number = integerOf(value);
        if (!number || *number < 1)
            return Envelope::refused(u"设置项类型错误：repeat"_s);
        repeat = *number;
    }
    if (content.size() * repeat > maxTeacherFrameBytes)
        return Envelope::refused(u"帧过大"_s);
    const int teachers = state.sendToTeachers
        ? state.sendToTeachers(content.repeated(repeat), !binary.isUndefined())
        : 0;
    return Envelope::ok(QJsonObject { { u"teachers"_s, teachers } });
}

Envelope controlForgetPractised(PracticeState &state, const QHttpServerRequest &)
{
    state.practised.clear();
    return Envelope::ok(steeringJson(state.steering));
}

} // namespace

void addControlRoutes(Router &router)
{
    router.addControl(u"/__control/faults"_s, Router::Method::Post, controlFaults);
    router.addControl(u"/__control/captcha"_s, Router::Method::Post, controlCaptcha);
    router.addControl(u"/__control/version"_s, Router::Method::Post, controlVersion);
    router.addControl(u"/__control/teacher_frame"_s, Router::Method::Post, controlTeacherFrame);
    router.addControl(u"/__control/reset"_s, Router::Method::Post, controlReset);
    router.addControl(u"/__control/forget_practised"_s, Router::Method::Post,
                      controlForgetPractised);
}
