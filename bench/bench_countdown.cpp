// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The countdown on the real clock while the UI thread is kept busy: every 2.3 seconds the thread
// spends 600 ms on other work (sorting a large array, as deciphering a unit or laying out a long
// list would hold it), so most ticks cannot run when they are due. Printed per minute: how far the
// time shown lags behind a monotonic clock (the least lag of the minute's ticks: how late the
// shown seconds are, whatever a single tick's delay), and that lag extrapolated to 15 minutes.
// The baseline is the monotonic clock itself: a display that keeps time lags by no more than the
// delivery of a tick, and never more as the minutes go on. Target: under 20 ms after 15 minutes.
//
//   bench_countdown [minutes]   (default 2)

#include "channel/web_socket_service.h"
#include "core/clock.h"
#include "core/console.h"
#include "home/countdown_logic.h"
#include "home/log_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {
constexpr qint64 busyEveryMs = 2300;
constexpr qint64 busyForMs = 600;

// Holds the thread for `ms` with real work.
void keepBusy(qint64 ms, std::mt19937 &random)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<quint32> values(200'000);
    while (timer.elapsed() < ms) {
        std::generate(values.begin(), values.end(), random);
        std::sort(values.begin(), values.end());
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 2;
    // The channel is not open: the countdown's messages only print; keep them off the figures.
    Console::setSink([](const QString &) {});

    LogModel log;
    Countdown countdown(WebSocketService::instance(), log);
    std::vector<qint64> lagOfMinute(size_t(minutes), std::numeric_limits<qint64>::max());
    // The monotonic clock the time shown is held against, apart from the application's clock.
    QElapsedTimer monotonic;
    QObject::connect(&countdown, &Countdown::stateChanged, &app, [&] {
        if (!countdown.isRunning())
            return;
        const qint64 trueMs = monotonic.elapsed();
        const qint64 shownMs = (Countdown::fullSeconds - countdown.remainingSeconds()) * 1000;
        const size_t minute = size_t(trueMs / 60'000);
        if (minute < lagOfMinute.size())
            lagOfMinute[minute] = std::min(lagOfMinute[minute], trueMs - shownMs);
        if (trueMs >= minutes * 60'000)
            app.quit();
    });

    std::mt19937 random(42);
    std::function<void()> busy = [&] {
        keepBusy(busyForMs, random);
        Clock::instance().schedule(busyEveryMs, busy);
    };
    Clock::instance().schedule(busyEveryMs, busy);
    monotonic.start();
    countdown.startOrResume();
    app.exec();

    std::printf("bench_countdown: the real clock, the UI thread busy %lld ms of every %lld ms, "
                "%d minutes\n",
                busyForMs, busyEveryMs, minutes);
    std::printf("minute  lag of the time shown behind the monotonic clock\n");
    for (size_t minute = 0; minute < lagOfMinute.size(); ++minute)
        std::printf("%6zu  %lld ms\n", minute + 1, lagOfMinute[minute]);
    // The lag grows by about the same each minute when ticks are counted; extrapolated from the
    // growth per minute over the run.
    const double perMinute = minutes > 1
        ? double(lagOfMinute.back() - lagOfMinute.front()) / double(minutes - 1)
        : double(lagOfMinute.back());
    const double at15 = double(lagOfMinute.front()) + perMinute * 15.0;
    std::printf("lag after 15 minutes (extrapolated): %.0f ms; target < 20 ms: %s\n", at15,
                at15 < 20 ? "met" : "missed");
    return 0;
}
