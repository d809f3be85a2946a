// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "http_util.h"

#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/login_expiry.h"
#include "core/settings.h"
#include "core/task.h"
#include "data/answer_envelope.h"
#include "data/app_data.h"
#include "data/json_text.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <memory>
#include <utility>

namespace {
std::chrono::milliseconds &requestTimeout()
{
    static std::chrono::milliseconds timeout = HttpUtil::defaultTimeout;
    return timeout;
}

// key=value pairs, each part percent-encoded (so '+' and '&' inside a value survive).
QString encodeQuery(const QJsonObject &params)
{
    QStringList pairs;
    for (auto it = params.begin(); it != params.end(); ++it) {
        QByteArray pair = QUrl::toPercentEncoding(it.key());
        pair += '=';
        pair += QUrl::toPercentEncoding(it.value().isNull() ? QString() : jsonText(it.value()));
        pairs.append(QString::fromLatin1(pair));
    }
    return pairs.join(u'&');
}

// The body as the request log shows it: the member `password` masked.
QString loggedBody(QJsonObject body)
{
    if (body.contains(QStringLiteral("password")))
        body.insert(QStringLiteral("password"), QStringLiteral("******"));
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The extra CA certificates of the settings' CA file, read again only when the setting changes.
// Kept connections were verified against the former CAs (the client reuses a connection to the
// same host whatever the request's TLS settings), so a change drops them.
QList<QSslCertificate> extraCaCertificates(QNetworkAccessManager &client)
{
    static QString loadedFile;
    static QList<QSslCertificate> certificates;
    const QString file = Settings::current().caFile;
    if (file != loadedFile) {
        loadedFile = file;
        client.clearConnectionCache();
        certificates = file.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(file);
        if (!file.isEmpty() && certificates.isEmpty())
            Console::print(QStringLiteral("The CA file holds no PEM certificate: ") + file);
    }
    return certificates;
}

QUrl requestUrl(const QString &path, const QString &query)
{
    QUrl url = Settings::current().serverUrl;
    QString basePath = url.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + (path.startsWith(u'/') ? path : u'/' + path));
    url.setQuery(query.isEmpty() ? QString() : query);
    return url;
}

struct LaterDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Prints the error log line and fails with `message`.
[[noreturn]] void transportFailure(const QVariant &status, const QString &message)
{
    const QString statusText
        = status.isValid() ? QString::number(status.toInt()) : QStringLiteral("null");
    Console::print(QStringLiteral("Error [") + statusText + QStringLiteral("] => MESSAGE: ")
                   + message);
    throw AppError(message);
}

// The flows waiting for a reply. The manager and its replies go with the application object, and
// with them the connections that would resume those flows: a flow still waiting when the process
// ends stays held here, suspended, instead of being left unreferenced.
QSet<void *> &waitingFlows()
{
    static auto *const flows = new QSet<void *>;
    return *flows;
}
} // namespace

ReplyFinished::ReplyFinished(QNetworkReply *reply) : m_reply(reply) { }

// Ends with the co_await that resumed, or with a flow destroyed while it waited.
ReplyFinished::~ReplyFinished()
{
    if (m_waiting)
        waitingFlows().remove(m_waiting.address());
}

bool ReplyFinished::await_ready() const noexcept
{
    return !m_reply || m_reply->isFinished();
}

void ReplyFinished::await_suspend(std::coroutine_handle<> waiting)
{
    m_context = std::make_unique<QObject>();
    m_waiting = waiting;
    waitingFlows().insert(waiting.address());
    QObject *context = m_context.get();
    QNetworkReply *reply = m_reply;
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, context, waiting] {
        // Before resuming: the flow may go on to end, and this wait with it.
        QObject::disconnect(reply, nullptr, context, nullptr);
        waiting.resume();
    });
}

HttpNotices &HttpUtil::notices()
{
    static auto *const notices = new HttpNotices; // lives as long as the process
    return *notices;
}

void HttpUtil::setTimeout(std::chrono::milliseconds timeout)
{
    requestTimeout() = timeout;
}

