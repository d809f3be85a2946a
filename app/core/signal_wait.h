// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "clock.h"

#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>

// `co_await SignalWait<T>(sender, &Sender::signal, timeoutMs, owner)`: waits for the next emission
// of a signal with one argument, for at most `timeoutMs` on the clock. Resumes with the argument,
// or with nothing when the time ran out or the sender or the waiting `owner` was destroyed first.
// The wait lets go of the signal and the clock before the flow goes on, and when the flow is
// destroyed while it waits.
template<typename T> class SignalWait
{
public:
    template<typename Sender, typename Arg>
    SignalWait(Sender *sender, void (Sender::*signal)(Arg), qint64 timeoutMs,
               QObject *owner = nullptr)
        : m_sender(sender), m_owner(owner), m_timeoutMs(timeoutMs)
    {
        m_connect = [signal](QObject *from, QObject *context, std::function<void(T)> take) {
            QObject::connect(static_cast<Sender *>(from), signal, context,
                             [take = std::move(take)](Arg value) { take(T(value)); });
        };
    }
    ~SignalWait() { release(); }
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;
    // Moved only before the wait begins (as co_await takes it in).
    SignalWait(SignalWait &&) noexcept = default;
    SignalWait &operator=(SignalWait &&) = delete;

    bool await_ready() const noexcept { return !m_sender || m_timeoutMs <= 0; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_context = std::make_unique<QObject>();
        QObject *context = m_context.get();
        m_connect(m_sender, context, [this, waiting](T value) {
            m_value = std::move(value);
            finish(waiting);
        });
        QObject::connect(m_sender, &QObject::destroyed, context,
                         [this, waiting] { finish(waiting); });
        if (m_owner)
            QObject::connect(m_owner, &QObject::destroyed, context,
                             [this, waiting] { finish(waiting); });
        m_clock = &Clock::instance();
        m_timer = m_clock->schedule(m_timeoutMs, [this, waiting] {
            m_timer = 0;
            finish(waiting);
        });
    }
    std::optional<T> await_resume() { return std::move(m_value); }

private:
    // Before resuming: the flow may go on to end, and this wait with it.
    void finish(std::coroutine_handle<> waiting)
    {
        release();
        waiting.resume();
    }
    void release()
    {
        if (m_context && m_sender)
            QObject::disconnect(m_sender, nullptr, m_context.get(), nullptr);
        if (m_context && m_owner)
            QObject::disconnect(m_owner, nullptr, m_context.get(), nullptr);
        if (m_timer && m_clock)
            m_clock->cancel(m_timer);
        m_timer = 0;
    }

    QPointer<QObject> m_sender;
    QPointer<QObject> m_owner;
    qint64 m_timeoutMs;
    std::function<void(QObject *, QObject *, std::function<void(T)>)> m_connect;
    std::unique_ptr<QObject> m_context;
    Clock *m_clock = nullptr;
    Clock::TimerId m_timer = 0;
    std::optional<T> m_value;
};
