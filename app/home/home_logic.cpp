// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "home_logic.h"

#include "api/exam_api.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/login_expiry.h"
#include "core/navigator.h"
#include "core/task.h"
#include "data/app_data.h"
#include "ex/ex_hint.h"
#include "home/exam_logic.h"

namespace {
// Follows the pairing with the student client over the dialogue channel and pulls the exam whose
// roster the teacher sees. The stored record supplies the pairing code and class id, so
// loadUserData() has to finish before connectTeacher() opens the channel with them. From then on
// channel messages and heartbeat ticks both feed the one pairing state. A pulled exam replaces the
// summary and the data source, and its roster opens at once; a replaced data source lives on while
// a dialog still shows it.
const QString pullFailedHint = QStringLiteral("系统发生错误，没有抽取到试题");
} // namespace

HomeLogic::HomeLogic(WebSocketService &channel, QObject *parent)
    : QObject(parent), m_channel(channel)
{
    // Connected once here, so startHeartbeat() can restart the timer without adding a second
    // heartbeat per tick.
    connect(&m_heartbeatTimer, &PeriodicTimer::timeout, this, &HomeLogic::heartbeat);
    listen();
}

void HomeLogic::setPracticeRunner(ExamLogic *exam)
{
    m_exam = exam;
}

void HomeLogic::listen()
{
    // Every connection in this method has this object as its context, which lets release() drop
    // them all with a single disconnect.
    connect(&m_channel, &WebSocketService::statusReceived, this,
            [this](const StatusMessage &message) {
                Console::print(QStringLiteral("receive message: ") + message.frame);
                setPairing(message.state);
            });
    connect(&m_channel, &WebSocketService::confirmReceived, this,
            [](const ConfirmMessage &message) {
                ExHint::toHint(QStringLiteral("Student: ") + message.student
                               + QStringLiteral(" has confirmed the connection."));
            });
    connect(&m_channel, &WebSocketService::timerReceived, this, [](const TimerMessage &message) {
        Console::print(QStringLiteral("Timer: ") + message.seconds
                       + QStringLiteral(" seconds remaining."));
    });
    connect(&m_channel, &WebSocketService::selectDoneReceived, this,
            [this](const SelectDoneMessage &message) {
                // Text that is no decimal id stops here: the selected unit stays as it was and
                // unitChosen is not emitted.
                if (!message.unitId) {
                    Console::print(QStringLiteral("Error handling message: not a decimal unit id: ")
                                   + message.unit);
                    return;
                }
                setSelectedUnitId(*message.unitId);
                Console::print(QStringLiteral("receive select: ") + message.unit);
                // Emitted for a repeated choice as well. If the student picks unit 7 twice,
                // selectedUnitIdChanged fires once at most, but unitChosen fires both times.
                Q_EMIT unitChosen(*message.unitId);
            });
    connect(&m_channel, &WebSocketService::errorReceived, this, [](const ErrorMessage &message) {
        Console::print(QStringLiteral("receive error: ") + message.message);
        if (message.concernsSignIn)
            detach(LoginExpiry::report(LoginExpiry::LoginScreen::replacesAll),
                   QStringLiteral("Signing out"));
    });
    connect(&m_channel, &WebSocketService::otherReceived, this, [](const OtherMessage &message) {
        Console::print(QStringLiteral("Unknown message type: ") + message.type);
    });
}

void HomeLogic::release()
{
    m_heartbeatTimer.stop();
    m_channel.disconnect(this);
}

void HomeLogic::setPairing(Pairing::State state)
{
    if (state == m_pairing)
        return;
    m_pairing = state;
    Q_EMIT pairingChanged();
}

void HomeLogic::setSelectedUnitId(qint64 id)
{
    if (id == m_selectedUnitId)
        return;
    m_selectedUnitId = id;
    Q_EMIT selectedUnitIdChanged();
}

void HomeLogic::setUnitId(qint64 id)
{
    if (id == m_unitId)
        return;
    m_unitId = id;
    Q_EMIT unitIdChanged();
}

QCoro::Task<> HomeLogic::loadUserData()
{
    const QPointer<HomeLogic> self(this);
    const Outcome<LoginData> record = co_await settle(LoginData::read());
    if (!self)
        co_return;
    // On failure the code and class id keep their former values; before any successful load those
    // are an empty code and "0".
    if (!record) {
        Console::print(QStringLiteral("Failed to load user data: ") + record.errorText());
        co_return;
    }
    // The record has no text form of its fields, so its token never reaches the console.
    Console::print(QStringLiteral("user loginData:LoginData"));
    if (record.value().examCode != m_examCode) {
        m_examCode = record.value().examCode;
        Q_EMIT examCodeChanged();
    }
    // The numeric id is compared in its text form, so a record with id 0 matches the initial "0"
    // and emits nothing.
    if (const QString classId = QString::number(record.value().id); classId != m_classId) {
        m_classId = classId;
        Q_EMIT classIdChanged();
    }
    Console::print(QStringLiteral("user code:") + m_examCode + QStringLiteral(");"));
}

