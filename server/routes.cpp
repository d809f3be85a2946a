// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "routes.h"

#include "practice_state.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Registers the practice server's HTTP endpoints and turns each handler's result into a reply. A
// request for a registered path goes to serve(), which either applies a fault set in
// PracticeState's steering or runs the handler, then passes the answer to send(), which writes at
// once or after a delay. What no route matches ends in the missing handler set by the constructor.
// The routes and that handler capture the router itself, so it has to live as long as the server
// may call them.
constexpr int codeOk = 0;
constexpr int codeRefused = 7;
constexpr int codeLoginExpired = 10;

QByteArray envelopeBytes(int code, const QString &msg, const QJsonValue &data)
{
    const QJsonObject envelope { { u"code"_s, code }, { u"msg"_s, msg }, { u"data"_s, data } };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

QString methodName(Router::Method method)
{
    // valueToKey() yields null for a value that is not one listed key, so the log falls back to
    // UNKNOWN; a listed one such as Post becomes POST.
    const char *key = QMetaEnum::fromType<Router::Method>().valueToKey(int(method));
    return key ? QString::fromLatin1(key).toUpper() : u"UNKNOWN"_s;
}

} // namespace

Envelope Envelope::ok(const QJsonValue &data)
{
    return { codeOk, u"成功"_s, data };
}

Envelope Envelope::refused(const QString &msg)
{
    return { codeRefused, msg, QJsonValue::Null };
}

Envelope Envelope::loginExpired()
{
    return { codeLoginExpired, u"登录已失效，请重新登录"_s, QJsonValue::Null };
}

QJsonArray toJsonArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

Router::Router(QHttpServer &http, PracticeState &state, QObject *context)
    : m_http(http), m_state(state), m_context(context)
{
    m_http.setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            // A path in m_paths that still lands here was asked with a method it has no route for:
            // a POST to a path registered for Get alone gives 405, an unregistered path 404. The
            // steering's delay applies here too, but not its path lists.
            const bool knownPath = m_paths.contains(request.url().path());
            const int status = knownPath ? 405 : 404;
            const QString msg = knownPath ? u"请求方法不支持"_s : u"接口不存在"_s;
            log(request, u"HTTP "_s + QString::number(status));
            send(std::move(responder), { status, envelopeBytes(status, msg, QJsonValue::Null), {} },
                 m_state.steering.delayMs);
        });
}

void Router::add(const QString &path, Method method, Handler handler)
{
    addRoute(path, method, handler, true);
}

void Router::addControl(const QString &path, Method method, Handler handler)
{
    // False keeps the route out of the steering's reach: its handler runs even when its path is
    // listed in failPaths, and its answer is not delayed.
    addRoute(path, method, handler, false);
}

void Router::addRoute(const QString &path, Method method, Handler handler, bool steerable)
{
    m_paths.insert(path);
    m_http.route(path, method,
                 [this, handler, steerable](const QHttpServerRequest &request,
                                            QHttpServerResponder &&responder) {
                     serve(request, std::move(responder), handler, steerable);
                 });
}

void Router::serve(const QHttpServerRequest &request, QHttpServerResponder &&responder,
                   Handler handler, bool steerable)
{
    const PracticeSteering &steering = m_state.steering;
    const QString path = request.url().path();
    Answer answer;
    // The checks run in a fixed order, so a path listed as both failing and hanging answers 500.
    // In the three fault branches the handler is not called and changes no state: a failed login
    // path uses up no captcha.
    if (steerable && steering.failPaths.contains(path)) {
        answer = { 500, envelopeBytes(500, u"服务器内部错误"_s, QJsonValue::Null),
                   u"HTTP 500 (injected)"_s };
    } else if (steerable && steering.hangPaths.contains(path)) {
        log(request, u"no answer (injected)"_s);
        holdUnanswered(std::move(responder));
        return;
    } else if (steerable && steering.malformedPaths.contains(path)) {
        answer = { 200, steering.malformedBody, u"malformed body (injected)"_s };
    } else {
        const Envelope envelope = handler(m_state, request);
        answer = { 200, envelopeBytes(envelope.code, envelope.msg, envelope.data),
                   u"code "_s + QString::number(envelope.code) };
    }
    log(request, answer.logText);
    send(std::move(responder), answer, steerable ? steering.delayMs : 0);
}

void Router::send(QHttpServerResponder &&responder, const Answer &answer, int delayMs)
{
    const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.httpStatus);
    // Holds its own copy of the answer, since serve()'s local one is gone by the time a delayed
    // write runs.
    auto write = [answer, status](QHttpServerResponder &target) {
        target.write(answer.body, { { "Content-Type", "application/json; charset=utf-8" } },
                     status);
    };
    if (delayMs <= 0) {
        write(responder);
        return;
    }
    // Held until the delay ends; a client that hung up in between gets nothing.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // QPointer turns null if the socket is deleted during the delay, so the timer can test for
    // that before it asks for the state.
    const QPointer<QTcpSocket> socket = held->socket();
    QTimer::singleShot(delayMs, m_context, [held, socket, write] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(*held);
    });
}

void Router::holdUnanswered(QHttpServerResponder &&responder)
{
    // Owned by the connection to its socket's end and let go there, while the socket still
    // exists: nothing is ever written and the request stays open until the client hangs up.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    if (QTcpSocket *socket = held->socket())
        QObject::connect(socket, &QAbstractSocket::disconnected, m_context,
                         [held]() mutable { held.reset(); });
}

void Router::log(const QHttpServerRequest &request, const QString &outcome) const
{
    // The path only: query values are ids, and tokens and passwords never reach this line.
    m_state.log(methodName(request.method()) + u' ' + request.url().path(), outcome);
}
