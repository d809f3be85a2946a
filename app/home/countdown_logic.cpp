// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "countdown_logic.h"

#include "api/exam_api.h"

namespace {
QCoro::Task<> nothingToReport()
{
    co_return;
}

// Free-standing, so the answer may arrive after the countdown is gone.
QCoro::Task<> reportCompleted(qint64 unitId)
{
    QJsonObject params;
    params.insert(QStringLiteral("unit_id"), unitId);
    co_await ExamApi::completeUnit(std::move(params));
}
} // namespace

Countdown::Countdown(WebSocketService &channel, LogModel &log, QObject *parent)
    : QObject(parent), m_channel(channel), m_log(&log)
{
    connect(&m_timer, &PeriodicTimer::timeout, this, &Countdown::tick);
    // Nobody can listen yet, so these reach no one.
    m_runningController.add(false);
    m_segmentsController.add({});
    // The list on screen follows the latest announced segments.
    m_segmentsController.listen(this,
                                [this](const QStringList &texts) { m_segments.replace(texts); });
}

Countdown::~Countdown()
{
    release();
}

void Countdown::startOrResume()
{
    if (m_isStopped)
        return;
    if (m_isRunning)
        pause();
    else
        startTimer();
}

void Countdown::startTimer()
{
    log(QStringLiteral("开始计时"));
    m_isFinished = false;
    setRunning(true);
    m_runStartMs = Clock::instance().steadyMs();
    m_remainingAtRunStart = m_remainingSeconds;
    m_timer.start(tickMs);
    send(ChannelProtocol::TimerAction::start);
    announce(m_hasRun ? CountdownAction::Kind::resumed : CountdownAction::Kind::started);
    m_hasRun = true;
}

void Countdown::tick()
{
    if (m_remainingSeconds > 0) {
        followTheClock();
        return;
    }
    // Run out: nothing logged or sent, and the unit stays open.
    m_timer.stop();
    setRunning(false);
}

void Countdown::followTheClock()
{
    if (!m_isRunning)
        return;
    // The whole seconds gone since this run started, by the steady clock: a late tick shows the
    // time as it is, and no delay of a tick adds to the teacher's minutes. A tick runs on or just
    // after its second; the tolerance keeps one that comes a hair early from showing the second
    // before.
    constexpr qint64 toleranceMs = 50;
    const qint64 gone = (Clock::instance().steadyMs() - m_runStartMs + toleranceMs) / tickMs;
    const qint64 remaining = std::max<qint64>(0, m_remainingAtRunStart - gone);
    if (remaining >= m_remainingSeconds)
        return;
    m_remainingSeconds = remaining;
    Q_EMIT stateChanged();
    m_tickController.add(m_remainingSeconds);
}

void Countdown::pause()
{
    followTheClock();
    log(QStringLiteral("暂停计时"));
    m_isFinished = false;
    setRunning(false);
    m_timer.stop();
    send(ChannelProtocol::TimerAction::pause);
    announce(CountdownAction::Kind::paused);
}

void Countdown::reset()
{
    m_isStopped = false;
    m_timer.stop();
    m_isRunning = false;
    m_isFinished = false;
    m_remainingSeconds = fullSeconds;
    m_lastMarkSeconds = fullSeconds;
    m_segmentDurations.clear();
    m_hasRun = false;
    Q_EMIT stateChanged();
    m_runningController.add(false);
    m_tickController.add(fullSeconds);
    m_segmentsController.add({});
    send(ChannelProtocol::TimerAction::reset);
    announce(CountdownAction::Kind::reset);
}

QCoro::Task<> Countdown::stop(qint64 unitId)
{
    if (unitId <= 0)
        return nothingToReport();
    followTheClock();
    log(QStringLiteral("停止计时 - 单元ID: ") + QString::number(unitId));
    m_timer.stop();
    m_isStopped = true;
    m_isFinished = true;
    setRunning(false);
    send(ChannelProtocol::TimerAction::stop);
    announce(CountdownAction::Kind::stopped);
    // The remaining seconds stay, so the used time can still be read.
    return reportCompleted(unitId);
}

void Countdown::markSegment()
{
    followTheClock();
    log(QStringLiteral("标记分段计时"));
    std::optional<qint64> segmentMs;
    if (m_isRunning) {
        segmentMs = (m_lastMarkSeconds - m_remainingSeconds) * tickMs;
        m_segmentDurations.append(m_lastMarkSeconds - m_remainingSeconds);
        m_lastMarkSeconds = m_remainingSeconds;
        QStringList texts;
        for (const qint64 length : std::as_const(m_segmentDurations))
            texts.append(formatSegment(length));
        m_segmentsController.add(texts);
    }
    send(ChannelProtocol::TimerAction::segment);
    announce(CountdownAction::Kind::segment, segmentMs);
}

void Countdown::release()
{
    m_timer.stop();
    m_tickController.close();
    m_runningController.close();
    m_segmentsController.close();
}

QString Countdown::formatSegment(qint64 seconds)
{
    return QString::number(seconds / 60) + u':'
        + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void Countdown::setRunning(bool running)
{
    m_isRunning = running;
    Q_EMIT stateChanged();
    m_runningController.add(running);
}

void Countdown::log(const QString &text)
{
    if (m_log)
        m_log->add(text);
}

void Countdown::send(ChannelProtocol::TimerAction action)
{
    m_channel.sendMessage(ChannelProtocol::timer(action));
}

void Countdown::announce(CountdownAction::Kind kind, std::optional<qint64> segmentMs)
{
    // The time as the countdown counts it: whole seconds, which a pause keeps.
    const Clock &clock = Clock::instance();
    Q_EMIT actionTaken(CountdownAction { kind, m_remainingSeconds * tickMs,
                                         (m_totalSeconds - m_remainingSeconds) * tickMs, segmentMs,
                                         clock.now(), clock.steadyMs() });
}
