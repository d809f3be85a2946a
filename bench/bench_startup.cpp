// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Start-up speed: process start to the first rendered frame of Corvasse against a bare Qt Quick
// window, run alternately, offscreen, with the practice server on loopback and the real Secret
// Service (run it inside scripts/with-keyring). Two cases: an empty keyring (the launch screen,
// then the login screen) and a stored valid record (the launch screen, then the home screen).
// Each pair of runs goes in a random order (bare first or Corvasse first), so neither always has
// the warmer caches. A run that draws no frame fails the bench. Corvasse reports each screen it
// shows (its "corvasse.screens" log); the first frame must come after the launch screen's line
// and before any other screen's. Prints the medians, their ratio to the bare window, the home
// screen's first frame and the peak resident memory of each.
//
//   scripts/with-keyring build/dev/bench/bench_startup [runs]
// (BENCH_TRACE=1: every line the programs print, with its time since their start, and each run's
// resident memory by mapping once its screen is drawn, on stderr.)

#include "bench_support.h"
#include "core/platform.h"
#include "core/settings.h"
#include "data/app_data.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "services/desktop_services.h"
#include "services/keychain_secure_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');
const QByteArray frameMark = "Frame rendered";

// The peak resident set of a running process, in MB (VmHWM).
double peakRssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The resident memory of a running process by mapping, largest first (BENCH_TRACE).
void traceMemory(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    QList<std::pair<double, QByteArray>> resident;
    QByteArray mapping;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        static const QRegularExpression header(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
        if (header.match(QString::fromLatin1(line)).hasMatch()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            mapping = fields.size() >= 6 ? fields.at(5) : QByteArray("[anonymous]");
        } else if (line.startsWith("Rss:"))
            resident.append(
                { line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0, mapping });
    }
    QMap<QByteArray, double> byName;
    for (const auto &[mb, name] : resident)
        byName[name] += mb;
    QList<std::pair<double, QByteArray>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append({ it.value(), it.key() });
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(sorted.size(), 25); ++i)
        std::fprintf(stderr, "  %7.2f MB  %s\n", sorted[i].first, sorted[i].second.constData());
}

struct Run
{
    QByteArray firstScreen; // the last screen shown before the first frame (Corvasse only)
    double firstFrameMs = -1; // process start to the first rendered frame
    double screenFrameMs = -1; // process start to the first frame after `screenLine`
    double peakMb = 0; // peak RSS once that screen has been drawn
};

// Starts `program` and reads its output until the first frame after a line containing
// `screenLine` (or the first frame at all when it is empty), then ends it.
Run measure(const QString &program, const QStringList &arguments, const QByteArray &screenLine)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A large screen, on which Corvasse's window opens at the bare window's size.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=" CORVASSE_SOURCE_DIR
                              "/config/offscreen-screen.json"));
    env.insert(
        QStringLiteral("QT_LOGGING_RULES"),
        QStringLiteral("qt.scenegraph.time.renderloop.debug=true\ncorvasse.screens.debug=true"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    Run run;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    bool screenSeen = screenLine.isEmpty();
    static const bool trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    static const QByteArray shownMark = "shown: ";
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
        if (!process.waitForReadyRead(50) && !process.canReadLine())
            continue;
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            const double now = clock.nsecsElapsed() / 1e6;
            if (trace)
                std::fprintf(stderr, "%8.1f ms  %s", now, line.left(160).constData());
            if (line.contains(frameMark) && run.firstFrameMs < 0)
                run.firstFrameMs = now;
            if (run.firstFrameMs < 0 && line.contains(shownMark))
                run.firstScreen = line.mid(line.indexOf(shownMark) + shownMark.size()).trimmed();
            if (!screenSeen && line.contains(screenLine))
                screenSeen = true;
            else if (screenSeen && line.contains(frameMark)) {
                run.screenFrameMs = now;
                // Let the screen settle (its requests answered) before reading the peak.
                process.waitForReadyRead(300);
                run.peakMb = peakRssMb(process.processId());
                if (trace)
                    traceMemory(process.processId());
                process.kill();
                process.waitForFinished();
                return run;
            }
        }
    }
    process.kill();
    process.waitForFinished();
    return run;
}

