// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// bench_soak: a long run in one process. Two parts:
//
// 1. Practice cycles: the whole application (start-up, home screen, roster and dialogs drawn
//    offscreen) against the practice server and the student simulator, time on the virtual clock.
//    Each cycle is what a teacher does for one student: pull the exam (button 1), start the first
//    student's practice from the roster, the simulator chooses a unit, the questions are
//    deciphered and shown, the countdown runs a few seconds with a segment marked, and the unit is
//    stopped and reported complete (button 3). After every 20 cycles it prints the resident set
//    size and the number of live QObjects (counted through Qt's object hooks). RSS must stay
//    within +-5 % of the first 20 cycles'. The live objects vary with what is on screen at the
//    moment of the count, so they are judged against a band: the least and most of the counts
//    after 20, 40 and 60 cycles (the warm-up); every later count must stay under the band's top
//    plus a tenth, and the median of the last three under the warm-up's median plus a tenth.
// 2. Account cycles: the same application with its records kept in the real Secret Service. Each
//    cycle signs in on the login screen (the record written), loads the home screen (read),
//    pairs, runs a practice as above (the kept key half read), and signs out from the panel
//    under the avatar (read, then written). RSS and live objects are judged as in part 1.
// 3. Relaying: the practice server with many teacher/student pairs at once on loopback (a data
//    file of its own with one class per pair). Every teacher sends frames to its student and
//    every student to its teacher, all pairs at the same time; each side must receive exactly
//    what its partner sent, in order.
//
//   scripts/with-keyring <dir>/bench/bench_soak [cycles] [account cycles] [pairs] [frames]
//   (defaults 200, 200, 50, 200; 0 cycles leaves a part out; part 2 needs the Secret Service,
//   which with-keyring provides)
//
// Exit code 0 when every part holds, 1 otherwise.

#include "app_driver.h"
#include "bench_support.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "home/countdown_logic.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "login/captcha_image.h"
#include "main.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "services/desktop_services.h"
#include "services/keychain_secure_store.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrlQuery>
#include <QWebSocket>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_set>

// Qt's hooks for tools that follow objects (exported by QtCore; the header is private).
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');

// Live QObjects in the process: every construction and destruction passes through the hooks.
// Their addresses are kept too, so that the kinds that grew can be named.
QAtomicInteger<qint64> g_liveObjects = 0;
QMutex g_liveLock;
std::unordered_set<QObject *> *g_live = nullptr;
void objectAdded(QObject *object)
{
    ++g_liveObjects;
    const QMutexLocker locker(&g_liveLock);
    g_live->insert(object);
}
void objectRemoved(QObject *object)
{
    --g_liveObjects;
    const QMutexLocker locker(&g_liveLock);
    g_live->erase(object);
}
void countObjects()
{
    g_live = new std::unordered_set<QObject *>;
    enum { addQObjectHook = 3, removeQObjectHook = 4 }; // QHooks::AddQObject, RemoveQObject
    qtHookData[addQObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[removeQObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
}
// The live objects of the UI thread by class.
std::map<QByteArray, qint64> objectsByClass()
{
    const QMutexLocker locker(&g_liveLock);
    std::map<QByteArray, qint64> counts;
    for (QObject *object : *g_live)
        if (object->thread() == QThread::currentThread())
            ++counts[QByteArray(object->metaObject()->className())];
    return counts;
}
// The classes with more live objects than in `before`, the most grown first.
void printGrowth(const std::map<QByteArray, qint64> &before)
{
    std::vector<std::pair<qint64, QByteArray>> grown;
    for (const auto &[name, count] : objectsByClass())
        if (const qint64 more = count - (before.count(name) ? before.at(name) : 0); more > 0)
            grown.emplace_back(more, name);
    std::sort(grown.rbegin(), grown.rend());
    std::printf("grew since the first count:");
    for (size_t i = 0; i < grown.size() && i < 12; ++i)
        std::printf(" %s +%lld", grown[i].second.constData(), (long long)grown[i].first);
    std::printf("\n");
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void fail(const QString &what)
{
    throw AppError(what);
}

void waitUntil(const std::function<bool()> &condition, int timeoutMs, const char *what)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    if (!condition())
        fail(QStringLiteral("timed out waiting for ") + QLatin1String(what));
}

// Lets virtual time pass in quarter seconds (pauses, entrances, polls) until `condition` holds.
void passTimeUntil(VirtualClock &clock, const std::function<bool()> &condition, int timeoutMs,
                   const char *what)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired()) {
        clock.advanceMs(250);
        // Real time too, for what the servers and the keyring answer.
        if (QTest::qWaitFor(condition, 25))
            break;
    }
    if (!condition())
        fail(QStringLiteral("timed out waiting for ") + QLatin1String(what));
}