void HomeLogic::connectTeacher()
{
    addLog(QStringLiteral("开始连接服务器"));
    // Set before the channel opens, so that a state reported during the opening is not overwritten
    // by this one.
    setPairing(Pairing::connecting);
    m_channel.openChannel(m_examCode, m_classId);
    startHeartbeat();
}

void HomeLogic::startHeartbeat()
{
    m_heartbeatTimer.start(heartbeatMs);
}

void HomeLogic::heartbeat()
{
    // The timer keeps running while the channel is down, so heartbeats resume by themselves once
    // it is connected. A heartbeat sent does not change the pairing state; that waits for a status
    // message.
    if (!m_channel.isConnected()) {
        setPairing(Pairing::connectionFailed);
        return;
    }
    m_channel.sendMessage(ChannelProtocol::heartbeat());
    Console::print(QStringLiteral("Heartbeat sent to server"));
}

void HomeLogic::addLog(const QString &text)
{
    m_logs.add(text);
}

QJsonValue HomeLogic::examInfoValue(const QString &key) const
{
    for (const auto &[name, value] : m_examInfo)
        if (name == key)
            return value;
    // Undefined tells a missing key apart from a key whose stored value is null.
    return QJsonValue::Undefined;
}

QCoro::Task<> HomeLogic::pullExam()
{
    if (m_pulling)
        co_return;
    // Set before the first suspension, so a second call made while the request is under way
    // returns at the check above.
    m_pulling = true;
    addLog(QStringLiteral("抽取试题"));
    const QPointer<HomeLogic> self(this);
    const Outcome<QJsonValue> reply = co_await settle(ExamApi::pullExam());
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so each of the returns below leaves the next pull
    // possible.
    m_pulling = false;
    // A refused request and a reply that cannot be parsed end up in the same variable and share
    // one report below.
    std::exception_ptr failure = reply.error();
    std::optional<ExamRecord> exam;
    if (reply) {
        try {
            exam = ExamRecord::fromJson(reply.value());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        // After the endpoint's own line, when the request failed.
        Console::print(QStringLiteral("Error in pullExam: ") + describeError(failure));
        ExHint::toHint(pullFailedHint);
        co_return;
    }
    // Nothing failed, yet the reply held no exam: the teacher gets a different hint, and the
    // current summary and roster stay.
    if (!exam) {
        ExHint::toHint(QStringLiteral("没有分配的试题"));
        co_return;
    }
    takeExam(*exam);
}

void HomeLogic::takeExam(const ExamRecord &exam)
{
    m_examInfo = exam.summary;
    Q_EMIT examInfoChanged();

    StudentDataSource *replaced = m_dataSource;
    // The new source is in place and announced before the old one goes: deleteLater waits for the
    // event loop, so views can rebind on dataSourceChanged first.
    m_dataSource = new StudentDataSource(exam.students, exam.id, this, m_exam, this);
    // A roster still open keeps its rows until it closes.
    if (replaced && !m_openRosters.contains(replaced))
        replaced->deleteLater();
    Q_EMIT dataSourceChanged();

    showStudentsDialog(exam.name);
}

void HomeLogic::showStudentsDialog(const QString &title)
{
    detach(showRoster(title, m_dataSource), QStringLiteral("The roster dialog"));
}

// Both parameters are taken by value because the coroutine outlives the call that started it; a
// reference to the caller's title could dangle while the dialog is open.
QCoro::Task<> HomeLogic::showRoster(QString title, QPointer<StudentDataSource> source)
{
    const QPointer<HomeLogic> self(this);
    // One entry per open dialog, duplicates included. With the same source in two rosters, closing
    // the first removes one entry and the other still protects the source.
    m_openRosters.append(source);
    const Route route
        = Route::modal(RouteKind::studentsDialog,
                       { { QStringLiteral("title"), title },
                         { QStringLiteral("dataSource"), QVariant::fromValue(source.data()) } });
    co_await Navigator::instance().showDialog(route);
    if (!self)
        co_return;
    m_openRosters.removeOne(source);
    // The last roster to close deletes the source, unless it is still the current one, which a
    // later showStudentsDialog() may show again.
    if (source && source != m_dataSource && !m_openRosters.contains(source))
        source->deleteLater();
}
