#include "practice_server.h"

#include "captcha.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int codeOk = 0;
constexpr int codeRefused = 7;
constexpr int codeLoginExpired = 10;

using Method = QHttpServerRequest::Method;

QByteArray envelopeBytes(int code, const QString &msg, const QJsonValue &data)
{
    const QJsonObject envelope { { u"code"_s, code }, { u"msg"_s, msg }, { u"data"_s, data } };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

QString methodName(Method method)
{
    const char *key = QMetaEnum::fromType<Method>().valueToKey(int(method));
    return key ? QString::fromLatin1(key).toUpper() : u"UNKNOWN"_s;
}

// A request body that must be a JSON object; nothing when it is not.
std::optional<QJsonObject> jsonBody(const QHttpServerRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<int> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

// A numeric query parameter such as student_id. On failure `error` holds the refusal text.
std::optional<int> queryId(const QUrlQuery &query, const QString &key, QString *error)
{
    if (!query.hasQueryItem(key)) {
        *error = u"缺少参数："_s + key;
        return std::nullopt;
    }
    const QString text = query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
    if (text.isEmpty()) {
        *error = u"参数不能为空："_s + key;
        return std::nullopt;
    }
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber) {
        *error = u"参数格式错误："_s + key + u" 必须是整数"_s;
        return std::nullopt;
    }
    return value;
}

QJsonArray toJsonArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

QString existingFile(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return candidates.last();
}

} // namespace

PracticeServer::PracticeServer(Options options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_steering(m_options.steering),
      m_sessions(m_options.tokenTtl, m_options.captchaTtl)
{
    m_ready = setUp();
    addRoutes();
}

PracticeServer::~PracticeServer() = default;

QString PracticeServer::defaultDataFile()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return existingFile({ dir + u"/sample.json"_s, dir + u"/data/sample.json"_s,
                          QStringLiteral(CORVASSE_SERVER_SOURCE_DIR "/data/sample.json") });
}

QString PracticeServer::defaultKeysFile()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return existingFile({ dir + u"/dev-keys.json"_s,
                          QStringLiteral(CORVASSE_SERVER_SOURCE_DIR "/../config/dev-keys.json") });
}

