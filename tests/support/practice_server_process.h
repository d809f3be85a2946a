// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QUrl>

// The built practice-server executable, started on a free loopback port (--port 0) with the
// given options. Its first standard-output line is the base address, its second the dialogue
// channel's; every request it answers adds a line "practice-server: METHOD /path -> outcome" to
// requestLog(), every dialogue event a line "practice-server: WS teacher@101 joined -> status 1".
class PracticeServerProcess
{
public:
    PracticeServerProcess() = default;
    ~PracticeServerProcess();
    PracticeServerProcess(const PracticeServerProcess &) = delete;
    PracticeServerProcess &operator=(const PracticeServerProcess &) = delete;

    // Starts the server and waits (real time) for its address; false with errorString() on failure.
    bool start(const QStringList &options = {});
    // Another practice-server program than the built one (an unpacked package's), for start().
    void setProgram(const QString &program) { m_program = program; }
    void stop();
    // Stops the server and starts it again with the same options on the same two ports, as a
    // server that went down and came back: its sessions and dialogue pairs are gone.
    bool restart();

    QUrl baseUrl() const { return m_baseUrl; }
    // Where the dialogue channel listens ("ws://127.0.0.1:PORT", "wss://…" with TLS).
    QUrl dialogueUrl();
    QString errorString() const { return m_error; }

    // The request lines so far, read from the server's standard error.
    QStringList requestLog();
    // How many requests of `method` to `path` the server has answered.
    int requests(const QString &method, const QString &path);

    // POST /__control/<what> with `body` (the server runs with --test-control); the answer's
    // envelope, or an empty object when there was none.
    QJsonObject control(const QString &what, const QJsonObject &body = {});

    static QString executable();

private:
    bool launch(const QStringList &arguments);

    QProcess m_process;
    QStringList m_options;
    QString m_program = executable();
    QUrl m_baseUrl;
    QUrl m_dialogueUrl;
    QString m_error;
    QByteArray m_stderr;
};