// The application against the practice server and the student simulator. Records in memory: it
// starts signed in, on its home screen, paired with the simulator. Records in the real Secret
// Service: it starts on the login screen, and each account cycle signs in and out.
class PracticeSoak
{
public:
    enum class Records { InMemory, InSecretService };

    PracticeSoak(PracticeServerProcess &server, Records records) : m_server(server)
    {
        m_env.useSettings({ server.baseUrl(), QString::fromLatin1(k1.toBase64()), {} });
        Platform::registerWindowControl(std::make_unique<QuickWindowControl>(m_engine));
        if (records == Records::InSecretService)
            Platform::registerSecureStore(
                std::make_unique<KeychainSecureStore>(QStringLiteral("Corvasse-soak")));
        else
            signIn();
        runTask(appMain(m_engine));
        if (records == Records::InMemory)
            openHome();
    }

    // Sign-in on the login screen, the home screen and the pairing; then a practice; then
    // sign-out from the panel under the avatar, back to the login screen.
    void accountCycle()
    {
        passTimeUntil(
            m_env.clock, [this] { return captchaReady(); }, 20000, "the login screen's captcha");
        item("passwordInput")->setProperty("text", classPassword);
        item("captchaInput")->setProperty("text", captchaAnswer);
        click("signInButton");
        // The signed-in home screen replaces the login screen and the one beneath it.
        passTimeUntil(
            m_env.clock, [] { return AppDriver::kinds() == QStringList { RouteKind::homePage }; },
            20000, "the home screen after signing in");
        openHome();
        cycle();
        click("avatar");
        passTimeUntil(
            m_env.clock,
            [this] {
                QQuickItem *card = item("headCard");
                return card && card->parentItem()->parentItem()->opacity() == 1.0;
            },
            20000, "the panel under the avatar");
        click("signOutButton");
        passTimeUntil(
            m_env.clock, [] { return AppDriver::kinds().endsWith(QStringLiteral("LoginPage")); },
            20000, "the login screen after signing out");
    }

