// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// bench_practice: practice starts of a 500-question unit (1000 enciphered texts) against the
// practice server, which it starts on loopback with --unit-questions 500, with K2 kept in the real
// Secret Service (run it under scripts/with-keyring). The student simulator chooses the unit.
// Each run is ExamLogic::startPractice as the roster starts it; timed is the span from the moment
// the questions' reply has all its bytes (before the client parses or prints it) to the question
// list model holding them (its reset). The first start (cold: K2 read from the Secret Service) and
// the later ones (warm: K2 kept) are judged apart. Also counted: secure-store
// reads of K2 per start (and all secure-store reads: the login record is read for every request).
// The first start comes after new stores are registered, as in a freshly started client, so
// nothing is kept in memory yet; the later ones follow in the same client.
//
// Baseline, measured in the same run over the same reply's bytes: the bare form of the same work,
// parse + Base64 + AES + UTF-8: the body parsed by QJsonDocument (the client's parser), each
// question's two enciphered texts taken out, then a bare loop over them (OpenSSL Base64;
// AES-256-CBC with the cipher fetched once and the key schedule made once on one reused EVP
// context, each text's IV set before it; Qt's UTF-8), without tasks, stores or console lines.
// The client's console writes its lines to standard output as it always does, which goes to
// /dev/null until the report instead of a terminal: the 1.3 MB line of the questions is part of
// the work. (BENCH_VERBOSE=1 shows the lines' starts on standard error instead, not for figures.)
//
//   scripts/with-keyring <build>/bench/bench_practice [starts]   (default 5)

#include "api/exam_api.h"
#include "bench_support.h"
#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/platform.h"
#include "core/service_registry.h"
#include "core/settings.h"
#include "data/http_util.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "services/config_util.h"
#include "services/encr_util.h"
#include "services/keychain_secure_store.h"
#include "student_sim_process.h"
#include "test_util.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');
constexpr int unitQuestions = 500;

// The real Secret Service, with its reads counted by key.
class CountingSecureStore final : public SecureStore
{
public:
    QMap<QString, int> reads;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads[key];
        co_return co_await m_store.read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        co_await m_store.write(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override { co_await m_store.remove(std::move(key)); }

private:
    KeychainSecureStore m_store { QStringLiteral("CorvasseBench") };
};

// Fresh stores over the same Secret Service and preferences, as a newly started client has them.
CountingSecureStore *registerStores(const QVariantMap &preferences)
{
    auto store = std::make_unique<CountingSecureStore>();
    CountingSecureStore *counting = store.get();
    auto values = std::make_unique<BenchPreferences>();
    values->values = preferences;
    Platform::registerSecureStore(std::move(store));
    Platform::registerPreferences(std::move(values));
    return counting;
}

// Standard output goes to /dev/null while it lives.
class StdoutToNull
{
public:
    StdoutToNull()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~StdoutToNull() { restore(); }
    StdoutToNull(const StdoutToNull &) = delete;
    StdoutToNull &operator=(const StdoutToNull &) = delete;
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }

private:
    int m_saved = -1;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void waitUntil(const std::function<bool()> &condition, int timeoutMs, const char *what)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!condition())
        throw AppError(QStringLiteral("timed out waiting for ") + QLatin1String(what));
}