bool PracticeServer::setUp()
{
    const QString dataFile = m_options.dataFile.isEmpty() ? defaultDataFile() : m_options.dataFile;
    m_data = SampleData::loadFile(dataFile, &m_error);
    if (!m_data)
        return false;

    if (m_options.keys.k1.size() != cipher::keyHalfSize
        || m_options.keys.k2.size() != cipher::keyHalfSize) {
        m_error = u"both key halves must be 32 bytes"_s;
        return false;
    }

    if (!usesTls())
        return true;
    if (!QSslSocket::supportsSsl()) {
        m_error = u"TLS is not available in this Qt build"_s;
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(m_options.tlsCertFile);
    if (chain.isEmpty()) {
        m_error = u"no PEM certificate in "_s + m_options.tlsCertFile;
        return false;
    }
    QFile keyFile(m_options.tlsKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        m_error = u"cannot read the TLS key "_s + m_options.tlsKeyFile;
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        m_error = u"no unencrypted RSA or EC private key (PEM) in "_s + m_options.tlsKeyFile;
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_http.sslSetup(configuration);
    return true;
}

quint16 PracticeServer::listen()
{
    if (!m_ready)
        return 0;
    m_port = m_http.listen(QHostAddress::LocalHost, m_options.port);
    if (m_port == 0)
        m_error = u"cannot listen on 127.0.0.1:"_s + QString::number(m_options.port);
    return m_port;
}

QUrl PracticeServer::baseUrl() const
{
    QUrl url;
    url.setScheme(usesTls() ? u"https"_s : u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_port);
    return url;
}

QSet<int> PracticeServer::practisedUnits(int examId, int studentId) const
{
    return m_practised.value({ examId, studentId });
}

// ---------------------------------------------------------------------------------------------
// Routing, faults and answers

PracticeServer::Envelope PracticeServer::ok(const QJsonValue &data)
{
    return { codeOk, u"成功"_s, data };
}

PracticeServer::Envelope PracticeServer::refused(const QString &msg)
{
    return { codeRefused, msg, QJsonValue::Null };
}

PracticeServer::Envelope PracticeServer::loginExpired()
{
    return { codeLoginExpired, u"登录已失效，请重新登录"_s, QJsonValue::Null };
}

void PracticeServer::addRoutes()
{
    auto bind = [this](Envelope (PracticeServer::*member)(const QHttpServerRequest &)) {
        return
            [this, member](const QHttpServerRequest &request) { return (this->*member)(request); };
    };
    addRoute(u"/base/captcha"_s, Method::Post, bind(&PracticeServer::captcha));
    addRoute(u"/base/teacher/login"_s, Method::Post, bind(&PracticeServer::login));
    addRoute(u"/jwt/valid_user"_s, Method::Get, bind(&PracticeServer::validUser));
    addRoute(u"/teacher/exam/pull"_s, Method::Get, bind(&PracticeServer::pullExam));
    addRoute(u"/teacher/exam/units"_s, Method::Get, bind(&PracticeServer::examUnits));
    addRoute(u"/teacher/exam/questions"_s, Method::Get, bind(&PracticeServer::examQuestions));
    addRoute(u"/teacher/unit/complete"_s, Method::Post, bind(&PracticeServer::completeUnit));
    addRoute(u"/admin/config/config/encr"_s, Method::Get, bind(&PracticeServer::configEncr));
    addRoute(u"/admin/config/config/proto"_s, Method::Get, bind(&PracticeServer::configProto));
    addRoute(u"/admin/config/version"_s, Method::Get, bind(&PracticeServer::version));

    if (m_options.testControl) {
        addRoute(u"/__control/faults"_s, Method::Post, bind(&PracticeServer::controlFaults), false);
        addRoute(u"/__control/captcha"_s, Method::Post, bind(&PracticeServer::controlCaptcha),
                 false);
        addRoute(u"/__control/version"_s, Method::Post, bind(&PracticeServer::controlVersion),
                 false);
        addRoute(u"/__control/reset"_s, Method::Post, bind(&PracticeServer::controlReset), false);
    }

    m_http.setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            const bool knownPath = m_paths.contains(request.url().path());
            const int status = knownPath ? 405 : 404;
            const QString msg = knownPath ? u"请求方法不支持"_s : u"接口不存在"_s;
            log(request, u"HTTP "_s + QString::number(status));
            send(std::move(responder), { status, envelopeBytes(status, msg, QJsonValue::Null), {} },
                 m_steering.delayMs);
        });
}

void PracticeServer::addRoute(const QString &path, QHttpServerRequest::Method method,
                              Handler handler, bool steerable)
{
    m_paths.insert(path);
    m_http.route(path, method,
                 [this, handler = std::move(handler), steerable](const QHttpServerRequest &request,
                                                                 QHttpServerResponder &&responder) {
                     serve(request, std::move(responder), handler, steerable);
                 });
}

void PracticeServer::serve(const QHttpServerRequest &request, QHttpServerResponder &&responder,
                           const Handler &handler, bool steerable)
{
    const QString path = request.url().path();
    Answer answer;
    if (steerable && m_steering.failPaths.contains(path)) {
        answer = { 500, envelopeBytes(500, u"服务器内部错误"_s, QJsonValue::Null),
                   u"HTTP 500 (injected)"_s };
    } else if (steerable && m_steering.malformedPaths.contains(path)) {
        answer = { 200, m_steering.malformedBody, u"malformed body (injected)"_s };
    } else {
        const Envelope envelope = handler(request);
        answer = { 200, envelopeBytes(envelope.code, envelope.msg, envelope.data),
                   u"code "_s + QString::number(envelope.code) };
    }
    log(request, answer.logText);
    send(std::move(responder), answer, steerable ? m_steering.delayMs : 0);
}

