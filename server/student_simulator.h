// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <optional>

// How the student simulator plays its part.
struct StudentSimOptions
{
    QUrl server; // the practice server's base address, where the configuration is read
    QString caFile; // an extra CA certificate for a server with TLS
    QString code; // the student's login code
    QString classId;
    QString name = QStringLiteral("李明");
    std::optional<int> unitId; // the unit to choose; none: the first one offered
    int selectDelayMs = 1000;
    bool neverSelect = false;
    QString frameLog; // every frame received, one a line; empty: none
    int quitAfterMs = 0; // 0: run until the channel ends
};

// Plays the student client on the dialogue channel: reads the channel's address from the
// practice server's configuration, joins as the student, confirms each pairing ({"type":
// "confirm","student":name} when the status turns 3), answers "select_start" with
// {"type":"select_done","message":"<unit id>"} after the delay, and mirrors the teacher's
// countdown: "start" runs it from 900 seconds, "pause" holds it, "reset" sets it back to 900,
// "stop" ends it; while it runs and the pair stands, {"type":"timer","timer":<seconds left>}
// goes out once a second. Says what it does in lines "student-sim: …" on standard output.
class StudentSimulator : public QObject
{
    Q_OBJECT

public:
    // Exit codes: 0 after --quit-after-ms, 1 when the server cannot be reached or the channel
    // ends, 3 when the server refused the student with an "error".
    static constexpr int exitNoServer = 1;
    static constexpr int exitRefused = 3;

    explicit StudentSimulator(StudentSimOptions options, QObject *parent = nullptr);

    // False (with the reason said) when the frame log or the CA file cannot be used.
    bool start();

Q_SIGNALS:
    void finished(int exitCode);

private:
    void fetchConfiguration();
    void open(const QUrl &channel);
    void receive(const QString &text);
    void onStatus(const QJsonObject &message);
    void onSelectStart(const QJsonObject &message);
    void onTimer(const QJsonObject &message);
    void tick();
    void send(const QString &frameText);
    void finish(int exitCode);
    static void say(const QString &line);

    StudentSimOptions m_options;
    QSslConfiguration m_tls = QSslConfiguration::defaultConfiguration();
    QNetworkAccessManager m_network;
    QWebSocket m_socket;
    QFile m_frameLog;
    QTimer m_selectTimer;
    QTimer m_ticker;
    QTimer m_quitTimer;
    int m_pairing = -1; // the last status the server reported
    int m_chosenUnit = 0;
    int m_remaining = 900;
    bool m_refused = false;
    bool m_finished = false;
};
