// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>

// Starts `work` on Qt's global thread pool and gives its future: `co_await` it to resume the flow,
// on the flow's own thread, with the result or the failure `work` raised. For work on values the
// worker holds its own copies of (implicitly shared values may be copied in: their counts are
// atomic), so that the UI thread goes on with something else meanwhile.
template<typename Work, typename Result = std::invoke_result_t<Work>>
QFuture<Result> startOnWorkerThread(Work work)
{
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
