#pragma once

#include <QDateTime>
#include <QObject>
#include <coroutine>
#include <functional>
#include <map>

// The one source of time. Production reads the system clock and schedules with QTimer; tests
// install a VirtualClock and advance it, so a 15-minute countdown or a 7-day expiry runs in
// milliseconds. Nothing outside this file reads the system time or starts a QTimer.
class Clock
{
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    // Microseconds since the Unix epoch.
    virtual qint64 nowUs() const = 0;
    // Runs `callback` once, `delayMs` from now, on the UI thread. Returns an id for cancel().
    virtual TimerId schedule(qint64 delayMs, std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    qint64 nowMs() const { return nowUs() / 1000; }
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
    TimerId schedule(qint64 delayMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId m_nextId = 1;
    std::map<TimerId, class QTimer *> m_timers;
};

// A clock that stands still until a test advances it; due callbacks run in time order, each with
// the clock showing its due time.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(const QDateTime &start = QDateTime(QDate(2026, 3, 1), QTime(8, 30)));

    qint64 nowUs() const override { return m_nowUs; }
    TimerId schedule(qint64 delayMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    void advanceMs(qint64 ms) { advanceUs(ms * 1000); }
    void advanceUs(qint64 us);
    void setNow(const QDateTime &time);
    int pendingCount() const { return int(m_queue.size()); }

private:
    struct Entry
    {
        TimerId id;
        std::function<void()> callback;
    };
    qint64 m_nowUs;
    TimerId m_nextId = 1;
    std::multimap<qint64, Entry> m_queue;
};

// A repeating timer on the clock; emits timeout() every interval until stopped or destroyed.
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
    bool m_active = false;
    Clock *m_clock = nullptr; // the clock the pending tick was scheduled on
    Clock::TimerId m_pending = 0;
};
