// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_server_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

// Runs the server as a child process and follows it through its output streams and HTTP control
// requests. The two addresses are read in order from standard output: launch() takes the first
// line, and dialogueUrl() takes the second when first asked. Standard error gathers in a buffer
// that outlasts restarts, and the request counts are computed from it. Destruction kills a server
// still running.
PracticeServerProcess::~PracticeServerProcess()
{
    stop();
}

QString PracticeServerProcess::executable()
{
#ifdef CORVASSE_PRACTICE_SERVER
    return QStringLiteral(CORVASSE_PRACTICE_SERVER);
#else
    return {};
#endif
}

bool PracticeServerProcess::start(const QStringList &options)
{
    m_options = options;
    return launch(QStringList { QStringLiteral("--port"), QStringLiteral("0") } + options);
}

bool PracticeServerProcess::restart()
{
    // Fetched before the stop, because the address line may still be unread and the cached copy is
    // cleared below. With base port 5001 and channel port 5002, the new run gets --port 5001
    // --ws-port 5002 after the original options.
    const QUrl channel = dialogueUrl();
    m_stderr += m_process.readAllStandardError(); // the log so far stays readable
    stop();
    m_dialogueUrl.clear();
    // The later of two --port options counts.
    return launch(m_options
                  + QStringList { QStringLiteral("--port"), QString::number(m_baseUrl.port()),
                                  QStringLiteral("--ws-port"), QString::number(channel.port()) });
}

bool PracticeServerProcess::launch(const QStringList &arguments)
{
    if (m_program.isEmpty()) {
        m_error = QStringLiteral("the practice-server target is not part of this build");
        return false;
    }
    m_process.setProgram(m_program);
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(15000);
    // Output can arrive in pieces, so the loop waits for a full line, not just for data. It ends
    // early if the process exits.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running
           && !deadline.hasExpired())
        m_process.waitForReadyRead(100);
    if (!m_process.canReadLine()) {
        // Gives a server that is going down up to a second to finish writing its error output,
        // which goes into the message.
        m_process.waitForFinished(1000);
        m_error = QStringLiteral("no address from practice-server: ")
            + QString::fromUtf8(m_process.readAllStandardError());
        return false;
    }
    m_baseUrl = QUrl(QString::fromUtf8(m_process.readLine()).trimmed());
    return m_baseUrl.isValid();
}

void PracticeServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits for the process to be gone, since restart() needs its ports again.
    m_process.waitForFinished(5000);
}

QUrl PracticeServerProcess::dialogueUrl()
{
    // The line can be read from the process only once, so the address is kept. If none came within
    // five seconds it stays empty, and the next call tries again.
    if (m_dialogueUrl.isEmpty()) {
        QDeadlineTimer deadline(5000);
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running
               && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        m_dialogueUrl = QUrl(QString::fromUtf8(m_process.readLine()).trimmed());
    }
    return m_dialogueUrl;
}

QStringList PracticeServerProcess::requestLog()
{
    // Reading empties the process's own buffer, so the text is added to what earlier calls
    // collected.
    m_stderr += m_process.readAllStandardError();
    QStringList lines;
    for (const QByteArray &line : m_stderr.split('\n')) {
        if (line.startsWith("practice-server: "))
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

int PracticeServerProcess::requests(const QString &method, const QString &path)
{
    // The arrow closes the path: a count for GET /a matches "GET /a -> " but not "GET /a/b -> ".
    const QString prefix
        = QStringLiteral("practice-server: ") + method + u' ' + path + QStringLiteral(" -> ");
    int count = 0;
    for (const QString &line : requestLog())
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

QJsonObject PracticeServerProcess::control(const QString &what, const QJsonObject &body)
{
    QNetworkAccessManager network;
    QUrl url = m_baseUrl;
    url.setPath(QStringLiteral("/__control/") + what);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Bounds the loop below: a stalled transfer is aborted, which also finishes the reply.
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(
        network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // An answer that is not a JSON object, or no answer, comes out as an empty object.
    return QJsonDocument::fromJson(reply->readAll()).object();
}
