// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// `co_await ReplyFinished(reply)`: waits until the reply has finished. Awaiting the reply itself
// would resume the flow at every `finished` it emits for as long as it lives, and a reply can
// report its end twice (an abort racing a completion already under way): the second would resume
// a flow that has moved on or ended. This wait takes the first only, through a connection whose
// context lives exactly as long as the wait.
class ReplyFinished
{
public:
    explicit ReplyFinished(QNetworkReply *reply);
    ~ReplyFinished();
    ReplyFinished(const ReplyFinished &) = delete;
    ReplyFinished &operator=(const ReplyFinished &) = delete;
    ReplyFinished(ReplyFinished &&) noexcept = default;
    ReplyFinished &operator=(ReplyFinished &&) noexcept = default;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept { }

private:
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QObject> m_context;
    std::coroutine_handle<> m_waiting;
};

// What the HTTP client reports upward, for the layer that owns the screens to show: a refusal's
// message, and that the server no longer accepts the sign-in.
class HttpNotices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void refused(const QString &message);
    void loginExpired();
};

// The one gateway to the server's HTTP API. Every request carries the stored login token as
// X-Token, is logged on the console, and has its answer unwrapped from the envelope
// {"code", "msg", "data"}: the caller receives `data`; a refusal is announced with the server's
// message and fails with it; an expired login is reported to LoginExpiry (whose handler brings the
// login screen) and then fails with LoginExpiredError. Paths are relative to the server base
// address of the settings.
class HttpUtil
{
public:
    // The announcements of every request's answer.
    static HttpNotices &notices();

    // {"X-Token": the stored token, or "" when nothing valid is stored}. Reads the stored login
    // record, hence asynchronous.
    static QCoro::Task<QMap<QString, QString>> header();
    // GET `path` with `params` as query parameters; the envelope's `data`.
    static QCoro::Task<QJsonValue> get(QString path,
                                       std::optional<QJsonObject> params = std::nullopt);
    // POST `path` with `params` as the JSON body (an empty body without them); the envelope's
    // `data`.
    static QCoro::Task<QJsonValue> post(QString path,
                                        std::optional<QJsonObject> params = std::nullopt);
    // Unwraps a decoded answer body: `data` for code 0, else a failure (see the .cpp).
    static QCoro::Task<QJsonValue> verify(QJsonValue body);

    // Connect and receive time-out of every request (40 s). Tests shorten it to meet a slow server.
    static constexpr std::chrono::milliseconds defaultTimeout { 40000 };
    static void setTimeout(std::chrono::milliseconds timeout);

    // The process's one HTTP client, and the TLS trust every request to the server's hosts gets:
    // the system's CAs plus the settings' CA file. Also for pictures the server points to.
    static QNetworkAccessManager &client();
    static void applyTrust(QNetworkRequest &request);

private:
    static QCoro::Task<QJsonValue> send(QByteArray method, QString path, QString query,
                                        QByteArray body, QString logData);
};