    void cycle()
    {
        click("pullButton");
        waitUntil([this] { return enabled("startButton0"); }, 20000, "the roster");
        click("startButton0");
        // The choice arrives at once; the selection dialog looks for it once a second.
        const auto started
            = [this] { return !exam()->questions().isEmpty() && home()->unitId() > 0; };
        for (int second = 0; second < 60 && !QTest::qWaitFor(started, 200); ++second)
            m_env.clock.advanceMs(1000);
        if (!QTest::qWaitFor(started, 5000))
            fail(QStringLiteral("the practice did not start"));
        click("timerButton");
        for (int second = 0; second < 5; ++second)
            m_env.clock.advanceMs(1000);
        click("segmentButton");
        m_env.clock.advanceMs(1000);
        click("stopButton");
        waitUntil([this] { return home()->unitId() == 0; }, 20000, "the unit's completion");
        m_server.control(QStringLiteral("forget_practised"));
    }

private:
    // The home screen with its stored record loaded, connected and paired (the simulator is
    // started the first time and stays, paired again whenever the teacher connects).
    void openHome()
    {
        waitUntil([this] { return item("homePage") && home() && !home()->examCode().isEmpty(); },
                  20000, "the home screen");
        // The first connection attempt comes a second after the record is loaded.
        passTimeUntil(
            m_env.clock,
            [this] {
                return home()->connectionStatus() == QStringLiteral("教师端已连接")
                    || home()->connectionStatus() == QStringLiteral("匹配成功");
            },
            20000, "the channel");
        if (!m_studentStarted) {
            if (!m_student.start(m_server.baseUrl(), home()->examCode(), home()->classId(),
                                 { QStringLiteral("--select-delay-ms"), QStringLiteral("0") }))
                fail(m_student.errorString());
            m_studentStarted = true;
        }
        waitUntil([this] { return home()->connectionStatus() == QStringLiteral("匹配成功"); },
                  20000, "the pairing");
    }
    bool captchaReady() const
    {
        QQuickItem *captcha = item("captchaImage");
        return item("passwordInput") && item("captchaInput") && captcha
            && captcha->property("status").toInt() == int(CaptchaImage::Ready);
    }

    QQuickWindow *window() const { return m_driver.window(); }
    QQuickItem *item(const char *name) const { return m_driver.item(name); }
    bool enabled(const char *name) const
    {
        QQuickItem *target = item(name);
        return target && target->isVisible() && target->isEnabled();
    }
    HomeLogic *home() const { return m_driver.home(); }
    ExamLogic *exam() const { return m_driver.exam(); }
    // Not the driver's click, which waits with the test library's macros: this waits in real time.
    void click(const char *name)
    {
        waitUntil([this, name] { return enabled(name); }, 20000, name);
        QQuickItem *target = item(name);
        const QPointF centre
            = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        QTest::qWait(5);
    }

    PracticeServerProcess &m_server;
    TestEnvironment m_env;
    QQmlApplicationEngine m_engine;
    AppDriver m_driver { m_engine, m_env.clock };
    StudentSimProcess m_student;
    bool m_studentStarted = false;
};

