#pragma once

#include "practice_state.h"
#include "routes.h"

#include <QHttpServer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

// The reference practice server's HTTP API. Listens on 127.0.0.1 only; every answer is the
// envelope {"code", "msg", "data"} as compact UTF-8 JSON. State (sessions, practised units)
// lives in memory for the life of the object. Needs a QGuiApplication (captchas draw text).
// data() may be used only when isReady().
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

    // Returns the bound port, or 0 on failure (errorString() says why).
    quint16 listen();
    QUrl baseUrl() const { return m_state.baseUrl(); }
    bool usesTls() const { return m_state.usesTls(); }

    PracticeSteering &steering() { return m_state.steering; }
    const SampleData &data() const { return *m_state.data; }
    SessionStore &sessions() { return m_state.sessions; }
    // The dialogue endpoint shares this server's port.
    QHttpServer &httpServer() { return m_http; }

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
    QHttpServer m_http;
    Router m_router; // after m_http, which it adds its routes to
};
