#include "home_logic.h"

#include "api/exam_api.h"
#include "channel/channel_message.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/task.h"
#include "data/app_data.h"
#include "data/json_text.h"
#include "ex/ex_hint.h"
#include "home/exam_logic.h"
#include "home/student_data_source.h"

namespace {
const QString connectingText = QStringLiteral("正在连接...");
const QString connectionFailedText = QStringLiteral("连接失败");

// The server no longer accepts the sign-in: back to the login screen after a short pause. Goes
// on even when the home screen is gone by then; replacing every screen is safe either way.
QCoro::Task<> signOut()
{
    ExHint::toHint(QStringLiteral("登录已失效，需重新登录"));
    detach(LoginData::clear(), QStringLiteral("Clearing the login data"));
    co_await Clock::instance().delay(HomeLogic::signOutPauseMs);
    Navigator::instance().replaceAll(Route::page(RouteKind::loginPage));
}
} // namespace

const QStringList &HomeLogic::examInfoKeys()
{
    static const QStringList keys { QStringLiteral("id"),
                                    QStringLiteral("name"),
                                    QStringLiteral("class_id"),
                                    QStringLiteral("class_name"),
                                    QStringLiteral("level"),
                                    QStringLiteral("level_name"),
                                    QStringLiteral("cate"),
                                    QStringLiteral("cate_name"),
                                    QStringLiteral("question_count"),
                                    QStringLiteral("student_count") };
    return keys;
}

HomeLogic::HomeLogic(QObject *parent)
    : Controller(parent), m_webSocketService(WebSocketService::instance())
{
    connect(&m_heartbeatTimer, &PeriodicTimer::timeout, this, &HomeLogic::heartbeat);
}

void HomeLogic::setConnectionStatus(const QString &text)
{
    if (text == m_connectionStatus)
        return;
    m_connectionStatus = text;
    Q_EMIT connectionStatusChanged();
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
    if (const QString classId = QString::number(record.value().id); classId != m_classId) {
        m_classId = classId;
        Q_EMIT classIdChanged();
    }
    Console::print(QStringLiteral("user code:") + m_examCode + QStringLiteral(");"));
}

QCoro::Task<> HomeLogic::connectTeacher()
{
    addLog(QStringLiteral("开始连接服务器"));
    setConnectionStatus(connectingText);
    const QPointer<HomeLogic> self(this);
    co_await m_webSocketService.connect(m_examCode, m_classId);
    if (!self)
        co_return;
    // Listening starts only now: connect replaces a stream that an earlier dispose ended.
    stopListening();
    m_subscription = m_webSocketService.messages().subscribe(this);
    connect(m_subscription, &MessageSubscription::received, this, &HomeLogic::receive);
    connect(m_subscription, &MessageSubscription::ended, this, &HomeLogic::stopListening);
    startHeartbeat();
}

void HomeLogic::startConnectTeacher()
{
    detach(connectTeacher(), QStringLiteral("Connecting to the server"));
}

void HomeLogic::stopListening()
{
    // Also runs inside the subscription's own `ended`: let go of it, delete it later.
    if (m_subscription) {
        m_subscription->disconnect(this);
        m_subscription->deleteLater();
        m_subscription = nullptr;
    }
    m_heartbeatTimer.stop();
}

void HomeLogic::startHeartbeat()
{
    m_heartbeatTimer.start(heartbeatMs);
}

void HomeLogic::heartbeat()
{
    if (!m_webSocketService.isConnected()) {
        setConnectionStatus(connectionFailedText);
        return;
    }
    m_webSocketService.sendMessage(
        OrderedJsonObject()
            .add(QStringLiteral("type"), QStringLiteral("status"))
            .add(QStringLiteral("user_type"), QStringLiteral("teacher")));
    Console::print(QStringLiteral("Heartbeat sent to server"));
}

void HomeLogic::receive(const QString &text)
{
    const std::optional<QJsonValue> value = parseJsonValue(text.toUtf8());
    if (!value) {
        Console::print(QStringLiteral("Error decoding message: not JSON: ") + text);
        return;
    }
    Console::print(jsonText(*value));
    if (!value->isObject()) {
        Console::print(QStringLiteral("Error handling message: not a JSON object: ")
                       + jsonText(*value));
        return;
    }
    handleIncomingMessage(value->toObject());
}

