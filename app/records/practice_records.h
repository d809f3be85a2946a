// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "models/practice_events.h"
#include "records/practice_database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Reading and deleting the practice records (for the records screen, its chart and its exports).
//
// Every call reads the database as it is now, on the calling (UI) thread. The queries are cheap:
// of 10 000 practices, a page of 50 lists in about a millisecond and all of them in 40-70 ms of
// processor time on a busy 2-core machine (listing by the page is the way for a long list). A call
// fails with an AppError when the records are off (PracticeDatabase::offReason says why) or the
// database refuses the query: a failure never reads as "nothing stored".
//
// Times: `start.at`, `endedAt` and each event's `at` are wall times, for the date and time of day
// shown (given in UTC; toLocalTime() before showing them); `offsetMs`, `usedMs` and `durationMs`
// come from the steady clock or the countdown and are the ones to compute with.

// One practice as a list shows it.
struct PracticeSummary
{
    qint64 id = 0;
    // Who, which exam and unit, and when (`start.at`), as its start was recorded (the steady time
    // is not kept: 0).
    PracticeStart start;
    // The countdown's time used as last recorded (0 when it never ran).
    qint64 usedMs = 0;
    // None while the practice is under way (or was when the records were last written).
    std::optional<PracticeEnd::Reason> endReason;
    QString endDetail; // a refused report's reason; else empty
    QDateTime endedAt; // invalid while under way
    std::optional<qint64> durationMs; // from start to end; none while under way
};

// Which practices a list holds; an empty member does not filter.
struct PracticeFilter
{
    QString studentName; // a part of the student's name
    QDateTime from; // started at or after
    QDateTime until; // started before
    std::optional<qint64> unitId;
};

// One event of a practice's timeline.
struct PracticeEvent
{
    enum class Kind { question, countdown, ended };

    Kind kind = Kind::question;
    QDateTime at;
    qint64 offsetMs = 0; // since the practice started
    // question: the question's place in the list and its title
    int questionIndex = -1;
    QString questionTitle;
    // countdown: the operation, the time shown then, and the segment a mark recorded
    std::optional<CountdownAction::Kind> countdown;
    qint64 remainingMs = 0;
    qint64 usedMs = 0;
    std::optional<qint64> segmentMs;
    // ended: why, and a refused report's reason
    std::optional<PracticeEnd::Reason> endReason;
    QString detail;
};

// One practice in full: its summary, its timeline in order, and totals drawn from the timeline.
struct PracticeDetail
{
    PracticeSummary summary;
    QList<PracticeEvent> timeline;
    int questionsShown = 0; // distinct questions that were current at some point
    int segments = 0; // segments recorded
    int pauses = 0;
    qint64 usedMs = 0; // as the summary
};

// One point of a student's series: a practice's start and its time used.
struct StudentSeriesPoint
{
    qint64 practiceId = 0;
    QDateTime startedAt;
    qint64 usedMs = 0;
};

// A choice for the filters: an id with the name it was last recorded under.
struct RecordChoice
{
    qint64 id = 0;
    QString name;

    bool operator==(const RecordChoice &) const = default;
};

class PracticeRecords
{
public:
    // Reads `database`, which must outlive this.
    explicit PracticeRecords(PracticeDatabase &database);

    // The practices `filter` lets through, newest first: all of them, or `limit` from `offset`.
    QList<PracticeSummary> list(const PracticeFilter &filter = {}, int offset = 0,
                                int limit = -1) const;
    // How many practices `filter` lets through.
    int count(const PracticeFilter &filter = {}) const;
    // One practice with its timeline; none when there is no practice `id`.
    std::optional<PracticeDetail> practice(qint64 id) const;
    // Every practice of the student `studentId`, oldest first, for a chart.
    QList<StudentSeriesPoint> studentSeries(qint64 studentId) const;

    // The units and the students that have practices, by name.
    QList<RecordChoice> units() const;
    QList<RecordChoice> students() const;

    // Deletes one practice, every practice of one student, or all, with their events; returns how
    // many practices went.
    int removePractice(qint64 id);
    int removeStudent(qint64 studentId);
    int removeAll();

private:
    int remove(const QString &where, const QVariantList &values);

    PracticeDatabase &m_database;
};