double medianOf(const QList<double> &values)
{
    return median(std::vector<double>(values.cbegin(), values.cend()));
}

// Stops the bench when a run drew no frame or timed another screen's first frame.
void check(const Run &run, const char *what, bool launchScreen)
{
    if (run.firstFrameMs < 0) {
        std::fprintf(stderr, "bench_startup: %s drew no frame within 20 s\n", what);
        std::exit(1);
    }
    if (launchScreen && run.firstScreen != "LaunchPage") {
        std::fprintf(stderr,
                     "bench_startup: %s's first frame showed \"%s\", not the launch screen\n", what,
                     run.firstScreen.constData());
        std::exit(1);
    }
}

// An empty keyring, or the record of a class signed in through the endpoints.
void storeRecord(bool signedIn)
{
    if (signedIn)
        signIn();
    else
        runTask(LoginData::clear());
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same names as Corvasse, so both read the same stored record.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvasse"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvasse"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const QString binaries = QStringLiteral(CORVASSE_BINARY_DIR);
    const QString corvasse = binaries + QStringLiteral("/host/Corvasse");
    const QString bare = binaries + QStringLiteral("/bench/bench_bare_window");

    PracticeServerProcess server;
    if (!server.start(practiceServerOptions(k1, k2))) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString baseUrl = server.baseUrl().toString();
    qputenv("CORVASSE_SERVER_URL", baseUrl.toUtf8());
    qputenv("CORVASSE_K1", k1.toBase64());
    Settings::setCurrent({ server.baseUrl(), QString::fromLatin1(k1.toBase64()), {} });
    Platform::registerPreferences(std::make_unique<SettingsPreferencesStore>());
    Platform::registerSecureStore(std::make_unique<KeychainSecureStore>());

    std::printf("start-up, offscreen, %d pairs of runs in random order, medians (practice server "
                "%s)\n",
                runs, qPrintable(baseUrl));
    std::printf("%-16s %12s %12s %8s %12s %14s %10s\n", "case", "bare ms", "Corvasse ms", "ratio",
                "screen ms", "Corvasse MB", "bare MB");
    struct Case
    {
        const char *name;
        bool signedIn;
        QByteArray screenLine;
    };
    // The login screen asks for its captcha; the home screen reads the record's pairing code.
    const Case cases[] = { { "empty keyring", false, "PATH: /base/captcha" },
                           { "stored record", true, "user code:" } };
    for (const Case &c : cases) {
        storeRecord(c.signedIn);
        QList<double> bareFrames, appFrames, screenFrames, appPeaks, barePeaks;
        for (int i = 0; i < runs; ++i) {
            Run floor;
            Run app;
            if (QRandomGenerator::global()->bounded(2) == 0) {
                floor = measure(bare, {}, {});
                app = measure(corvasse, {}, c.screenLine);
            } else {
                app = measure(corvasse, {}, c.screenLine);
                floor = measure(bare, {}, {});
            }
            check(floor, "the bare window", false);
            check(app, "Corvasse", true);
            if (app.screenFrameMs < 0) {
                std::fprintf(stderr, "bench_startup: Corvasse never drew its %s screen\n",
                             c.signedIn ? "home" : "login");
                return 1;
            }
            bareFrames.append(floor.firstFrameMs);
            barePeaks.append(floor.peakMb);
            appFrames.append(app.firstFrameMs);
            screenFrames.append(app.screenFrameMs);
            appPeaks.append(app.peakMb);
        }
        const double floorMs = medianOf(bareFrames);
        const double appMs = medianOf(appFrames);
        std::printf("%-16s %12.1f %12.1f %7.2fx %12.1f %14.1f %10.1f\n", c.name, floorMs, appMs,
                    appMs / floorMs, medianOf(screenFrames), medianOf(appPeaks),
                    medianOf(barePeaks));
    }
    std::printf("targets: ratio <= 1.15x; peak at the login screen <= bare + 20 MB, at the home "
                "screen <= bare + 35 MB\n");
    storeRecord(false);
    return 0;
}
