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

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QJsonObject steeringJson(const PracticeSteering &steering)
{
    return {
        { u"delay_ms"_s, steering.delayMs },
        { u"fail_paths"_s, toJsonArray(steering.failPaths) },
        { u"malformed_paths"_s, toJsonArray(steering.malformedPaths) },
        { u"malformed_body"_s, QString::fromUtf8(steering.malformedBody) },
        { u"hang_paths"_s, toJsonArray(steering.hangPaths) },
        { u"expire_tokens"_s, steering.expireTokens },
        { u"exam_code_expired"_s, steering.examCodeExpired },
        { u"drop_teacher_after_ms"_s, steering.dropTeacherAfterMs },
        { u"captcha_shape"_s, shapeName(steering.captchaShape) },
        { u"login_shape"_s, shapeName(steering.loginShape) },
        { u"question_shape"_s, shapeName(steering.questionShape) },
        { u"exam_shape"_s, shapeName(steering.examShape) },
        { u"unit_questions"_s, steering.unitQuestions },
        { u"captcha_answer"_s, steering.captchaAnswer },
        { u"app_version"_s, steering.appVersion },
        { u"app_url_mac"_s, steering.downloadUrl },
    };
}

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
    const QJsonValue answer = body->value(u"answer"_s);
    if (!answer.isString() && !answer.isNull())
        return Envelope::refused(u"设置项类型错误：answer"_s);
    state.steering.captchaAnswer = answer.toString(); // null or empty: random answers again
    return Envelope::ok(steeringJson(state.steering));
}

Envelope controlVersion(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<QJsonObject> body = jsonBody(request);
    if (!body)
        return body.refusal();
    const QJsonValue version = body->value(u"app_version"_s);
    const QJsonValue url = body->value(u"app_url_mac"_s);
    if (!(version.isUndefined() || version.isString()))
        return Envelope::refused(u"设置项类型错误：app_version"_s);
    if (!(url.isUndefined() || url.isString()))
        return Envelope::refused(u"设置项类型错误：app_url_mac"_s);
    if (version.isString())
        state.steering.appVersion = version.toString();
    if (url.isString())
        state.steering.downloadUrl = url.toString();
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

Checked<PracticeSteering> changedSteering(const PracticeSteering &steering, const QJsonObject &body)
{
    PracticeSteering next = steering;
    for (auto it = body.constBegin(); it != body.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        auto paths = [&value](QStringList *target) {
            if (!value.isArray())
                return false;
            QStringList list;
            for (const QJsonValue &item : value.toArray()) {
                if (!item.isString())
                    return false;
                list.append(item.toString());
            }
            *target = list;
            return true;
        };
        // A shape by its name; anything else, a non-text included, is no shape.
        auto shape = [&value](auto named, auto *target) {
            const auto found = named(value.toString());
            if (found)
                *target = *found;
            return found.has_value();
        };
        auto milliseconds = [&value](int *target) {
            const auto number = integerOf(value);
            if (!number || *number < 0)
                return false;
            *target = *number;
            return true;
        };
        bool valid = false;
        if (key == u"delay_ms"_s) {
            valid = milliseconds(&next.delayMs);
        } else if (key == u"fail_paths"_s) {
            valid = paths(&next.failPaths);
        } else if (key == u"malformed_paths"_s) {
            valid = paths(&next.malformedPaths);
        } else if (key == u"malformed_body"_s) {
            valid = value.isString();
            next.malformedBody = value.toString().toUtf8();
        } else if (key == u"hang_paths"_s) {
            valid = paths(&next.hangPaths);
        } else if (key == u"drop_teacher_after_ms"_s) {
            valid = milliseconds(&next.dropTeacherAfterMs);
        } else if (key == u"expire_tokens"_s) {
            valid = value.isBool();
            next.expireTokens = value.toBool();
        } else if (key == u"exam_code_expired"_s) {
            valid = value.isBool();
            next.examCodeExpired = value.toBool();
        } else if (key == u"captcha_shape"_s) {
            valid = shape(captchaShapeNamed, &next.captchaShape);
        } else if (key == u"login_shape"_s) {
            valid = shape(loginShapeNamed, &next.loginShape);
        } else if (key == u"question_shape"_s) {
            valid = shape(questionShapeNamed, &next.questionShape);
        } else if (key == u"exam_shape"_s) {
            valid = shape(examShapeNamed, &next.examShape);
        } else if (key == u"unit_questions"_s) {
            const auto number = integerOf(value);
            valid = number && *number >= 0 && *number <= maxUnitQuestions;
            if (valid)
                next.unitQuestions = int(*number);
        } else {
            return Envelope::refused(u"未知的设置项："_s + key);
        }
        if (!valid)
            return Envelope::refused(u"设置项类型错误："_s + key);
    }
    return next;
}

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
