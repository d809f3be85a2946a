// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDateTime>
#include <QObject>
#include <coroutine>
#include <functional>
#include <map>

// The one source of time. Production reads the system clock and schedules with QTimer; tests
// install a VirtualClock and advance it, so a 15-minute countdown or a 7-day expiry runs in
// milliseconds. Nothing outside this file reads the system time or starts a QTimer.
//
// Two readings: the wall time (nowUs, now), for times of day shown and dates stored, which jumps
// when the system's time is set; and the steady time (steadyUs), which only ever moves on, for
// every duration and deadline.
class Clock
{
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    // Microseconds since the Unix epoch.
    virtual qint64 nowUs() const = 0;
    // Microseconds on a clock that never goes back, from an arbitrary start.
    virtual qint64 steadyUs() const = 0;
    // Runs `callback` once, `delayMs` from now, on the UI thread. Returns an id for cancel().
    virtual TimerId schedule(qint64 delayMs, std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    qint64 nowMs() const { return nowUs() / 1000; }
    qint64 steadyMs() const { return steadyUs() / 1000; }
    // The present local date and time (millisecond precision).
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    // `co_await Clock::instance().delay(1000);` resumes the coroutine one second later.
    struct Delay
    {
        Clock *clock;
        qint64 ms;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            clock->schedule(ms, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept { }
    };
    Delay delay(qint64 ms) { return Delay { this, ms }; }

    static Clock &instance();
    // Installs `clock` process-wide (not owned); nullptr restores the system clock.
    static void install(Clock *clock);
};

class SystemClock final : public Clock
{
public:
    ~SystemClock() override;
    qint64 nowUs() const override;
    qint64 steadyUs() const override;
    TimerId schedule(qint64 delayMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId m_nextId = 1;
    std::map<TimerId, class QTimer *> m_timers;
};

// A clock that stands still until a test advances it; due callbacks run in time order, each with
// the clock showing the time it runs at. Its steady time moves with advanceMs only; setNow moves
// the wall time alone, as setting the system's time would. With a lateness set, every callback
// runs that long after its due time, as on a busy UI thread.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(const QDateTime &start = QDateTime(QDate(2026, 3, 1), QTime(8, 30)));

    qint64 nowUs() const override { return m_nowUs; }
    qint64 steadyUs() const override { return m_steadyUs; }
    TimerId schedule(qint64 delayMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    void advanceMs(qint64 ms) { advanceUs(ms * 1000); }
    void advanceUs(qint64 us);
    void setNow(const QDateTime &time);
    // Callbacks scheduled from now on run `lateMs` after they are due.
    void setLateness(qint64 lateMs) { m_lateUs = lateMs * 1000; }
    int pendingCount() const { return int(m_queue.size()); }

private:
    struct Entry
    {
        TimerId id;
        std::function<void()> callback;
    };
    qint64 m_nowUs;
    qint64 m_steadyUs = 0;
    qint64 m_lateUs = 0;
    TimerId m_nextId = 1;
    std::multimap<qint64, Entry> m_queue; // by steady time
};

// A repeating timer on the clock's steady time; emits timeout() every interval until stopped or
// destroyed. Ticks are due at start + n intervals, whenever the one before ran: a late tick does
// not push the later ones back, and ticks missed altogether are not made up for in a burst.
class PeriodicTimer : public QObject
{
    Q_OBJECT
public:
    explicit PeriodicTimer(QObject *parent = nullptr);
    ~PeriodicTimer() override;

    void start(qint64 intervalMs);
    void stop();
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void timeout();

private:
    void arm();

    qint64 m_intervalMs = 0;
    qint64 m_startUs = 0; // steady time of the start
    qint64 m_ticks = 0; // ticks due so far
    bool m_active = false;
    Clock *m_clock = nullptr; // the clock the pending tick was scheduled on
    Clock::TimerId m_pending = 0;
};
