#pragma once

#include "channel/web_socket_service.h"
#include "core/clock.h"
#include "core/service_registry.h"
#include "home/log_model.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>

// The controller behind the home screen: connects the dialogue channel with the pairing code and
// class id of the stored record, keeps the pairing status text, sends the 10-second heartbeat,
// acts on every message from the student client and the server, and keeps the system log.
class HomeLogic : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("HomeLogic is a controller from the service registry")
    Q_PROPERTY(QString examCode READ examCode NOTIFY examCodeChanged)
    Q_PROPERTY(QString classId READ classId NOTIFY classIdChanged)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)
    Q_PROPERTY(qint64 selectedUnitId READ selectedUnitId WRITE setSelectedUnitId NOTIFY
                   selectedUnitIdChanged)
    Q_PROPERTY(qint64 unitId READ unitId WRITE setUnitId NOTIFY unitIdChanged)
    Q_PROPERTY(LogModel *logs READ logs CONSTANT)

public:
    static constexpr qint64 heartbeatMs = 10'000;
    static constexpr qint64 signOutPauseMs = 1000;

    explicit HomeLogic(QObject *parent = nullptr);

    QString examCode() const { return m_examCode; }
    QString classId() const { return m_classId; }
    QString connectionStatus() const { return m_connectionStatus; }
    qint64 selectedUnitId() const { return m_selectedUnitId; }
    void setSelectedUnitId(qint64 id);
    qint64 unitId() const { return m_unitId; }
    void setUnitId(qint64 id);
    LogModel *logs() { return &m_logs; }
    bool heartbeatRunning() const { return m_heartbeatTimer.isActive(); }

    // Takes the pairing code and class id from the stored record. Never fails.
    QCoro::Task<> loadUserData();
    // Connects the channel, listens to it and starts the heartbeat. Never fails: a failed
    // connection shows at the next heartbeat tick. A repeated call first ends the earlier
    // listening and heartbeat; the end of the channel's message stream ends both.
    QCoro::Task<> connectTeacher();
    // Ticks every 10 seconds: a heartbeat while connected, "连接失败" otherwise.
    void startHeartbeat();
    // Acts on one decoded channel message.
    void handleIncomingMessage(const QJsonObject &message);
    // Puts `text` first in the system log with the present local time.
    void addLog(const QString &text);

    // For the screen's "连接" button: connectTeacher without waiting.
    Q_INVOKABLE void startConnectTeacher();

    // The status text for a pairing code of a "status" message.
    static QString statusText(const QJsonValue &code);

Q_SIGNALS:
    void examCodeChanged();
    void classIdChanged();
    void connectionStatusChanged();
    void selectedUnitIdChanged();
    void unitIdChanged();

private:
    void setConnectionStatus(const QString &text);
    void receive(const QString &text);
    void heartbeat();
    void stopListening();

    QString m_examCode;
    QString m_classId = QStringLiteral("0");
    QString m_connectionStatus = QStringLiteral("未连接");
    WebSocketService &m_webSocketService;
    PeriodicTimer m_heartbeatTimer;
    QPointer<MessageSubscription> m_subscription;
    qint64 m_selectedUnitId = 0;
    qint64 m_unitId = 0;
    LogModel m_logs;
};
