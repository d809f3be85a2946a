// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_recorder.h"

#include "records/stored_names.h"

#include <QSqlError>

namespace {
// The practices the last run left unfinished, ended as interrupted at their last event.
const char *const endUnfinished[] = {
    R"(INSERT INTO events (practice_id, kind, at, offset_ms, end_reason)
       SELECT p.id, 'ended', COALESCE(MAX(e.at), p.started_at), COALESCE(MAX(e.offset_ms), 0),
              'interrupted'
       FROM practices p LEFT JOIN events e ON e.practice_id = p.id
       WHERE p.end_reason IS NULL GROUP BY p.id)",
    R"(UPDATE practices SET end_reason = 'interrupted',
           ended_at = (SELECT MAX(at) FROM events WHERE practice_id = practices.id),
           duration_ms = (SELECT MAX(offset_ms) FROM events WHERE practice_id = practices.id)
       WHERE end_reason IS NULL)",
};

// Writes a practice into the database while it runs, each step in a transaction of its own. The
// constructor first ends what an earlier run left unfinished, then prepares four statements that
// the record methods bind and run again and again. Two members steer it all: m_statements is empty
// while the records are off, and m_current is the id of the practice under way, or 0. A failed
// write goes to the database's writeFailed(), whose goingOff() clears both, so later calls return
// at once. recorded() is emitted only after a commit.
QVariant optionalValue(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}
} // namespace

PracticeRecorder::PracticeRecorder(const QString &path, const QString &connectOptions,
                                   QObject *parent)
    : Controller(parent), m_database(path, connectOptions)
{
    // Runs inside writeFailed() or close(), before the connection closes. Code that has just seen
    // a write fail must therefore not touch m_statements again.
    connect(&m_database, &PracticeDatabase::goingOff, this, [this] {
        m_statements.reset();
        m_current = 0;
    });
    connect(&m_database, &PracticeDatabase::practicesRemoved, this,
            &PracticeRecorder::forgetRemovedPractice);
    // Comes before any recordStart(), when a practice without an end reason can only be from an
    // earlier run. The state is asked again below because this write may itself turn the records
    // off.
    if (m_database.isOpen())
        markUnfinishedInterrupted();
    if (m_database.isOpen())
        prepare();
}

PracticeRecorder::~PracticeRecorder()
{
    // The statements must go while the connection is still registered; m_database removes it when
    // it is destroyed after this body.
    m_statements.reset();
}

bool PracticeRecorder::prepare()
{
    m_statements.emplace(
        Statements { QSqlQuery(m_database.connection()), QSqlQuery(m_database.connection()),
                     QSqlQuery(m_database.connection()), QSqlQuery(m_database.connection()) });
    // Bind positions count the question marks from 0, so the order of columns here is the one
    // bindEvent() and the record methods rely on: in insertEvent, 0 is practice_id and 10 is
    // detail.
    const std::pair<QSqlQuery *, const char *> statements[] = {
        { &m_statements->insertPractice,
          R"(INSERT INTO practices (class_id, exam_id, exam_name, student_id, student_name,
                 job_code, position, unit_id, unit_name, started_at)
             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))" },
        { &m_statements->insertEvent,
          R"(INSERT INTO events (practice_id, kind, at, offset_ms, question_index, question_title,
                 remaining_ms, used_ms, segment_ms, end_reason, detail)
             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))" },
        { &m_statements->updateUsed, "UPDATE practices SET used_ms = ? WHERE id = ?" },
        { &m_statements->updateEnd,
          R"(UPDATE practices SET end_reason = ?, end_detail = ?, ended_at = ?, duration_ms = ?
             WHERE id = ?)" },
    };
    for (const auto &[query, text] : statements) {
        if (!query->prepare(QString::fromLatin1(text))) {
            // This empties m_statements through goingOff(), so `query` points to nothing
            // afterwards and the loop has to end.
            m_database.writeFailed(QStringLiteral("the practice records"), query->lastError());
            return false;
        }
    }
    return true;
}