void HomeLogic::handleIncomingMessage(const QJsonObject &message)
{
    const ChannelMessage read = ChannelMessage::read(message);
    switch (read.kind) {
    case ChannelMessage::Kind::confirm:
        ExHint::toHint(QStringLiteral("Student: ") + read.text
                       + QStringLiteral(" has confirmed the connection."));
        break;
    case ChannelMessage::Kind::timer:
        Console::print(QStringLiteral("Timer: ") + read.text
                       + QStringLiteral(" seconds remaining."));
        break;
    case ChannelMessage::Kind::status:
        Console::print(QStringLiteral("receive message: ") + jsonText(message));
        setConnectionStatus(read.status);
        break;
    case ChannelMessage::Kind::selectDone:
        setSelectedUnitId(read.unitId);
        Console::print(QStringLiteral("receive select: ") + read.text);
        break;
    case ChannelMessage::Kind::badUnit:
        Console::print(QStringLiteral("Error handling message: not a decimal unit id: ")
                       + read.text);
        break;
    case ChannelMessage::Kind::error:
        Console::print(QStringLiteral("receive error: ") + read.text);
        if (read.signsOut)
            detach(signOut(), QStringLiteral("Signing out"));
        break;
    case ChannelMessage::Kind::unknown:
        Console::print(QStringLiteral("Unknown message type: ") + read.text);
        break;
    }
}

void HomeLogic::addLog(const QString &text)
{
    m_logs.prepend(
        OperationLog { text, Clock::instance().now().toString(QStringLiteral("HH:mm:ss")) });
}

QJsonValue HomeLogic::examInfoValue(const QString &key) const
{
    for (const auto &[name, value] : m_examInfo)
        if (name == key)
            return value;
    return QJsonValue::Undefined;
}

QCoro::Task<> HomeLogic::pullExam()
{
    addLog(QStringLiteral("抽取试题"));
    const QPointer<HomeLogic> self(this);
    const Outcome<QJsonValue> reply = co_await settle(ExamApi::pullExam());
    if (!self)
        co_return;
    if (!reply) {
        // The endpoint has printed "Error in pullExam: " with the failure already.
        ExHint::toHint(QStringLiteral("系统发生错误，没有抽取到试题"));
        co_return;
    }
    const QJsonValue &exam = reply.value();
    if (exam.isUndefined() || exam.isNull() || (exam.isObject() && exam.toObject().isEmpty())) {
        ExHint::toHint(QStringLiteral("没有分配的试题"));
        co_return;
    }
    try {
        if (!exam.isObject())
            throw AppError(QStringLiteral("Invalid exam data format: ") + jsonText(exam));
        takeExam(exam.toObject());
    } catch (const std::exception &failure) {
        Console::print(QStringLiteral("Error in pullExam: ") + QString::fromUtf8(failure.what()));
        ExHint::toHint(QStringLiteral("系统发生错误，没有抽取到试题"));
    }
}

void HomeLogic::takeExam(const QJsonObject &exam)
{
    const QJsonValue idValue = exam.value(QStringLiteral("id"));
    const std::optional<qint64> id = exactInteger(idValue);
    if (!id)
        throw AppError(QStringLiteral("Invalid exam id: ") + jsonText(idValue));

    m_examInfo.clear();
    for (const QString &key : examInfoKeys()) {
        const QJsonValue value = exam.value(key);
        m_examInfo.append({ key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value });
    }
    Q_EMIT examInfoChanged();

    const QJsonValue students = exam.value(QStringLiteral("students"));
    if (!students.isArray())
        throw AppError(QStringLiteral("Invalid student list format: ") + jsonText(students));
    m_students = students.toArray();
    Q_EMIT studentsChanged();

    auto *source = new StudentDataSource(m_students, *id, this);
    if (m_dataSource)
        m_dataSource->deleteLater();
    m_dataSource = source;
    Q_EMIT dataSourceChanged();

    const QJsonValue name = examInfoValue(QStringLiteral("name"));
    if (!name.isString())
        throw AppError(QStringLiteral("Invalid exam name: ") + jsonText(name));
    showStudentsDialog(name.toString());
}

void HomeLogic::showStudentsDialog(const QString &title)
{
    const Route route = Route::modal(
        RouteKind::studentsDialog,
        { { QStringLiteral("title"), title },
          { QStringLiteral("dataSource"), QVariant::fromValue(m_dataSource.data()) } });
    detach(Navigator::instance().showDialog(route), QStringLiteral("The roster dialog"));
}
