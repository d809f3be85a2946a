// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/service_registry.h"
#include "models/practice_events.h"
#include "records/practice_database.h"

#include <QSqlQuery>
#include <optional>

// Keeps every practice in the practice records as it happens: one row when it starts, then each
// question shown, countdown operation and end appended in a short transaction of its own, so a
// crash or a killed process keeps everything up to the last event. Opened once per process (the
// application registers one at start); practices found unfinished when it opens are marked
// interrupted. Events that come while no practice is under way, and every event once the records
// are off, are dropped without a word; the practice itself never notices either.
//
// A practice is under way from its start to its end. An end after a refused report leaves it under
// way, so the end that follows (a report taken on a second stop, the next pull) is its end; both
// stay in its timeline. A start while one is under way ends that one as interrupted.
class PracticeRecorder : public Controller
{
    Q_OBJECT
public:
    // Opens the records at `path` (see PracticeDatabase for `connectOptions`).
    explicit PracticeRecorder(const QString &path = PracticeDatabase::defaultPath(),
                              const QString &connectOptions = QString(), QObject *parent = nullptr);
    ~PracticeRecorder() override;

    PracticeDatabase &database() { return m_database; }
    bool isRecording() const { return m_database.isOpen(); }
    // The practice under way: its row id, or 0.
    qint64 currentPractice() const { return m_current; }

public Q_SLOTS:
    void recordStart(const PracticeStart &start);
    void recordQuestion(const QuestionShown &shown);
    void recordCountdown(const CountdownAction &action);
    void recordEnd(const PracticeEnd &end);

Q_SIGNALS:
    // The practice `practiceId` has a new event (its start included).
    void recorded(qint64 practiceId);

private:
    struct Statements
    {
        QSqlQuery insertPractice;
        QSqlQuery insertEvent;
        QSqlQuery updateUsed;
        QSqlQuery updateEnd;
    };
    // Prepares the statements; false (the records off) when one cannot be.
    bool prepare();
    void markUnfinishedInterrupted();
    // Runs `steps` in one transaction; false, with the records off, when any step fails.
    template<typename Steps> bool inTransaction(const QString &what, Steps steps);
    // Runs a prepared statement; its row id in `insertedId` when given.
    bool exec(QSqlQuery &query, qint64 *insertedId = nullptr);
    void bindEvent(const QString &kind, const QDateTime &at, qint64 steadyMs);
    bool endCurrent(const PracticeEnd &end);
    void forgetRemovedPractice();

    PracticeDatabase m_database;
    std::optional<Statements> m_statements; // declared after the database: gone before it
    qint64 m_current = 0;
    qint64 m_startSteadyMs = 0;
    QSqlError m_lastError;
};