void PracticeRecorder::markUnfinishedInterrupted()
{
    inTransaction(QStringLiteral("the interrupted practices"), [this] {
        // The order matters. The first statement adds an 'ended' event at the last event's time,
        // or at the start with offset 0 if there was none; the second copies the end from it and
        // fills end_reason, by which both find their rows. A last event at offset 65000 gives a
        // duration_ms of 65000.
        for (const char *statement : endUnfinished) {
            QSqlQuery query(m_database.connection());
            if (!query.exec(QString::fromLatin1(statement))) {
                m_lastError = query.lastError();
                return false;
            }
        }
        return true;
    });
}

// Runs `steps` between begin and commit. Steps that return false must have put a valid error in
// m_lastError, because success is judged below by the absence of an error.
template<typename Steps> bool PracticeRecorder::inTransaction(const QString &what, Steps steps)
{
    QSqlError failure;
    {
        // Let go of before the records may go off (their connection is closed then).
        QSqlDatabase db = m_database.connection();
        if (!db.transaction()) {
            failure = db.lastError();
        } else if (!steps()) {
            // Copied before the rollback, which runs on the same connection.
            failure = m_lastError;
            db.rollback();
        } else if (!db.commit()) {
            failure = db.lastError();
            db.rollback();
        }
    }
    if (!failure.isValid()) {
        m_database.committed();
        return true;
    }
    // Called only after the block above has released its handle, since the connection is removed
    // in here.
    m_database.writeFailed(what, failure);
    return false;
}

bool PracticeRecorder::exec(QSqlQuery &query, qint64 *insertedId)
{
    const bool done = query.exec();
    if (!done)
        m_lastError = query.lastError();
    else if (insertedId)
        *insertedId = query.lastInsertId().toLongLong();
    // Resets the statement so that it does not stay active into the commit; the error and the new
    // id have to be read before.
    query.finish();
    return done;
}

void PracticeRecorder::bindEvent(const QString &kind, const QDateTime &at, qint64 steadyMs)
{
    QSqlQuery &query = m_statements->insertEvent;
    query.bindValue(0, m_current);
    query.bindValue(1, kind);
    query.bindValue(2, at.toMSecsSinceEpoch());
    // Counted from the practice's own start: a reading of 12500 with a start at 10000 gives 2500.
    query.bindValue(3, steadyMs - m_startSteadyMs);
    const QVariant none(QMetaType::fromType<qint64>());
    const QVariant noText(QMetaType::fromType<QString>());
    // A prepared statement keeps its values from one run to the next. Without this, a question
    // shown after a countdown operation would carry that operation's remaining_ms and used_ms.
    for (int column : { 4, 6, 7, 8 })
        query.bindValue(column, none);
    for (int column : { 5, 9, 10 })
        query.bindValue(column, noText);
}

void PracticeRecorder::recordStart(const PracticeStart &start)
{
    if (!m_statements)
        return;
    // The practice before was never ended: it is closed as interrupted at the moment the new one
    // starts. This is a transaction of its own, so that end stays even if the new start fails.
    if (m_current) {
        const PracticeEnd interrupted { PracticeEnd::Reason::interrupted, QString(), start.at,
                                        start.steadyMs };
        if (!inTransaction(QStringLiteral("a practice's end"),
                           [&] { return endCurrent(interrupted); }))
            return;
        m_current = 0;
    }
    const bool written = inTransaction(QStringLiteral("a practice's start"), [&] {
        QSqlQuery &query = m_statements->insertPractice;
        const QVariantList values { start.classId,     start.examId,
                                    start.examName,    start.studentId,
                                    start.studentName, start.jobCode,
                                    start.position,    start.unitId,
                                    start.unitName,    start.at.toMSecsSinceEpoch() };
        // The list follows the column order of insertPractice, started_at last.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        return exec(query, &m_current);
    });
    if (!written) {
        // exec() sets m_current before the commit, so a failed commit would leave the id of a row
        // that was rolled back.
        m_current = 0;
        return;
    }
    // Changed only now, because endCurrent() above still needs the previous practice's start for
    // its duration.
    m_startSteadyMs = start.steadyMs;
    Q_EMIT recorded(m_current);
}