void PracticeServer::send(QHttpServerResponder &&responder, const Answer &answer, int delayMs)
{
    const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.httpStatus);
    auto write = [answer, status](QHttpServerResponder &target) {
        target.write(answer.body, { { "Content-Type", "application/json; charset=utf-8" } },
                     status);
    };
    if (delayMs <= 0) {
        write(responder);
        return;
    }
    // Held until the delay ends; a client that hung up in between gets nothing.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    const QPointer<QTcpSocket> socket = held->socket();
    QTimer::singleShot(delayMs, this, [held, socket, write] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(*held);
    });
}

void PracticeServer::log(const QHttpServerRequest &request, const QString &outcome) const
{
    if (!m_options.logRequests)
        return;
    // The path only: query values are ids, and tokens and passwords never reach this line.
    const QString line = u"practice-server: "_s + methodName(request.method()) + u' '
        + request.url().path() + u" -> "_s + outcome + u'\n';
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

std::optional<PracticeServer::Signin> PracticeServer::signin(const QHttpServerRequest &request)
{
    if (m_steering.expireTokens)
        return std::nullopt;
    const QString token = QString::fromUtf8(request.value("X-Token")).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    SessionStore::Session *session = m_sessions.session(token);
    if (!session)
        return std::nullopt;
    const SampleClass *schoolClass = m_data->classById(session->classId);
    if (!schoolClass)
        return std::nullopt;
    return Signin { session, schoolClass };
}

// ---------------------------------------------------------------------------------------------
// Sign-in

PracticeServer::Envelope PracticeServer::captcha(const QHttpServerRequest &)
{
    const QString text
        = m_steering.captchaAnswer.isEmpty() ? captcha::randomText() : m_steering.captchaAnswer;
    const QByteArray png = captcha::drawPng(text);
    if (png.isEmpty())
        return refused(u"验证码生成失败"_s);
    const QString id = m_sessions.addCaptcha(text);
    return ok(QJsonObject {
        { u"captchaId"_s, id },
        { u"picPath"_s,
          QString(u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64())) },
        { u"captchaLength"_s, int(text.size()) },
    });
}

PracticeServer::Envelope PracticeServer::login(const QHttpServerRequest &request)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body)
        return refused(u"请求体必须是JSON对象"_s);

    // Any attempt that names a captcha uses it up, whatever else is wrong with the attempt.
    const QJsonValue captchaId = body->value(u"captchaId"_s);
    std::optional<QString> storedCaptchaId;
    if (captchaId.isString())
        storedCaptchaId = captchaId.toString();
    const QJsonValue reply = body->value(u"captcha"_s);
    const SessionStore::CaptchaCheck check = storedCaptchaId
        ? m_sessions.takeCaptcha(*storedCaptchaId, reply.toString())
        : SessionStore::CaptchaCheck::Unknown;

    for (const QString &field : { u"password"_s, u"captcha"_s, u"captchaId"_s }) {
        const QJsonValue value = body->value(field);
        if (value.isUndefined() || value.isNull())
            return refused(u"缺少参数："_s + field);
        if (!value.isString())
            return refused(u"参数类型错误："_s + field + u" 必须是文本"_s);
    }

    switch (check) {
    case SessionStore::CaptchaCheck::Unknown:
        return refused(u"验证码已失效，请刷新验证码"_s);
    case SessionStore::CaptchaCheck::Wrong:
        return refused(u"验证码错误"_s);
    case SessionStore::CaptchaCheck::Accepted:
        break;
    }

    const SampleClass *schoolClass = m_data->classByPassword(body->value(u"password"_s).toString());
    if (!schoolClass)
        return refused(u"班级密码错误"_s);

    const QString token = m_sessions.openSession(schoolClass->id);
    return ok(QJsonObject { { u"token"_s, token }, { u"user"_s, userJson(*schoolClass) } });
}

