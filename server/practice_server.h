#pragma once

#include "cipher.h"
#include "sample_data.h"
#include "session_store.h"

#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// What a test may change while the server runs (also through POST /__control/… when test
// control is on): faults to inject, the captcha answer and the version on offer.
struct PracticeSteering
{
    int delayMs = 0; // every answer waits this long
    QStringList failPaths; // answered with HTTP 500
    QStringList malformedPaths; // answered with `malformedBody` instead of an envelope
    QByteArray malformedBody = "not json";
    bool expireTokens = false; // every token counts as expired (code 10)
    bool examCodeExpired = false; // the student's login code counts as expired
    QString captchaAnswer; // empty: a random answer per captcha
    QString appVersion = QStringLiteral("1.0.0");
    QString downloadUrl = QStringLiteral("https://example.com/corvasse/download");
};

struct PracticeServerOptions
{
    QString dataFile; // empty: PracticeServer::defaultDataFile()
    KeyHalves keys;
    quint16 port = 0; // 0: any free port
    quint16 wsPort = 0; // offered dialogue port; 0: the HTTP port
    QString tlsCertFile;
    QString tlsKeyFile;
    std::chrono::seconds tokenTtl { 24 * 3600 };
    std::chrono::seconds captchaTtl { 300 };
    QString ossUrl; // empty: the base address
    bool testControl = false;
    bool logRequests = true;
    PracticeSteering steering;
};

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
    QUrl baseUrl() const;
    bool usesTls() const { return !m_options.tlsCertFile.isEmpty(); }

    PracticeSteering &steering() { return m_steering; }
    const SampleData &data() const { return *m_data; }
    SessionStore &sessions() { return m_sessions; }
    // The dialogue endpoint shares this server's port.
    QHttpServer &httpServer() { return m_http; }

    // Units the student has practised in the exam.
    QSet<int> practisedUnits(int examId, int studentId) const;

    static QString defaultDataFile();
    static QString defaultKeysFile();

private:
    struct Envelope
    {
        int code = 0;
        QString msg;
        QJsonValue data;
    };
    using Handler = std::function<Envelope(const QHttpServerRequest &)>;
    struct Signin
    {
        SessionStore::Session *session = nullptr;
        const SampleClass *schoolClass = nullptr;
    };
    struct Answer
    {
        int httpStatus = 200;
        QByteArray body;
        QString logText;
    };

    static Envelope ok(const QJsonValue &data = QJsonValue::Null);
    static Envelope refused(const QString &msg);
    static Envelope loginExpired();

    bool setUp();
    void addRoutes();
    void addRoute(const QString &path, QHttpServerRequest::Method method, Handler handler,
                  bool steerable = true);
    void serve(const QHttpServerRequest &request, QHttpServerResponder &&responder,
               const Handler &handler, bool steerable);
    void send(QHttpServerResponder &&responder, const Answer &answer, int delayMs);
    void log(const QHttpServerRequest &request, const QString &outcome) const;
    std::optional<Signin> signin(const QHttpServerRequest &request);

    Envelope captcha(const QHttpServerRequest &request);
    Envelope login(const QHttpServerRequest &request);
    Envelope validUser(const QHttpServerRequest &request);
    Envelope pullExam(const QHttpServerRequest &request);
    Envelope examUnits(const QHttpServerRequest &request);
    Envelope examQuestions(const QHttpServerRequest &request);
    Envelope completeUnit(const QHttpServerRequest &request);
    Envelope configEncr(const QHttpServerRequest &request);
    Envelope configProto(const QHttpServerRequest &request);
    Envelope version(const QHttpServerRequest &request);

    Envelope controlFaults(const QHttpServerRequest &request);
    Envelope controlCaptcha(const QHttpServerRequest &request);
    Envelope controlVersion(const QHttpServerRequest &request);
    Envelope controlReset(const QHttpServerRequest &request);
    QJsonObject steeringJson() const;

    QJsonObject userJson(const SampleClass &schoolClass) const;
    QJsonObject examJson(const SampleClass &schoolClass) const;

    Options m_options;
    PracticeSteering m_steering;
    std::optional<SampleData> m_data;
    QString m_error;
    bool m_ready = false;
    SessionStore m_sessions;
    QHash<std::pair<int, int>, QSet<int>> m_practised; // (exam id, student id) → unit ids
    QSet<QString> m_paths;
    QHttpServer m_http;
    quint16 m_port = 0;
};