int run(int starts)
{
    PracticeServerProcess server;
    if (!server.start({ QStringLiteral("--captcha-answer"), captchaAnswer, QStringLiteral("--k1"),
                        QString::fromLatin1(k1.toBase64()), QStringLiteral("--k2"),
                        QString::fromLatin1(k2.toBase64()), QStringLiteral("--unit-questions"),
                        QString::number(unitQuestions), QStringLiteral("--quiet") })) {
        std::fprintf(stderr, "bench_practice: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    Settings settings;
    settings.serverUrl = server.baseUrl();
    settings.k1 = QString::fromLatin1(k1.toBase64());
    Settings::setCurrent(settings);

    // The span starts when the questions' reply has all its bytes, before the client reads them:
    // the network client announces a finished reply before the reply's own waiters run. The
    // client's console line of the questions gives the texts for the baseline.
    QElapsedTimer clock;
    clock.start();
    qint64 replyAtNs = -1;
    QByteArray replyBytes;
    QObject::connect(&HttpUtil::client(), &QNetworkAccessManager::finished,
                     [&](QNetworkReply *reply) {
                         if (reply->url().path().endsWith(u"/teacher/exam/questions")) {
                             replyAtNs = clock.nsecsElapsed();
                             if (replyBytes.isEmpty()) // read after the span, for the baseline
                                 replyBytes = reply->peek(reply->bytesAvailable());
                         }
                     });
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    if (verbose)
        Console::setSink(
            [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line.left(200))); });
    StdoutToNull quiet;

    registerStores({});
    runTask(ConfigUtil::initialize());
    signIn();
    const QJsonObject exam = runTask(ExamApi::pullExam()).toObject();
    const qint64 examId = exam.value(QStringLiteral("id")).toInteger();
    const qint64 studentId = firstStudentId(exam);
    // K2 fetched once and kept in the Secret Service, as a client that has run before has it.
    runTask(EncryptionUtil::cacheK2(runTask(EncryptionUtil::fetchK2FromServer())));

    HomePageState homeState;
    HomeLogic *home = homeState.homeLogic();
    ExamLogic *examLogic = homeState.examLogic();
    Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
    runTask(home->loadUserData());
    home->connectTeacher();
    StudentSimProcess student;
    if (!student.start(server.baseUrl(), home->examCode(), home->classId(),
                       { QStringLiteral("--select-delay-ms"), QStringLiteral("0") })) {
        std::fprintf(stderr, "bench_practice: %s\n", qPrintable(student.errorString()));
        return 1;
    }
    waitUntil([&] { return home->connectionStatus() == QStringLiteral("匹配成功"); }, 20000,
              "the pairing");

    qint64 modelAtNs = -1;
    QObject::connect(examLogic->examQuestions(), &QAbstractItemModel::modelReset,
                     [&] { modelAtNs = clock.nsecsElapsed(); });

    // Fresh stores over the same Secret Service before the first start: nothing kept in memory,
    // as in a client just started; the later starts follow in the same client.
    CountingSecureStore *store
        = registerStores(static_cast<BenchPreferences &>(Platform::preferences()).values);
    std::vector<double> spansMs;
    std::vector<int> k2Reads;
    std::vector<int> allReads;
    const QString k2Key = QString::fromLatin1(EncryptionUtil::cachedK2Key);
    for (int start = 0; start < starts; ++start) {
        const QMap<QString, int> readsBefore = store->reads;
        replyAtNs = modelAtNs = -1;
        const auto done = std::make_shared<bool>(false);
        [](ExamLogic *logic, qint64 who, qint64 which, std::shared_ptr<bool> end) -> QCoro::Task<> {
            co_await logic->startPractice(who, which);
            *end = true;
        }(examLogic, studentId, examId, done);
        waitUntil([&] { return *done; }, 60000, "the practice start");
        if (replyAtNs < 0 || modelAtNs < 0 || examLogic->questions().size() != unitQuestions) {
            std::fprintf(stderr, "bench_practice: start %d showed %lld questions\n", start + 1,
                         (long long)examLogic->questions().size());
            return 1;
        }
        spansMs.push_back(double(modelAtNs - replyAtNs) / 1e6);
        k2Reads.push_back(store->reads.value(k2Key) - readsBefore.value(k2Key));
        int reads = 0;
        for (auto it = store->reads.cbegin(); it != store->reads.cend(); ++it)
            reads += it.value() - readsBefore.value(it.key());
        allReads.push_back(reads);
    }

    quiet.restore();

    // The baseline: the same reply's bytes, parsed and deciphered by the bare loop.
    QByteArray key(32, '\0');
    for (int i = 0; i < 32; ++i)
        key[i] = char(k1[i] ^ k2[i]);
    std::vector<double> bareMs;
    qsizetype textCount = 0;
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QJsonArray questions = QJsonDocument::fromJson(replyBytes)
                                         .object()
                                         .value(QStringLiteral("data"))
                                         .toObject()
                                         .value(QStringLiteral("questions"))
                                         .toArray();
        QStringList texts;
        texts.reserve(questions.size() * 2);
        for (const QJsonValue &question : questions) {
            const QJsonObject object = question.toObject();
            texts.append(object.value(QStringLiteral("topic_title_encr")).toString());
            texts.append(object.value(QStringLiteral("topic_answer_encr")).toString());
        }
        if (decipherBare(key, texts) < 0) {
            std::fprintf(stderr, "bench_practice: the bare loop failed\n");
            return 1;
        }
        bareMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        textCount = texts.size();
    }

    // The first start reads K2 from the Secret Service (cold), the later ones have it (warm).
    const double cold = spansMs.front();
    const std::vector<double> warmSpans(spansMs.begin() + 1, spansMs.end());
    const double warm = warmSpans.empty() ? -1 : median(warmSpans);
    const double bare = median(bareMs);
    std::printf("unit: %d questions, %lld texts; %d practice starts, the first from fresh stores\n",
                unitQuestions, (long long)textCount, starts);
    std::printf("questions' reply bytes -> list model");
    for (const double ms : spansMs)
        std::printf(" %.1f", ms);
    std::printf(" ms\n");
    std::printf("K2 reads from the Secret Service per start:");
    for (const int reads : k2Reads)
        std::printf(" %d", reads);
    std::printf("  (all secure-store reads per start:");
    for (const int reads : allReads)
        std::printf(" %d", reads);
    std::printf(")\n");
    std::printf("baseline: bare parse + Base64 + AES + UTF-8 over the same reply (%.2f MB): "
                "median %.2f ms\n",
                double(replyBytes.size()) / 1e6, bare);
    const int mostK2Reads = *std::max_element(k2Reads.begin(), k2Reads.end());
    std::printf("cold start (K2 from the Secret Service): %.1f ms  (target <= 50 ms: %s)\n", cold,
                cold <= 50 ? "met" : "NOT met");
    if (warm >= 0)
        std::printf("warm starts: median %.1f ms, %.1f x the bare loop  (target <= 2x: %s)\n", warm,
                    warm / bare, warm / bare <= 2 ? "met" : "NOT met");
    std::printf("<= 1 K2 read per start: %s\n", mostK2Reads <= 1 ? "met" : "NOT met");

    WebSocketService::instance().closeChannel();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    try {
        return run(starts);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_practice: %s\n", qPrintable(describeError(error)));
        return 1;
    }
}
