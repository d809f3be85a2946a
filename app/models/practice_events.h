// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

// What happens in a practice, as the home screen's controllers announce it: plain values, built
// where the fact is first known and handed to whoever listens (the practice records). Wall times
// (`at`) are for showing the time of day and the date; every duration comes from the clock's
// steady time (`steadyMs`), which never jumps when the system's time is set.

// A practice began: the chosen unit's questions are shown to the teacher.
struct PracticeStart
{
    QString classId;
    qint64 examId = 0;
    QString examName;
    qint64 studentId = 0;
    QString studentName;
    QString jobCode;
    QString position; // the post the student applies for (the reply's "job_name")
    qint64 unitId = 0;
    QString unitName;
    QDateTime at;
    qint64 steadyMs = 0;
};

// The question at `index` of the shown list became the current one (the first one too).
struct QuestionShown
{
    int index = 0;
    QString title; // as the list shows it
    QDateTime at;
    qint64 steadyMs = 0;
};

// One operation of the countdown, with the time it showed at that moment.
struct CountdownAction
{
    enum class Kind { started, paused, resumed, segment, stopped, reset };

    Kind kind = Kind::started;
    qint64 remainingMs = 0;
    qint64 usedMs = 0;
    // The segment recorded by a segment mark; none when the countdown was not running, where a
    // mark records nothing.
    std::optional<qint64> segmentMs;
    QDateTime at;
    qint64 steadyMs = 0;
};

// How a practice ended.
struct PracticeEnd
{
    enum class Reason {
        reported, // stopped, and the server took the report of the unit
        reportRefused, // stopped, and the server refused the report (detail: its reason)
        replacedByPull, // the exam was pulled for the next student while the unit was open
        signedOut, // the login screen came while the unit was open
        windowClosed, // the home screen went (the window closed) while the unit was open
        interrupted, // found unfinished when the records were next opened
    };

    Reason reason = Reason::reported;
    QString detail;
    QDateTime at;
    qint64 steadyMs = 0;
};

Q_DECLARE_METATYPE(PracticeStart)
Q_DECLARE_METATYPE(QuestionShown)
Q_DECLARE_METATYPE(CountdownAction)
Q_DECLARE_METATYPE(PracticeEnd)
