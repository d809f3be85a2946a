// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "channel/web_socket_service.h"
#include "core/broadcast.h"
#include "core/clock.h"
#include "home/log_model.h"
#include "home/segment_model.h"
#include "models/practice_events.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

// Times a student's answer: 15 minutes counted down in whole seconds of the steady clock (a tick
// shows the seconds gone since the run started, not a count of ticks), paused and
// resumed, split into segments, and stopped when the unit ends, which reports the unit as
// completed. Every action is mirrored to the student client as a "timer" message, and every action
// but reset goes to the system log it is given. The home screen owns one and releases it when it
// goes.
class Countdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen creates its countdown")
    Q_PROPERTY(qint64 totalSeconds READ totalSeconds CONSTANT)
    Q_PROPERTY(qint64 remainingSeconds READ remainingSeconds NOTIFY stateChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY stateChanged)
    Q_PROPERTY(bool isStopped READ isStopped NOTIFY stateChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY stateChanged)
    Q_PROPERTY(SegmentModel *segments READ segments CONSTANT)

public:
    static constexpr qint64 fullSeconds = 900;
    static constexpr qint64 tickMs = 1000;

    Countdown(WebSocketService &channel, LogModel &log, QObject *parent = nullptr);
    ~Countdown() override;

    // The new remaining seconds after each tick, and 900 on reset.
    Broadcast<qint64> &tickStream() { return m_tickController; }
    // True on start; false on pause, stop, reset and when the time has run out.
    Broadcast<bool> &runningStream() { return m_runningController; }
    // Every segment length as text after each recorded mark; an empty list on reset.
    Broadcast<QStringList> &segmentsStream() { return m_segmentsController; }

    qint64 totalSeconds() const { return m_totalSeconds; }
    qint64 remainingSeconds() const { return m_remainingSeconds; }
    bool isRunning() const { return m_isRunning; }
    bool isStopped() const { return m_isStopped; }
    bool isFinished() const { return m_isFinished; }
    const QList<qint64> &segmentDurations() const { return m_segmentDurations; }
    SegmentModel *segments() { return &m_segments; }

    // The start/pause toggle; refused once stopped, until reset.
    Q_INVOKABLE void startOrResume();
    // Back to 900 seconds, no segments, not running and not stopped.
    Q_INVOKABLE void reset();
    // Records the segment since the previous mark (or the start), while running.
    Q_INVOKABLE void markSegment();
    // Ends the unit `unitId` and reports it as completed; finishes with the server's answer and
    // fails with it. An id of 0 or less is ignored.
    QCoro::Task<> stop(qint64 unitId);
    // The screen is gone: no more ticks, and the three streams end.
    void release();

    // "m:ss": whole minutes without leading zeros, seconds as two digits.
    static QString formatSegment(qint64 seconds);

Q_SIGNALS:
    void stateChanged();
    // Each operation, after it has taken effect: start, resume, pause, segment mark, stop of a
    // unit, reset. Ticks and the time running out are not operations.
    void actionTaken(const CountdownAction &action);

private:
    void startTimer();
    void pause();
    void tick();
    // Brings the remaining seconds up to the steady clock while running.
    void followTheClock();
    void setRunning(bool running);
    void log(const QString &text);
    void send(ChannelProtocol::TimerAction action);
    void announce(CountdownAction::Kind kind, std::optional<qint64> segmentMs = std::nullopt);

    Broadcast<qint64> m_tickController;
    Broadcast<bool> m_runningController;
    Broadcast<QStringList> m_segmentsController;
    WebSocketService &m_channel;
    QPointer<LogModel> m_log;
    PeriodicTimer m_timer;
    const qint64 m_totalSeconds = fullSeconds;
    bool m_isRunning = false;
    bool m_isStopped = false;
    bool m_isFinished = false;
    qint64 m_remainingSeconds = fullSeconds;
    qint64 m_lastMarkSeconds = fullSeconds;
    qint64 m_runStartMs = 0; // steady time the present run started at
    qint64 m_remainingAtRunStart = fullSeconds;
    bool m_hasRun = false; // started since the last reset: a start resumes
    QList<qint64> m_segmentDurations;
    SegmentModel m_segments;
};
