// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "api/exam_replies.h"
#include "channel/pairing.h"
#include "channel/web_socket_service.h"
#include "core/clock.h"
#include "home/log_model.h"
#include "home/student_data_source.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

class ExamLogic;

// The controller behind the home screen: connects the dialogue channel with the pairing code and
// class id of the stored record, follows the pairing, sends the 10-second heartbeat, acts on every
// message from the student client and the server, keeps the system log, and pulls the class's
// exam and shows its student roster. The home screen's state creates it and hands it what it needs.
class HomeLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen creates its controllers")
    Q_PROPERTY(QString examCode READ examCode NOTIFY examCodeChanged)
    Q_PROPERTY(QString classId READ classId NOTIFY classIdChanged)
    Q_PROPERTY(Pairing::State pairingState READ pairingState NOTIFY pairingChanged)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY pairingChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY pairingChanged)
    Q_PROPERTY(qint64 selectedUnitId READ selectedUnitId WRITE setSelectedUnitId NOTIFY
                   selectedUnitIdChanged)
    Q_PROPERTY(qint64 unitId READ unitId WRITE setUnitId NOTIFY unitIdChanged)
    Q_PROPERTY(LogModel *logs READ logs CONSTANT)
    Q_PROPERTY(StudentDataSource *dataSource READ dataSource NOTIFY dataSourceChanged)

public:
    static constexpr qint64 heartbeatMs = 10'000;

    explicit HomeLogic(WebSocketService &channel, QObject *parent = nullptr);

    // The controller that runs the practices the roster starts.
    void setPracticeRunner(ExamLogic *exam);

    QString examCode() const { return m_examCode; }
    QString classId() const { return m_classId; }
    Pairing::State pairingState() const { return m_pairing; }
    QString connectionStatus() const { return Pairing::text(m_pairing); }
    bool canConnect() const { return Pairing::allowsConnecting(m_pairing); }
    bool mayStartPractice() const { return Pairing::allowsPractice(m_pairing); }
    qint64 selectedUnitId() const { return m_selectedUnitId; }
    void setSelectedUnitId(qint64 id);
    qint64 unitId() const { return m_unitId; }
    void setUnitId(qint64 id);
    LogModel *logs() { return &m_logs; }
    bool heartbeatRunning() const { return m_heartbeatTimer.isActive(); }
    bool isPulling() const { return m_pulling; }
    // The last pulled exam's summary: its keys (ExamRecord::summaryKeys) with the record's values.
    const QList<std::pair<QString, QJsonValue>> &examInfo() const { return m_examInfo; }
    QJsonValue examInfoValue(const QString &key) const;
    StudentDataSource *dataSource() const { return m_dataSource; }

    // Takes the pairing code and class id from the stored record. Never fails.
    QCoro::Task<> loadUserData();
    // Opens the channel and starts the heartbeat (a repeated call restarts it). Never fails: a
    // failed connection shows at the next heartbeat tick.
    Q_INVOKABLE void connectTeacher();
    // Ticks every 10 seconds: a heartbeat while connected, "连接失败" otherwise.
    void startHeartbeat();
    // Puts `text` first in the system log with the present local time.
    void addLog(const QString &text);
    // The screen is gone: no more heartbeat, and the channel's messages no longer reach this.
    void release();

    // Pulls the class's exam, keeps its summary and shows its roster. One pull at a time: a call
    // while one is under way does nothing. Never fails: a failure is printed and shown as a hint.
    QCoro::Task<> pullExam();
    // Shows the roster of the current data source as a modal dialog titled `title`.
    void showStudentsDialog(const QString &title);

Q_SIGNALS:
    void examCodeChanged();
    void classIdChanged();
    void pairingChanged();
    void selectedUnitIdChanged();
    void unitIdChanged();
    void examInfoChanged();
    void dataSourceChanged();
    // The student chose the unit `unitId` ("select_done"), whether or not a practice waits for it.
    void unitChosen(qint64 unitId);

private:
    void setPairing(Pairing::State state);
    void heartbeat();
    void listen();
    void takeExam(const ExamRecord &exam);
    QCoro::Task<> showRoster(QString title, QPointer<StudentDataSource> source);

    WebSocketService &m_channel;
    QPointer<ExamLogic> m_exam;
    QString m_examCode;
    QString m_classId = QStringLiteral("0");
    Pairing::State m_pairing = Pairing::notConnected;
    PeriodicTimer m_heartbeatTimer;
    qint64 m_selectedUnitId = 0;
    qint64 m_unitId = 0;
    LogModel m_logs;
    bool m_pulling = false;
    QList<std::pair<QString, QJsonValue>> m_examInfo;
    QPointer<StudentDataSource> m_dataSource;
    QList<QPointer<StudentDataSource>>
        m_openRosters; // shown now; each kept until its roster closes
};