QNetworkAccessManager &HttpUtil::client()
{
    // Created on first use, deleted as the application object goes. Deleted from a post routine,
    // before the application object is unset, not as its child after: the manager's HTTP thread is
    // then stopped while its events can still be delivered, instead of racing the application
    // object's end.
    static QNetworkAccessManager *manager = nullptr;
    if (!manager) {
        manager = new QNetworkAccessManager;
        qAddPostRoutine([] { delete std::exchange(manager, nullptr); });
    }
    return *manager;
}

void HttpUtil::applyTrust(QNetworkRequest &request)
{
    if (const QList<QSslCertificate> extra = extraCaCertificates(client()); !extra.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(extra);
        request.setSslConfiguration(ssl);
    }
}

QCoro::Task<QMap<QString, QString>> HttpUtil::header()
{
    const LoginData record = co_await LoginData::read();
    co_return QMap<QString, QString> { { QStringLiteral("X-Token"), record.token } };
}

QCoro::Task<QJsonValue> HttpUtil::get(QString path, std::optional<QJsonObject> params)
{
    const QString query = params ? encodeQuery(*params) : QString();
    co_return co_await send("GET", std::move(path), query, {}, QStringLiteral("null"));
}

QCoro::Task<QJsonValue> HttpUtil::post(QString path, std::optional<QJsonObject> params)
{
    QByteArray body;
    QString logData = QStringLiteral("null");
    if (params) {
        body = QJsonDocument(*params).toJson(QJsonDocument::Compact);
        logData = loggedBody(*params);
    }
    co_return co_await send("POST", std::move(path), {}, body, logData);
}

QCoro::Task<QJsonValue> HttpUtil::send(QByteArray method, QString path, QString query,
                                       QByteArray body, QString logData)
{
    const QMap<QString, QString> headers = co_await header();
    Console::print(QStringLiteral("Request [") + QString::fromLatin1(method)
                   + QStringLiteral("] => PATH: ") + path + QStringLiteral(", DATA: ") + logData);

    const QUrl url = requestUrl(path, query);
    if (!Settings::current().serverUrl.isValid() || url.isRelative())
        transportFailure({}, QStringLiteral("The server address is not set"));

    QNetworkRequest request(url);
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        // A null value would leave the header out; an empty token is still sent.
        QByteArray value = it.value().toUtf8();
        if (value.isNull())
            value = QByteArray("");
        request.setRawHeader(it.key().toUtf8(), value);
    }
    // The transfer time-out also covers connecting: it runs from the start of the request until
    // the first byte, and again between bytes.
    request.setTransferTimeout(int(requestTimeout().count()));
    applyTrust(request);

    std::unique_ptr<QNetworkReply, LaterDeleter> reply;
    if (method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        reply.reset(client().post(request, body));
    } else {
        reply.reset(client().get(request));
    }
    co_await ReplyFinished(reply.get());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() == QNetworkReply::OperationCanceledError)
        transportFailure(status,
                         QStringLiteral("No answer within %1 ms").arg(requestTimeout().count()));
    if (reply->error() != QNetworkReply::NoError)
        transportFailure(status, reply->errorString());
    if (const int code = status.toInt(); code < 200 || code > 299)
        transportFailure(status, QStringLiteral("HTTP status ") + QString::number(code));

    const QJsonValue decoded = AnswerEnvelope::decodeBody(reply->readAll());
    co_return co_await verify(decoded);
}

QCoro::Task<QJsonValue> HttpUtil::verify(QJsonValue body)
{
    const AnswerEnvelope envelope = AnswerEnvelope::read(body);
    if (envelope.kind == AnswerEnvelope::Kind::loginExpired) {
        Q_EMIT notices().loginExpired();
        // The login screen comes over the current screens, which stay beneath it.
        co_await LoginExpiry::report(LoginExpiry::LoginScreen::pushed);
        throw LoginExpiredError();
    }
    if (envelope.kind == AnswerEnvelope::Kind::ok)
        co_return envelope.data;
    Q_EMIT notices().refused(envelope.message);
    throw AppError(envelope.message);
}
