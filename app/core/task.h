#pragma once

#include "console.h"
#include "errors.h"

#include <QCoro/QCoroTask>

// Starts `task` without waiting for it ("start X without waiting"). The task keeps running after
// this returns; a failure it raises is printed with `what`, never silently lost.
template<typename T>
void detach(QCoro::Task<T> &&task, QString what)
{
    [](QCoro::Task<T> running, QString label) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            Console::print(label + QStringLiteral(" failed: ") + describeError(std::current_exception()));
        }
    }(std::move(task), std::move(what));
}
