// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/errors.h"
#include "core/task.h"

#include <QColor>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QtTest>
#include <memory>
#include <optional>

// Runs `task` to its end on the event loop (at most `timeoutMs` of real time) and returns its
// value, rethrowing its failure. Unlike QCoro::waitFor it does not hang when the task throws.
template<typename T> T runTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    // Shared, so a task that outlives a timed-out wait writes into live memory.
    const auto outcome = std::make_shared<std::optional<Outcome<T>>>();
    [](QCoro::Task<T> inner, std::shared_ptr<std::optional<Outcome<T>>> end) -> QCoro::Task<> {
        end->emplace(co_await settle(std::move(inner)));
    }(std::move(task), outcome);
    QDeadlineTimer deadline(timeoutMs);
    while (!*outcome && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!*outcome)
        throw AppError(QStringLiteral("test: task did not finish in time"));
    (*outcome)->rethrow();
    if constexpr (!std::is_void_v<T>)
        return std::move(**outcome).value();
}

// The failure text of `task`, or a null QString when it succeeded.
template<typename T> QString failureOf(QCoro::Task<T> task, int timeoutMs = 30000)
{
    try {
        runTask(std::move(task), timeoutMs);
    } catch (const std::exception &e) {
        return describeError(e);
    }
    return {};
}

class LogModel;
// The messages of a system log, oldest entry first.
QStringList loggedMessages(const LogModel &log);

class QQuickItem;
class QQuickWindow;
// The first visible-or-not item named `objectName` in the window's item tree (depth first). Items
// made by a Repeater or Loader are found too, which QObject::findChild misses.
QQuickItem *findItem(QQuickWindow *window, const QString &objectName);
QQuickItem *findItem(QQuickItem *root, const QString &objectName);

// The colour drawn at `point` (in the window's units) of `shot`, a picture of the whole window.
// Scaled by the picture's size: a grab reports a pixel ratio of 1 at fractional scale factors.
QColor colourAt(const QImage &shot, const QQuickWindow *window, QPointF point);

// Where tests write screenshots and other artefacts (created on demand).
QString artifactPath(const QString &fileName);