void PracticeRecorder::recordQuestion(const QuestionShown &shown)
{
    if (!m_statements || !m_current)
        return;
    const bool written = inTransaction(QStringLiteral("a question shown"), [&] {
        bindEvent(StoredNames::question, shown.at, shown.steadyMs);
        // Positions 4 and 5 are question_index and question_title; the others stay null from
        // bindEvent().
        m_statements->insertEvent.bindValue(4, shown.index);
        m_statements->insertEvent.bindValue(5, shown.title);
        return exec(m_statements->insertEvent);
    });
    if (written)
        Q_EMIT recorded(m_current);
}

void PracticeRecorder::recordCountdown(const CountdownAction &action)
{
    if (!m_statements || !m_current)
        return;
    const bool written = inTransaction(QStringLiteral("a countdown operation"), [&] {
        bindEvent(StoredNames::of(action.kind), action.at, action.steadyMs);
        QSqlQuery &event = m_statements->insertEvent;
        event.bindValue(6, action.remainingMs);
        event.bindValue(7, action.usedMs);
        event.bindValue(8, optionalValue(action.segmentMs));
        // Returning false undoes the event too, so the used_ms of the practice always agrees with
        // its last countdown event.
        if (!exec(event))
            return false;
        QSqlQuery &used = m_statements->updateUsed;
        used.bindValue(0, action.usedMs);
        used.bindValue(1, m_current);
        return exec(used);
    });
    if (written)
        Q_EMIT recorded(m_current);
}

void PracticeRecorder::recordEnd(const PracticeEnd &end)
{
    if (!m_statements || !m_current)
        return;
    // Kept for the signal, as m_current may be 0 by then.
    const qint64 practice = m_current;
    if (!inTransaction(QStringLiteral("a practice's end"), [&] { return endCurrent(end); }))
        return;
    // After a refused report the practice stays current: further events can follow, and another
    // recordEnd() adds a second 'ended' event and overwrites the end in the practice's row.
    if (end.reason != PracticeEnd::Reason::reportRefused)
        m_current = 0;
    Q_EMIT recorded(practice);
}

// Has to run inside inTransaction(), so that the event and the practice's row change together. It
// leaves m_current alone; the callers clear it once the commit has succeeded.
bool PracticeRecorder::endCurrent(const PracticeEnd &end)
{
    const QString reason = StoredNames::of(end.reason);
    bindEvent(StoredNames::ended, end.at, end.steadyMs);
    m_statements->insertEvent.bindValue(9, reason);
    m_statements->insertEvent.bindValue(10, end.detail);
    if (!exec(m_statements->insertEvent))
        return false;
    QSqlQuery &query = m_statements->updateEnd;
    query.bindValue(0, reason);
    query.bindValue(1, end.detail);
    query.bindValue(2, end.at.toMSecsSinceEpoch());
    query.bindValue(3, end.steadyMs - m_startSteadyMs);
    query.bindValue(4, m_current);
    return exec(query);
}

void PracticeRecorder::forgetRemovedPractice()
{
    if (!m_current || !m_database.isOpen())
        return;
    // The signal does not say which practices went, so the table is asked. If the query fails,
    // m_current is kept.
    QSqlQuery query(m_database.connection());
    query.prepare(QStringLiteral("SELECT 1 FROM practices WHERE id = ?"));
    query.bindValue(0, m_current);
    // Deleted: later events of it have nowhere to go.
    if (query.exec() && !query.next())
        m_current = 0;
}
