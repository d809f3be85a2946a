#pragma once

#include "core/errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QtTest>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// Runs `task` to its end on the event loop (at most `timeoutMs` of real time) and returns its
// value, rethrowing its failure. Unlike QCoro::waitFor it does not hang when the task throws.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    [](QCoro::Task<T> inner, bool &finished, std::exception_ptr &error, auto &value) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                value = true;
            } else {
                value = co_await std::move(inner);
            }
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    }(std::move(task), done, failure, result);
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!done)
        throw AppError(QStringLiteral("test: task did not finish in time"));
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The failure text of `task`, or a null QString when it succeeded.
template<typename T>
QString failureOf(QCoro::Task<T> task, int timeoutMs = 30000)
{
    try {
        runTask(std::move(task), timeoutMs);
    } catch (const std::exception &e) {
        return describeError(e);
    }
    return {};
}

class QQuickItem;
class QQuickWindow;
// The first visible-or-not item named `objectName` in the window's item tree (depth first). Items
// made by a Repeater or Loader are found too, which QObject::findChild misses.
QQuickItem *findItem(QQuickWindow *window, const QString &objectName);
QQuickItem *findItem(QQuickItem *root, const QString &objectName);

// Where tests write screenshots and other artefacts (created on demand).
QString artifactPath(const QString &fileName);