PracticeServer::Envelope PracticeServer::validUser(const QHttpServerRequest &request)
{
    const auto who = signin(request);
    if (!who)
        return loginExpired();
    return ok(userJson(*who->schoolClass));
}

QJsonObject PracticeServer::userJson(const SampleClass &schoolClass) const
{
    return {
        { u"userName"_s, schoolClass.teacher },
        { u"examCode"_s, schoolClass.examCode },
        // The class id travels as decimal text in the member named email.
        { u"email"_s, QString::number(schoolClass.id) },
        { u"class_id"_s, schoolClass.id },
        { u"class_name"_s, schoolClass.name },
    };
}

// ---------------------------------------------------------------------------------------------
// Exams and practice

QJsonObject PracticeServer::examJson(const SampleClass &schoolClass) const
{
    const SampleExam &exam = schoolClass.exam;
    const int unitCount = int(exam.unitIds.size());
    QJsonArray students;
    for (const SampleStudent &student : exam.students) {
        const int practised = int(practisedUnits(exam.id, student.id).size());
        students.append(QJsonObject {
            { u"student_id"_s, student.id },
            { u"student_name"_s, student.name },
            { u"job_code"_s, student.jobCode },
            { u"job_name"_s, student.jobName },
            { u"practiced_count"_s, practised },
            { u"not_practiced_count"_s, unitCount - practised },
        });
    }
    return {
        { u"id"_s, exam.id },
        { u"name"_s, exam.name },
        { u"class_id"_s, schoolClass.id },
        { u"class_name"_s, schoolClass.name },
        { u"level"_s, exam.level },
        { u"level_name"_s, exam.levelName },
        { u"cate"_s, exam.cate },
        { u"cate_name"_s, exam.cateName },
        { u"question_count"_s, m_data->questionCount(exam) },
        { u"student_count"_s, int(exam.students.size()) },
        { u"unit_count"_s, unitCount },
        { u"students"_s, students },
    };
}

PracticeServer::Envelope PracticeServer::pullExam(const QHttpServerRequest &request)
{
    const auto who = signin(request);
    if (!who)
        return loginExpired();
    return ok(examJson(*who->schoolClass));
}

PracticeServer::Envelope PracticeServer::examUnits(const QHttpServerRequest &request)
{
    const auto who = signin(request);
    if (!who)
        return loginExpired();

    const QUrlQuery query = request.query();
    QString error;
    const auto studentId = queryId(query, u"student_id"_s, &error);
    if (!studentId)
        return refused(error);
    const auto examId = queryId(query, u"exam_id"_s, &error);
    if (!examId)
        return refused(error);

    const SampleExam &exam = who->schoolClass->exam;
    if (*examId != exam.id)
        return refused(u"考试不存在"_s);
    if (!exam.student(*studentId))
        return refused(u"考生不存在"_s);
    if (m_steering.examCodeExpired)
        return refused(u"登录码已过期，请考生重新登录"_s);

    const QSet<int> practised = practisedUnits(exam.id, *studentId);
    QJsonArray units;
    for (int unitId : exam.unitIds) {
        const SampleUnit *unit = m_data->unit(unitId);
        units.append(QJsonObject { { u"id"_s, unit->id },
                                   { u"name"_s, unit->name },
                                   { u"question_count"_s, int(unit->questions.size()) },
                                   { u"practiced"_s, practised.contains(unit->id) } });
    }
    return ok(QJsonObject { { u"lists"_s, units } });
}

