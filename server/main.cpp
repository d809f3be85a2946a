// practice-server: the reference server for running Corvasse locally and for its network tests.
// The first line on standard output is the base address, the second the dialogue channel's
// address; one line per request and per dialogue event goes to standard error. Exit codes: 2 for a
// bad command line, data file or key setting, 1 when the server cannot listen.

#include "practice_server.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int exitBadSetup = 2;
constexpr int exitCannotListen = 1;

int failSetup(const QString &message)
{
    std::fputs((u"practice-server: "_s + message + u'\n').toUtf8().constData(), stderr);
    return exitBadSetup;
}

std::optional<long long> number(const QCommandLineParser &parser, const QString &name,
                                long long low, long long high, QString *error)
{
    bool isNumber = false;
    const long long value = parser.value(name).toLongLong(&isNumber);
    if (!isNumber || value < low || value > high) {
        *error = u"--"_s + name + u" must be a whole number from "_s + QString::number(low)
            + u" to "_s + QString::number(high);
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    // Captchas are drawn with QPainter, which needs a GUI application even on a headless host.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"practice-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Corvasse reference practice server (HTTP API and dialogue channel)"_s);
    parser.addHelpOption();
    const auto option = [&parser](const QString &name, const QString &help,
                                  const QString &valueName = {}, const QString &fallback = {}) {
        parser.addOption(QCommandLineOption(name, help, valueName, fallback));
    };
    option(u"port"_s, u"Port on 127.0.0.1; 0 picks a free one."_s, u"N"_s, u"0"_s);
    option(u"data"_s, u"Sample data file (JSON)."_s, u"FILE"_s);
    option(u"k1"_s, u"First key half, 32 bytes as Base64."_s, u"BASE64"_s);
    option(u"k2"_s, u"Second key half, 32 bytes as Base64."_s, u"BASE64"_s);
    option(u"keys"_s, u"Key halves file {\"k1\": …, \"k2\": …} (default: the demo keys)."_s,
           u"FILE"_s);
    option(u"tls-cert"_s, u"PEM certificate: serve HTTPS."_s, u"FILE"_s);
    option(u"tls-key"_s, u"PEM private key of the certificate."_s, u"FILE"_s);
    option(u"token-ttl"_s, u"Lifetime of a login token in seconds."_s, u"SECONDS"_s, u"86400"_s);
    option(u"captcha-ttl"_s, u"Lifetime of a captcha in seconds."_s, u"SECONDS"_s, u"300"_s);
    option(u"captcha-answer"_s, u"Every captcha's answer is TEXT (still drawn)."_s, u"TEXT"_s);
    option(u"ws-port"_s,
           u"Port of the dialogue channel on 127.0.0.1 (offered in the configuration); 0 picks "
           u"a free one."_s,
           u"N"_s, u"0"_s);
    option(u"oss-url"_s, u"oss_url offered in the configuration (default: the base address)."_s,
           u"URL"_s);
    option(u"app-version"_s, u"Version offered to the client."_s, u"V"_s, u"1.0.0"_s);
    option(u"download-url"_s, u"Download address offered with the version."_s, u"URL"_s,
           u"https://example.com/corvasse/download"_s);
    option(u"delay-ms"_s, u"Delay every answer by N milliseconds."_s, u"N"_s, u"0"_s);
    option(u"fail-path"_s, u"Answer PATH with HTTP 500 (repeatable)."_s, u"PATH"_s);
    option(u"malformed-path"_s, u"Answer PATH with a body that is not an envelope (repeatable)."_s,
           u"PATH"_s);
    option(u"malformed-body"_s, u"The body sent for --malformed-path."_s, u"TEXT"_s, u"not json"_s);
    option(u"hang-path"_s,
           u"Never answer PATH: the request is held until the client hangs up (repeatable)."_s,
           u"PATH"_s);
    option(u"expire-tokens"_s, u"Every token counts as expired (code 10)."_s);
    option(u"expired-exam-code"_s,
           u"Units, questions and the dialogue channel are refused: the student's login code "
           u"has expired."_s);
    option(u"drop-teacher-after-ms"_s,
           u"Cut each teacher's dialogue channel N milliseconds after it opened (0: never)."_s,
           u"N"_s, u"0"_s);
    option(u"captcha-shape"_s,
           u"Captcha answers as SHAPE: normal, empty_id (captchaId \"\"), null_id (captchaId "
           u"null), null_data (data null) or refused (code 7)."_s,
           u"SHAPE"_s, u"normal"_s);
    option(u"login-shape"_s,
           u"Answers to accepted logins as SHAPE: normal, empty_token (token \"\") or "
           u"email_not_integer (user.email \"teacher@example.com\")."_s,
           u"SHAPE"_s, u"normal"_s);
    option(u"test-control"_s,
           u"Enable POST /__control/{faults,captcha,version,teacher_frame,reset}. faults takes a "
           u"JSON object of any of delay_ms, fail_paths, malformed_paths, malformed_body, "
           u"hang_paths, expire_tokens, "
           u"exam_code_expired, drop_teacher_after_ms, captcha_shape and login_shape (the "
           u"options above) and question_shape (normal; odd_texts: the first question's "
           u"topic_title_encr empty and the second's texts null; short_cipher: the last "
           u"question's topic_answer_encr too short to decipher; first_three: only three "
           u"questions; sparse_student: the student's job_code null, major_names and job_desc "
           u"left out; no_student: student null), exam_shape (normal, none, empty, "
           u"no_students) and unit_questions (as --unit-questions); captcha "
           u"takes {\"answer\"}, version {\"app_version\", \"app_url_mac\"}; teacher_frame "
           u"sends every teacher on the dialogue channel one frame, {\"text\": TEXT} or "
           u"{\"binary\": BASE64}, with \"repeat\": N for the content N times over; reset "
           u"returns to the options given here."_s);
    option(u"unit-questions"_s,
           u"Every unit answers N questions, its own repeated in order (0: only its own)."_s,
           u"N"_s, u"0"_s);
    option(u"quiet"_s, u"Do not log requests and dialogue events."_s);
    parser.process(app);

    if (!parser.positionalArguments().isEmpty())
        return failSetup(u"unexpected argument "_s + parser.positionalArguments().constFirst());

    PracticeServer::Options options;
    QString error;
    const auto port = number(parser, u"port"_s, 0, 65535, &error);
    const auto wsPort = number(parser, u"ws-port"_s, 0, 65535, &error);
    const auto tokenTtl = number(parser, u"token-ttl"_s, 1, 10LL * 365 * 86400, &error);
    const auto captchaTtl = number(parser, u"captcha-ttl"_s, 1, 86400, &error);
    const auto delayMs = number(parser, u"delay-ms"_s, 0, 600000, &error);
    const auto dropMs = number(parser, u"drop-teacher-after-ms"_s, 0, 86400000, &error);
    const auto unitQuestions = number(parser, u"unit-questions"_s, 0, maxUnitQuestions, &error);
    if (!port || !wsPort || !tokenTtl || !captchaTtl || !delayMs || !dropMs || !unitQuestions)
        return failSetup(error);
    options.port = quint16(*port);
    options.wsPort = quint16(*wsPort);
    options.tokenTtl = std::chrono::seconds(*tokenTtl);
    options.captchaTtl = std::chrono::seconds(*captchaTtl);
    options.steering.delayMs = int(*delayMs);
    options.steering.dropTeacherAfterMs = int(*dropMs);
    options.steering.unitQuestions = int(*unitQuestions);
    options.dataFile = parser.value(u"data"_s);

    const bool halvesGiven = parser.isSet(u"k1"_s) || parser.isSet(u"k2"_s);
    if (halvesGiven && parser.isSet(u"keys"_s))
        return failSetup(u"give either --k1 and --k2 or --keys, not both"_s);
    std::optional<KeyHalves> keys;
    if (halvesGiven) {
        if (!parser.isSet(u"k1"_s) || !parser.isSet(u"k2"_s))
            return failSetup(u"--k1 and --k2 go together"_s);
        keys = cipher::keyHalvesFromBase64(parser.value(u"k1"_s), parser.value(u"k2"_s), &error);
    } else {
        const QString keysFile
            = parser.isSet(u"keys"_s) ? parser.value(u"keys"_s) : PracticeServer::defaultKeysFile();
        keys = cipher::readKeyFile(keysFile, &error);
    }
    if (!keys)
        return failSetup(error);
    options.keys = *keys;

    if (parser.isSet(u"tls-cert"_s) != parser.isSet(u"tls-key"_s))
        return failSetup(u"--tls-cert and --tls-key go together"_s);
    options.tlsCertFile = parser.value(u"tls-cert"_s);
    options.tlsKeyFile = parser.value(u"tls-key"_s);

    options.ossUrl = parser.value(u"oss-url"_s);
    options.testControl = parser.isSet(u"test-control"_s);
    options.logRequests = !parser.isSet(u"quiet"_s);
    options.steering.captchaAnswer = parser.value(u"captcha-answer"_s);
    options.steering.appVersion = parser.value(u"app-version"_s);
    options.steering.downloadUrl = parser.value(u"download-url"_s);
    options.steering.failPaths = parser.values(u"fail-path"_s);
    options.steering.malformedPaths = parser.values(u"malformed-path"_s);
    options.steering.malformedBody = parser.value(u"malformed-body"_s).toUtf8();
    options.steering.hangPaths = parser.values(u"hang-path"_s);
    options.steering.expireTokens = parser.isSet(u"expire-tokens"_s);
    options.steering.examCodeExpired = parser.isSet(u"expired-exam-code"_s);
    const auto captchaShape = captchaShapeNamed(parser.value(u"captcha-shape"_s));
    if (!captchaShape)
        return failSetup(u"--captcha-shape must be one of "_s + captchaShapeNames().join(u", "_s));
    options.steering.captchaShape = *captchaShape;
    const auto loginShape = loginShapeNamed(parser.value(u"login-shape"_s));
    if (!loginShape)
        return failSetup(u"--login-shape must be one of "_s + loginShapeNames().join(u", "_s));
    options.steering.loginShape = *loginShape;

    PracticeServer server(options);
    if (!server.isReady())
        return failSetup(server.errorString());
    if (server.listen() == 0) {
        std::fputs((u"practice-server: "_s + server.errorString() + u'\n').toUtf8().constData(),
                   stderr);
        return exitCannotListen;
    }

    std::fputs((server.baseUrl().toString() + u'\n' + server.dialogueUrl().toString() + u'\n')
                   .toUtf8()
                   .constData(),
               stdout);
    std::fflush(stdout);
    return app.exec();
}
