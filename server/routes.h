// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

class QHttpServer;
class QHttpServerResponder;
class QObject;
struct PracticeState;

// What every endpoint answers: the envelope {"code", "msg", "data"}, sent as compact UTF-8 JSON
// with HTTP status 200.
struct Envelope
{
    int code = 0;
    QString msg;
    QJsonValue data;

    static Envelope ok(const QJsonValue &data = QJsonValue::Null);
    static Envelope refused(const QString &msg); // code 7, data null
    static Envelope loginExpired(); // code 10, data null
};

QJsonArray toJsonArray(const QStringList &texts);

// The routes of the practice server on its HTTP server. Every answer is logged in one line;
// answers of ordinary routes follow the steering in force (failed or malformed paths, delay),
// test-control routes are answered as they are. A path with no route gets HTTP 404, a known
// path asked with another method HTTP 405, both with an envelope of that code.
class Router
{
public:
    using Handler = Envelope (*)(PracticeState &state, const QHttpServerRequest &request);
    using Method = QHttpServerRequest::Method;

    // `context` owns the timers that hold delayed answers.
    Router(QHttpServer &http, PracticeState &state, QObject *context);
    Router(const Router &) = delete;
    Router &operator=(const Router &) = delete;

    void add(const QString &path, Method method, Handler handler);
    void addControl(const QString &path, Method method, Handler handler);

private:
    struct Answer
    {
        int httpStatus = 200;
        QByteArray body;
        QString logText;
    };

    void addRoute(const QString &path, Method method, Handler handler, bool steerable);
    void serve(const QHttpServerRequest &request, QHttpServerResponder &&responder, Handler handler,
               bool steerable);
    void send(QHttpServerResponder &&responder, const Answer &answer, int delayMs);
    // Never answers: the request stays open until the client hangs up.
    void holdUnanswered(QHttpServerResponder &&responder);
    void log(const QHttpServerRequest &request, const QString &outcome) const;

    QHttpServer &m_http;
    PracticeState &m_state;
    QObject *m_context;
    QSet<QString> m_paths;
};

// The route groups, one file each.
void addSigninRoutes(Router &router); // captcha, login, user info
void addExamRoutes(Router &router); // exam, units, questions, completed units
void addConfigRoutes(Router &router); // configuration and version
void addControlRoutes(Router &router); // /__control/…
