#pragma once

#include "channel/web_socket_service.h"
#include "core/clock.h"
#include "core/service_registry.h"
#include "home/log_model.h"
#include "home/student_data_source.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

// The controller behind the home screen: connects the dialogue channel with the pairing code and
// class id of the stored record, keeps the pairing status text, sends the 10-second heartbeat,
// acts on every message from the student client and the server, keeps the system log, and pulls
// the class's exam and shows its student roster.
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
    Q_PROPERTY(QJsonArray students READ students NOTIFY studentsChanged)
    Q_PROPERTY(StudentDataSource *dataSource READ dataSource NOTIFY dataSourceChanged)

public:
    static constexpr qint64 heartbeatMs = 10'000;
    static constexpr qint64 signOutPauseMs = 1000;

    // The keys of the pulled exam's summary, in order.
    static const QStringList &examInfoKeys();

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
    // The last pulled exam's summary: the keys of examInfoKeys with the record's values (null
    // for a key it lacked).
    const QList<std::pair<QString, QJsonValue>> &examInfo() const { return m_examInfo; }
    QJsonValue examInfoValue(const QString &key) const;
    const QJsonArray &students() const { return m_students; }
    StudentDataSource *dataSource() const { return m_dataSource; }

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

    // Pulls the class's exam, keeps its summary and students and shows the roster. Never fails:
    // a failure is printed and shown as a hint.
    QCoro::Task<> pullExam();
    // Shows the roster of the current data source as a modal dialog titled `title`.
    void showStudentsDialog(const QString &title);

    // For the screen's "连接" button: connectTeacher without waiting.
    Q_INVOKABLE void startConnectTeacher();

Q_SIGNALS:
    void examCodeChanged();
    void classIdChanged();
    void connectionStatusChanged();
    void selectedUnitIdChanged();
    void unitIdChanged();
    void examInfoChanged();
    void studentsChanged();
    void dataSourceChanged();

private:
    void setConnectionStatus(const QString &text);
    void receive(const QString &text);
    void heartbeat();
    void stopListening();
    // Step by step, keeps what the exam record holds and shows the roster; fails at the first
    // missing or ill-typed key, keeping what was set before it.
    void takeExam(const QJsonObject &exam);

    QString m_examCode;
    QString m_classId = QStringLiteral("0");
    QString m_connectionStatus = QStringLiteral("未连接");
    WebSocketService &m_webSocketService;
    PeriodicTimer m_heartbeatTimer;
    QPointer<MessageSubscription> m_subscription;
    qint64 m_selectedUnitId = 0;
    qint64 m_unitId = 0;
    LogModel m_logs;
    QList<std::pair<QString, QJsonValue>> m_examInfo;
    QJsonArray m_students;
    QPointer<StudentDataSource> m_dataSource;
};