PracticeServer::Envelope PracticeServer::examQuestions(const QHttpServerRequest &request)
{
    const auto who = signin(request);
    if (!who)
        return loginExpired();

    const QUrlQuery query = request.query();
    QString error;
    const auto studentId = queryId(query, u"student_id"_s, &error);
    if (!studentId)
        return refused(error);
    const auto examId = queryId(query, u"exam_id"_s, &error);
    if (!examId)
        return refused(error);
    const auto unitId = queryId(query, u"unit_id"_s, &error);
    if (!unitId)
        return refused(error);

    const SampleExam &exam = who->schoolClass->exam;
    if (*examId != exam.id)
        return refused(u"考试不存在"_s);
    const SampleStudent *student = exam.student(*studentId);
    if (!student)
        return refused(u"考生不存在"_s);
    if (!exam.hasUnit(*unitId))
        return refused(u"练习单元不存在"_s);
    if (m_steering.examCodeExpired)
        return refused(u"登录码已过期，请考生重新登录"_s);

    const QByteArray key = m_options.keys.aesKey();
    QJsonArray questions;
    for (const SampleQuestion &question : m_data->unit(*unitId)->questions) {
        const auto titleEncr = cipher::encryptText(key, question.title);
        const auto answerEncr = cipher::encryptText(key, question.answer);
        if (!titleEncr || !answerEncr)
            return refused(u"试题加密失败"_s);
        questions.append(QJsonObject {
            { u"topic_title"_s, question.title },
            { u"topic_answer"_s, question.answer },
            { u"topic_title_encr"_s, *titleEncr },
            { u"topic_answer_encr"_s, *answerEncr },
        });
    }

    who->session->practice = SessionStore::Practice { exam.id, student->id, *unitId };

    const QJsonObject studentJson {
        { u"student_id"_s, student->id },
        { u"name"_s, student->name },
        { u"job_code"_s, student->jobCode },
        { u"job_name"_s, student->jobName },
        { u"major_names"_s, toJsonArray(student->majorNames) },
        { u"job_desc"_s, student->jobDesc },
    };
    return ok(QJsonObject { { u"student"_s, studentJson }, { u"questions"_s, questions } });
}

PracticeServer::Envelope PracticeServer::completeUnit(const QHttpServerRequest &request)
{
    const auto who = signin(request);
    if (!who)
        return loginExpired();

    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body)
        return refused(u"请求体必须是JSON对象"_s);
    const QJsonValue value = body->value(u"unit_id"_s);
    if (value.isUndefined() || value.isNull())
        return refused(u"缺少参数：unit_id"_s);
    const std::optional<int> unitId = integerOf(value);
    if (!unitId)
        return refused(u"参数格式错误：unit_id 必须是整数"_s);

    const std::optional<SessionStore::Practice> &practice = who->session->practice;
    if (!practice)
        return refused(u"当前没有进行中的练习"_s);
    if (practice->unitId != *unitId)
        return refused(u"该单元不在当前练习中"_s);

    QSet<int> &done = m_practised[{ practice->examId, practice->studentId }];
    done.insert(*unitId);
    const int unitCount = int(who->schoolClass->exam.unitIds.size());
    return ok(QJsonObject { { u"unit_id"_s, *unitId },
                            { u"student_id"_s, practice->studentId },
                            { u"practiced_count"_s, int(done.size()) },
                            { u"not_practiced_count"_s, unitCount - int(done.size()) } });
}

// ---------------------------------------------------------------------------------------------
// Configuration and version

PracticeServer::Envelope PracticeServer::configEncr(const QHttpServerRequest &)
{
    return ok(
        QJsonObject { { u"server_key"_s, QString::fromLatin1(m_options.keys.k2.toBase64()) } });
}

PracticeServer::Envelope PracticeServer::configProto(const QHttpServerRequest &)
{
    const quint16 wsPort = m_options.wsPort != 0 ? m_options.wsPort : m_port;
    const QString ossUrl = m_options.ossUrl.isEmpty() ? baseUrl().toString() : m_options.ossUrl;
    return ok(QJsonObject {
        { u"oss_url"_s, ossUrl },
        { u"ws_url"_s, usesTls() ? u"wss://127.0.0.1"_s : u"ws://127.0.0.1"_s },
        { u"ws_port"_s, QString::number(wsPort) }, // a text, not a number
    });
}

