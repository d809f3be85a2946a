#pragma once

#include "console.h"
#include "errors.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

// Starts `task` without waiting for it ("start X without waiting"). The task keeps running after
// this returns; a failure it raises is printed with `what`, never silently lost.
template<typename T> void detach(QCoro::Task<T> &&task, QString what)
{
    [](QCoro::Task<T> running, QString label) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            Console::print(label + QStringLiteral(" failed: ")
                           + describeError(std::current_exception()));
        }
    }(std::move(task), std::move(what));
}

// Awaits `task`; when it fails, prints `prefix` followed by the failure's description and raises
// the same failure again.
//
// (g++ 12 miscompiles `co_return` inside a `try` block — the block's locals are destroyed twice or
// never — so coroutines here catch into a variable and return after the block.)
template<typename T> QCoro::Task<T> printingFailure(QString prefix, QCoro::Task<T> task)
{
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result = true;
        } else {
            result = co_await std::move(task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Console::print(prefix + describeError(failure));
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*result);
}
