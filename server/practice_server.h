// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "dialogue_hub.h"
#include "practice_state.h"
#include "routes.h"

#include <QHttpServer>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <optional>

// The reference practice server: the HTTP API and, on a port of its own, the dialogue channel
// (DialogueHub). Listens on 127.0.0.1 only; every HTTP answer is the envelope {"code", "msg",
// "data"} as compact UTF-8 JSON. State (sessions, practised units, pairs) lives in memory for the
// life of the object. Needs a QGuiApplication (captchas draw text). data() may be used only when
// isReady().
class PracticeServer : public QObject
{
    Q_OBJECT

public:
    using Options = PracticeServerOptions;

    explicit PracticeServer(Options options, QObject *parent = nullptr);
    ~PracticeServer() override;

    // False when the data file, the key halves or the TLS files are unusable; errorString()
    // says why. Such a server does not listen.
    bool isReady() const { return m_ready; }
    QString errorString() const { return m_error; }

    // Listens for HTTP and for the dialogue channel. Returns the bound HTTP port, or 0 on failure
    // (errorString() says why).
    quint16 listen();
    QUrl baseUrl() const { return m_state.baseUrl(); }
    // The dialogue channel's scheme, host and port, as the configuration offers them.
    QUrl dialogueUrl() const { return m_state.dialogueUrl(); }
    bool usesTls() const { return m_state.usesTls(); }

    PracticeSteering &steering() { return m_state.steering; }
    const SampleData &data() const { return *m_state.data; }
    SessionStore &sessions() { return m_state.sessions; }

    // Units the student has practised in the exam.
    QSet<int> practisedUnits(int examId, int studentId) const
    {
        return m_state.practisedUnits(examId, studentId);
    }

    static QString defaultDataFile();
    static QString defaultKeysFile();

private:
    bool setUp();

    PracticeState m_state;
    QString m_error;
    bool m_ready = false;
    std::optional<QSslConfiguration> m_tls; // when serving HTTPS and WSS
    QHttpServer m_http;
    Router m_router; // after m_http, which it adds its routes to
    DialogueHub m_dialogue;
};