PracticeServer::Envelope PracticeServer::version(const QHttpServerRequest &request)
{
    const QUrlQuery query = request.query();
    if (!query.hasQueryItem(u"app"_s))
        return refused(u"缺少参数：app"_s);
    if (query.queryItemValue(u"app"_s, QUrl::FullyDecoded) != u"teacher"_s)
        return refused(u"不支持的应用类型"_s);
    return ok(QJsonObject { { u"app_version"_s, m_steering.appVersion },
                            { u"app_url_mac"_s, m_steering.downloadUrl } });
}

// ---------------------------------------------------------------------------------------------
// Test control

QJsonObject PracticeServer::steeringJson() const
{
    return {
        { u"delay_ms"_s, m_steering.delayMs },
        { u"fail_paths"_s, toJsonArray(m_steering.failPaths) },
        { u"malformed_paths"_s, toJsonArray(m_steering.malformedPaths) },
        { u"malformed_body"_s, QString::fromUtf8(m_steering.malformedBody) },
        { u"expire_tokens"_s, m_steering.expireTokens },
        { u"exam_code_expired"_s, m_steering.examCodeExpired },
        { u"captcha_answer"_s, m_steering.captchaAnswer },
        { u"app_version"_s, m_steering.appVersion },
        { u"app_url_mac"_s, m_steering.downloadUrl },
    };
}

PracticeServer::Envelope PracticeServer::controlFaults(const QHttpServerRequest &request)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body)
        return refused(u"请求体必须是JSON对象"_s);

    PracticeSteering next = m_steering;
    for (auto it = body->constBegin(); it != body->constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        auto paths = [&value](QStringList *target) {
            if (!value.isArray())
                return false;
            QStringList list;
            for (const QJsonValue &item : value.toArray()) {
                if (!item.isString())
                    return false;
                list.append(item.toString());
            }
            *target = list;
            return true;
        };
        bool valid = false;
        if (key == u"delay_ms"_s) {
            const auto delay = integerOf(value);
            valid = delay && *delay >= 0;
            if (valid)
                next.delayMs = *delay;
        } else if (key == u"fail_paths"_s) {
            valid = paths(&next.failPaths);
        } else if (key == u"malformed_paths"_s) {
            valid = paths(&next.malformedPaths);
        } else if (key == u"malformed_body"_s) {
            valid = value.isString();
            next.malformedBody = value.toString().toUtf8();
        } else if (key == u"expire_tokens"_s) {
            valid = value.isBool();
            next.expireTokens = value.toBool();
        } else if (key == u"exam_code_expired"_s) {
            valid = value.isBool();
            next.examCodeExpired = value.toBool();
        } else {
            return refused(u"未知的设置项："_s + key);
        }
        if (!valid)
            return refused(u"设置项类型错误："_s + key);
    }
    m_steering = next;
    return ok(steeringJson());
}

PracticeServer::Envelope PracticeServer::controlCaptcha(const QHttpServerRequest &request)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body)
        return refused(u"请求体必须是JSON对象"_s);
    const QJsonValue answer = body->value(u"answer"_s);
    if (!answer.isString() && !answer.isNull())
        return refused(u"设置项类型错误：answer"_s);
    m_steering.captchaAnswer = answer.toString(); // null or empty: random answers again
    return ok(steeringJson());
}

PracticeServer::Envelope PracticeServer::controlVersion(const QHttpServerRequest &request)
{
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body)
        return refused(u"请求体必须是JSON对象"_s);
    const QJsonValue version = body->value(u"app_version"_s);
    const QJsonValue url = body->value(u"app_url_mac"_s);
    if (!(version.isUndefined() || version.isString()))
        return refused(u"设置项类型错误：app_version"_s);
    if (!(url.isUndefined() || url.isString()))
        return refused(u"设置项类型错误：app_url_mac"_s);
    if (version.isString())
        m_steering.appVersion = version.toString();
    if (url.isString())
        m_steering.downloadUrl = url.toString();
    return ok(steeringJson());
}

PracticeServer::Envelope PracticeServer::controlReset(const QHttpServerRequest &)
{
    m_practised.clear();
    m_sessions.clear();
    m_steering = m_options.steering;
    return ok(steeringJson());
}
