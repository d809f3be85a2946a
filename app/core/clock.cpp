// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "clock.h"

#include <QTimer>
#include <chrono>

namespace {
// Supplies time readings and one-shot callbacks, from the system or from a queue advanced by hand,
// and builds a repeating timer on them. Clock::instance() returns the installed clock, or a shared
// SystemClock when there is none. Both clocks drop a callback from their records before running
// it, so it may itself schedule or cancel.
Clock *g_installed = nullptr;

SystemClock &systemClock()
{
    static SystemClock clock;
    return clock;
}
} // namespace

Clock &Clock::instance()
{
    return g_installed ? *g_installed : systemClock();
}

void Clock::install(Clock *clock)
{
    g_installed = clock;
}

SystemClock::~SystemClock()
{
    for (auto &[id, timer] : m_timers)
        delete timer;
}

qint64 SystemClock::nowUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 SystemClock::steadyUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

Clock::TimerId SystemClock::schedule(qint64 delayMs, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, id, timer, callback = std::move(callback)] {
                         // Forgotten first, so cancel(id) from inside the callback finds nothing.
                         // The timer is still emitting its signal here, hence deleteLater()
                         // instead of delete.
                         m_timers.erase(id);
                         timer->deleteLater();
                         callback();
                     });
    m_timers.emplace(id, timer);
    timer->start(int(std::max<qint64>(0, delayMs)));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        it->second->stop();
        it->second->deleteLater();
        m_timers.erase(it);
    }
}

VirtualClock::VirtualClock(const QDateTime &start) : m_nowUs(start.toMSecsSinceEpoch() * 1000) { }

Clock::TimerId VirtualClock::schedule(qint64 delayMs, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    // Keyed by due time in microseconds: at steady time 5000000, a 20 ms delay with 3 ms lateness
    // gives 5023000. Equal keys keep their scheduling order.
    m_queue.emplace(m_steadyUs + std::max<qint64>(0, delayMs) * 1000 + m_lateUs,
                    Entry { id, std::move(callback) });
    return id;
}

void VirtualClock::cancel(TimerId id)
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->second.id == id) {
            m_queue.erase(it);
            return;
        }
    }
}

void VirtualClock::advanceUs(qint64 us)
{
    const qint64 target = m_steadyUs + us;
    // Callbacks may schedule further callbacks; those due before the target run in this call too.
    while (!m_queue.empty() && m_queue.begin()->first <= target) {
        auto node = m_queue.extract(m_queue.begin());
        const qint64 step = std::max<qint64>(0, node.key() - m_steadyUs);
        m_steadyUs += step;
        m_nowUs += step;
        node.mapped().callback();
    }
    // Covers the stretch after the last callback. Adding a distance preserves a wall time that a
    // callback has set.
    m_nowUs += target - m_steadyUs;
    m_steadyUs = target;
}

void VirtualClock::setNow(const QDateTime &time)
{
    m_nowUs = time.toMSecsSinceEpoch() * 1000;
}

PeriodicTimer::PeriodicTimer(QObject *parent) : QObject(parent) { }

PeriodicTimer::~PeriodicTimer()
{
    stop();
}

void PeriodicTimer::start(qint64 intervalMs)
{
    stop();
    // At least 1 ms, since arm() divides by the interval.
    m_intervalMs = std::max<qint64>(1, intervalMs);
    m_active = true;
    // Kept so that stop() cancels on the clock that issued the id, even if another has been
    // installed since.
    m_clock = &Clock::instance();
    m_startUs = m_clock->steadyUs();
    m_ticks = 0;
    arm();
}

void PeriodicTimer::stop()
{
    if (m_pending)
        m_clock->cancel(m_pending);
    m_pending = 0;
    m_active = false;
}

void PeriodicTimer::arm()
{
    // The next tick due after the present moment.
    const qint64 intervalUs = m_intervalMs * 1000;
    const qint64 sinceStartUs = m_clock->steadyUs() - m_startUs;
    // With a 1000 ms interval and tick 1 running 3200 ms after the start, max(1, 3) + 1 gives tick
    // 4, due in 800 ms. Including m_ticks keeps a tick that ran early from being scheduled twice.
    m_ticks = std::max(m_ticks, sinceStartUs / intervalUs) + 1;
    const qint64 waitUs = m_startUs + m_ticks * intervalUs - m_clock->steadyUs();
    m_pending = m_clock->schedule((waitUs + 999) / 1000, [this] {
        m_pending = 0;
        // Rearmed before the signal because a slot may stop or delete this timer; arming
        // afterwards would revive a stopped timer or touch a destroyed one.
        arm();
        Q_EMIT timeout();
    });
}