// Runs `cycles` of `cycle`, printing RSS and live objects after every 20, and judges them: RSS
// within 5 % of the first count's, live objects within the warm-up's band (see the top).
bool soak(const char *title, int cycles, const std::function<void()> &cycle)
{
    std::printf("%s: %d\n%8s %10s %12s %10s\n", title, cycles, "cycles", "RSS MB", "QObjects",
                "ms/cycle");
    double firstRss = -1;
    bool rssFlat = true;
    std::vector<qint64> counts; // live objects after every 20 cycles
    std::map<QByteArray, qint64> firstClasses;
    QElapsedTimer timer;
    timer.start();
    for (int done = 1; done <= cycles; ++done) {
        cycle();
        if (done % 20 != 0 && done != cycles)
            continue;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double rss = residentMb();
        const qint64 objects = g_liveObjects.loadRelaxed();
        std::printf("%8d %10.1f %12lld %10.1f\n", done, rss, (long long)objects,
                    double(timer.elapsed()) / (done % 20 ? done % 20 : 20));
        std::fflush(stdout);
        timer.restart();
        counts.push_back(objects);
        if (firstRss < 0) {
            firstRss = rss;
            firstClasses = objectsByClass();
        } else if (rss > firstRss * 1.05 || rss < firstRss * 0.95)
            rssFlat = false;
    }
    std::printf("RSS %s within 5 %% of the first 20 cycles' (%.1f MB)\n",
                rssFlat ? "stayed" : "did NOT stay", firstRss);
    printGrowth(firstClasses);

    constexpr size_t warmUp = 3;
    if (counts.size() < warmUp + 3) {
        std::printf("live QObjects: too few counts to judge (run at least 120 cycles)\n");
        return rssFlat;
    }
    const std::vector<qint64> band(counts.begin(), counts.begin() + warmUp);
    const qint64 top = *std::max_element(band.begin(), band.end());
    const auto medianOf = [](std::vector<qint64> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const qint64 warmMedian = medianOf(band);
    const qint64 lastMedian = medianOf({ counts.end() - 3, counts.end() });
    const bool underTop = std::all_of(counts.begin() + warmUp, counts.end(),
                                      [top](qint64 count) { return count <= top * 11 / 10; });
    const bool noTrend = lastMedian <= warmMedian * 11 / 10;
    std::printf("live QObjects: warm-up band %lld-%lld (median %lld); later counts %s its top + "
                "10 %%; median of the last three %lld, %s the warm-up's + 10 %%\n",
                (long long)*std::min_element(band.begin(), band.end()), (long long)top,
                (long long)warmMedian, underTop ? "all under" : "NOT all under",
                (long long)lastMedian, noTrend ? "under" : "NOT under");
    return rssFlat && underTop && noTrend;
}

bool practiceCycles(int cycles, PracticeSoak::Records records)
{
    PracticeServerProcess server;
    if (!server.start(practiceServerOptions(k1, k2) << QStringLiteral("--quiet")))
        fail(server.errorString());
    Console::setSink([](const QString &) {});
    PracticeSoak app(server, records);
    if (records == PracticeSoak::Records::InMemory)
        return soak("practice cycles", cycles, [&app] { app.cycle(); });
    return soak("account cycles (records in the Secret Service)", cycles,
                [&app] { app.accountCycle(); });
}

// A data file with `pairs` classes, each a copy of the sample's first class with its own id and
// code; returns its path.
QString manyClassesFile(const QTemporaryDir &dir, int pairs)
{
    QFile sample(QStringLiteral(CORVASSE_SOURCE_DIR "/server/data/sample.json"));
    if (!sample.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the sample data"));
    QJsonObject data = QJsonDocument::fromJson(sample.readAll()).object();
    const QJsonObject model = data.value(QStringLiteral("classes")).toArray().first().toObject();
    QJsonArray classes;
    for (int i = 0; i < pairs; ++i) {
        QJsonObject schoolClass = model;
        schoolClass.insert(QStringLiteral("id"), 1000 + i);
        schoolClass.insert(QStringLiteral("password"), QStringLiteral("soak%1").arg(i));
        schoolClass.insert(QStringLiteral("examCode"), QString::number(700000 + i));
        QJsonObject exam = schoolClass.value(QStringLiteral("exam")).toObject();
        exam.insert(QStringLiteral("id"), 50000 + i);
        QJsonArray students;
        for (const QJsonValue &value : exam.value(QStringLiteral("students")).toArray()) {
            QJsonObject student = value.toObject();
            student.insert(QStringLiteral("student_id"),
                           student.value(QStringLiteral("student_id")).toInteger()
                               + 100000 * (i + 1));
            students.append(student);
        }
        exam.insert(QStringLiteral("students"), students);
        schoolClass.insert(QStringLiteral("exam"), exam);
        classes.append(schoolClass);
    }
    data.insert(QStringLiteral("classes"), classes);
    const QString path = dir.filePath(QStringLiteral("classes.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the data file"));
    file.write(QJsonDocument(data).toJson(QJsonDocument::Compact));
    return path;
}

// One end of a pair: the relayed frames it received from its partner, in order.
struct End
{
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QStringList received;
    bool paired = false;
};

QString frame(const char *role, int pair, int index)
{
    return QStringLiteral("{\"type\":\"timer\",\"timer\":%1,\"from\":\"%2-%3\"}")
        .arg(index)
        .arg(QLatin1String(role))
        .arg(pair);
}

bool relaying(int pairs, int frames)
{
    QTemporaryDir dir;
    PracticeServerProcess server;
    if (!server.start(
            { QStringLiteral("--data"), manyClassesFile(dir, pairs), QStringLiteral("--quiet") }))
        fail(server.errorString());
    const QUrl channel = server.dialogueUrl();

    std::vector<End> teachers(pairs);
    std::vector<End> students(pairs);
    const auto open = [&channel](End &end, const char *role, int pair) {
        QObject::connect(
            end.socket.get(), &QWebSocket::textMessageReceived, [&end](const QString &text) {
                const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                if (message.value(QStringLiteral("type")).toString() == u"status")
                    end.paired = message.value(QStringLiteral("status")).toInt() == 3;
                else
                    end.received.append(text);
            });
        QUrl url = channel;
        url.setPath(QStringLiteral("/ws/dialogue"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("type"), QLatin1String(role));
        query.addQueryItem(QStringLiteral("code"), QString::number(700000 + pair));
        query.addQueryItem(QStringLiteral("class_id"), QString::number(1000 + pair));
        url.setQuery(query);
        end.socket->open(url);
    };
    for (int pair = 0; pair < pairs; ++pair) {
        open(teachers[pair], "teacher", pair);
        open(students[pair], "student", pair);
    }
    waitUntil(
        [&] {
            return std::all_of(teachers.begin(), teachers.end(),
                               [](const End &e) { return e.paired; })
                && std::all_of(students.begin(), students.end(),
                               [](const End &e) { return e.paired; });
        },
        30000, "every pair");

    // Every end sends all its frames at once; the hub relays them while the others send.
    QElapsedTimer timer;
    timer.start();
    for (int index = 0; index < frames; ++index)
        for (int pair = 0; pair < pairs; ++pair) {
            teachers[pair].socket->sendTextMessage(frame("teacher", pair, index));
            students[pair].socket->sendTextMessage(frame("student", pair, index));
        }
    const auto complete = [frames](const std::vector<End> &ends) {
        return std::all_of(ends.begin(), ends.end(),
                           [frames](const End &e) { return e.received.size() >= frames; });
    };
    QDeadlineTimer deadline(60000);
    while (!(complete(teachers) && complete(students)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    const qint64 elapsedMs = timer.elapsed();

    qint64 lost = 0;
    qint64 wrong = 0;
    for (int pair = 0; pair < pairs; ++pair)
        for (int index = 0; index < frames; ++index) {
            const auto check = [&](const End &end, const char *partner) {
                if (index >= end.received.size())
                    ++lost;
                else if (end.received.at(index) != frame(partner, pair, index))
                    ++wrong;
            };
            check(teachers[pair], "student");
            check(students[pair], "teacher");
        }
    const qint64 sent = qint64(pairs) * frames * 2;
    std::printf("relaying: %d pairs, %lld frames sent in %lld ms (%.0f frames/s); lost %lld, "
                "out of order or changed %lld\n",
                pairs, (long long)sent, (long long)elapsedMs,
                elapsedMs > 0 ? double(sent) * 1000.0 / double(elapsedMs) : 0.0, (long long)lost,
                (long long)wrong);
    for (int pair = 0; pair < pairs; ++pair) {
        teachers[pair].socket->close();
        students[pair].socket->close();
    }
    return lost == 0 && wrong == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // A large screen, on which the window opens at its designed size.
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" CORVASSE_SOURCE_DIR "/config/offscreen-screen.json");
    qputenv("QT_QUICK_BACKEND", "software");
    countObjects();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto number = [&args](int index, int fallback) {
        return args.size() > index ? args.at(index).toInt() : fallback;
    };
    const int cycles = number(1, 200);
    const int accountCycles = number(2, 200);
    const int pairs = number(3, 50);
    const int frames = number(4, 200);
    try {
        const bool cyclesHeld
            = cycles == 0 || practiceCycles(cycles, PracticeSoak::Records::InMemory);
        const bool accountsHeld = accountCycles == 0
            || practiceCycles(accountCycles, PracticeSoak::Records::InSecretService);
        const bool relayHeld = relaying(pairs, frames);
        return cyclesHeld && accountsHeld && relayHeld ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_soak: %s\n", qPrintable(describeError(error)));
        return 1;
    }
}
