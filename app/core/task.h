// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console.h"
#include "errors.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// How an awaited task ended: with its value, or with the failure it raised. `settle` produces
// one, so a flow can await a step, check that its owner is still alive, and then act on either
// ending without a `try` around the wait.
//
// (g++ 12 miscompiles `co_return` inside a `try` block — the block's locals are destroyed twice or
// never — and a `catch` handler cannot `co_await`; this is the one place that catches an awaited
// failure. scripts/check-coroutines rejects the first shape anywhere.)
template<typename T = void> class [[nodiscard]] Outcome
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    static Outcome success(Stored value = {})
    {
        Outcome outcome;
        outcome.m_value.emplace(std::move(value));
        return outcome;
    }
    static Outcome failure(std::exception_ptr failure)
    {
        Outcome outcome;
        outcome.m_failure = std::move(failure);
        return outcome;
    }

    bool succeeded() const { return !m_failure; }
    explicit operator bool() const { return succeeded(); }

    // The value of a task that succeeded.
    const Stored &value() const &requires(!std::is_void_v<T>) { return *m_value; }
    Stored &&value() && requires(!std::is_void_v<T>) { return std::move(*m_value); }

    // The failure of a task that failed (null when it succeeded), and its description.
    std::exception_ptr error() const { return m_failure; }
    QString errorText() const { return describeError(m_failure); }

    // Raises the failure again, if there was one.
    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    Outcome() = default;
    std::optional<Stored> m_value;
    std::exception_ptr m_failure;
};

// Awaits `task` and reports how it ended; never fails itself.
template<typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    std::optional<Outcome<T>> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome = Outcome<T>::success();
        } else {
            outcome = Outcome<T>::success(co_await std::move(task));
        }
    } catch (...) {
        outcome = Outcome<T>::failure(std::current_exception());
    }
    co_return std::move(*outcome);
}

// Starts `task` without waiting for it ("start X without waiting"). The task keeps running after
// this returns; a failure it raises is printed with `what`, never silently lost.
template<typename T> void detach(QCoro::Task<T> &&task, QString what)
{
    [](QCoro::Task<T> running, QString label) -> QCoro::Task<> {
        const Outcome<T> outcome = co_await settle(std::move(running));
        if (!outcome)
            Console::print(label + QStringLiteral(" failed: ") + outcome.errorText());
    }(std::move(task), std::move(what));
}

// Awaits `task`; when it fails, prints `prefix` followed by the failure's description and raises
// the same failure again.
template<typename T> QCoro::Task<T> printingFailure(QString prefix, QCoro::Task<T> task)
{
    Outcome<T> outcome = co_await settle(std::move(task));
    if (!outcome) {
        Console::print(prefix + outcome.errorText());
        outcome.rethrow();
    }
    if constexpr (!std::is_void_v<T>)
        co_return std::move(outcome).value();
}
