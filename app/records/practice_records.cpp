// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_records.h"

#include "core/errors.h"
#include "records/stored_names.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Turns rows of the practices and events tables into the value types of the records, and deletes
// practices. Each read or delete builds its SQL and hands it to run(), which throws when the
// records are off or the statement fails, so the callers need no check of their own. Rows are read
// by column position: the order here must match the indexes in summaryOf(), and the column list in
// practice() those in eventOf(). Filter values travel beside the SQL in a list whose order must be
// that of the question marks.
const QString summaryColumns = QStringLiteral(
    "id, class_id, exam_id, exam_name, student_id, student_name, job_code, position, unit_id, "
    "unit_name, started_at, used_ms, end_reason, end_detail, ended_at, duration_ms");

// The null test matters because toLongLong() makes 0 of a NULL, which would show as a moment in
// 1970 instead of an invalid time.
QDateTime wallTime(const QVariant &value)
{
    // In UTC: the same instant, without a look-up of the local zone for every row.
    return value.isNull() ? QDateTime()
                          : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// Keeps NULL apart from a stored 0, which is a real value: a segment of 0 ms still counts as a
// segment in practice().
std::optional<qint64> optionalInteger(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

// A row of summaryColumns.
PracticeSummary summaryOf(const QSqlQuery &row)
{
    PracticeSummary summary;
    summary.id = row.value(0).toLongLong();
    PracticeStart &start = summary.start;
    start.classId = row.value(1).toString();
    start.examId = row.value(2).toLongLong();
    start.examName = row.value(3).toString();
    start.studentId = row.value(4).toLongLong();
    start.studentName = row.value(5).toString();
    start.jobCode = row.value(6).toString();
    start.position = row.value(7).toString();
    start.unitId = row.value(8).toLongLong();
    start.unitName = row.value(9).toString();
    start.at = wallTime(row.value(10));
    summary.usedMs = row.value(11).toLongLong();
    // A NULL reads as an empty string, which matches no stored name, so a practice without an end
    // reason gets none here; so does a name the table does not hold.
    summary.endReason = StoredNames::endReason(row.value(12).toString());
    summary.endDetail = row.value(13).toString();
    summary.endedAt = wallTime(row.value(14));
    summary.durationMs = optionalInteger(row.value(15));
    return summary;
}

PracticeEvent eventOf(const QSqlQuery &row)
{
    PracticeEvent event;
    const QString kind = row.value(0).toString();
    event.at = wallTime(row.value(1));
    event.offsetMs = row.value(2).toLongLong();
    if (kind == StoredNames::question) {
        event.kind = PracticeEvent::Kind::question;
        event.questionIndex = row.value(3).toInt();
        event.questionTitle = row.value(4).toString();
    } else if (kind == StoredNames::ended) {
        event.kind = PracticeEvent::Kind::ended;
        event.endReason = StoredNames::endReason(row.value(8).toString());
        event.detail = row.value(9).toString();
    } else {
        // Every kind other than the two above lands here, since the countdown's operations are
        // stored under their own names. A name that countdownKind() does not know still makes a
        // countdown event, but with no operation set.
        event.kind = PracticeEvent::Kind::countdown;
        event.countdown = StoredNames::countdownKind(kind);
        event.remainingMs = row.value(5).toLongLong();
        event.usedMs = row.value(6).toLongLong();
        event.segmentMs = optionalInteger(row.value(7));
    }
    return event;
}

// The WHERE clause of `filter` (empty when it lets everything through) and its values.
QString conditionOf(const PracticeFilter &filter, QVariantList &values)
{
    QStringList conditions;
    if (!filter.studentName.isEmpty()) {
        // instr() gives the 1-based place of the part, or 0 when it is absent. Unlike LIKE it
        // minds case and has no wildcards: "an" finds "Hana" but not "Anna", and a typed % matches
        // only itself.
        conditions.append(QStringLiteral("instr(student_name, ?) > 0"));
        values.append(filter.studentName);
    }
    if (filter.from.isValid()) {
        conditions.append(QStringLiteral("started_at >= ?"));
        values.append(filter.from.toMSecsSinceEpoch());
    }
    // The end is exclusive and the start inclusive, so ranges that meet share no practice: one
    // started at 1000 ms is left out of a range until 1000 and falls in the range from 1000.
    if (filter.until.isValid()) {
        conditions.append(QStringLiteral("started_at < ?"));
        values.append(filter.until.toMSecsSinceEpoch());
    }
    if (filter.unitId) {
        conditions.append(QStringLiteral("unit_id = ?"));
        values.append(*filter.unitId);
    }
    return conditions.isEmpty()
        ? QString()
        : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// Runs `sql` with `values` bound in order on `database`'s connection; fails with an AppError.
QSqlQuery run(PracticeDatabase &database, const QString &sql, const QVariantList &values = {})
{
    if (!database.isOpen())
        throw AppError(QStringLiteral("The practice records are off: ") + database.offReason());
    QSqlQuery query(database.connection());
    // Rows are then not cached, so callers may only step through them with next(). It has to be
    // set before the query is executed.
    query.setForwardOnly(true);
    bool done = query.prepare(sql);
    // Positions count from 0 in the order of the question marks. After a failed prepare, `done`
    // skips both the binding and exec(), so lastError() below still tells about the prepare.
    for (int i = 0; done && i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    done = done && query.exec();
    if (!done)
        throw AppError(QStringLiteral("The practice records cannot be read: ")
                       + query.lastError().text());
    return query;
}

// The column names become part of the SQL text, as names cannot be bound, so pass only fixed names
// and never user input. Grouping by id alone gives a renamed student one entry: id 7 stored first
// as "Ana" and later as "Anna" is listed once, as "Anna".
QList<RecordChoice> choices(PracticeDatabase &database, const QString &idColumn,
                            const QString &nameColumn)
{
    // SQLite takes the bare column of a max() from the row that has the max: the name of each
    // id's latest practice.
    QSqlQuery query = run(
        database,
        QStringLiteral("SELECT %1, %2, max(started_at) FROM practices GROUP BY %1 ORDER BY %2, %1")
            .arg(idColumn, nameColumn));
    QList<RecordChoice> found;
    while (query.next())
        found.append({ query.value(0).toLongLong(), query.value(1).toString() });
    return found;
}
} // namespace

PracticeRecords::PracticeRecords(PracticeDatabase &database) : m_database(database) { }

QList<PracticeSummary> PracticeRecords::list(const PracticeFilter &filter, int offset,
                                             int limit) const
{
    QVariantList values;
    // The id settles the order of practices that started in the same millisecond, so consecutive
    // pages neither repeat nor skip one of them.
    QString sql = QStringLiteral("SELECT ") + summaryColumns + QStringLiteral(" FROM practices")
        + conditionOf(filter, values)
        + QStringLiteral(" ORDER BY started_at DESC, id DESC LIMIT ? OFFSET ?");
    // These two follow the filter's values because their question marks come last. SQLite takes a
    // negative limit as no limit, so the default of -1 lists everything; a negative offset is
    // raised to 0.
    values << limit << std::max(0, offset);
    QSqlQuery query = run(m_database, sql, values);
    QList<PracticeSummary> found;
    while (query.next())
        found.append(summaryOf(query));
    return found;
}

int PracticeRecords::count(const PracticeFilter &filter) const
{
    QVariantList values;
    // conditionOf() fills `values` in the same call that passes it on. This works in whichever
    // order the arguments are evaluated, because run() takes the list by reference and reads it
    // only once it runs; taken by value, it could arrive empty.
    QSqlQuery query = run(
        m_database, QStringLiteral("SELECT count(*) FROM practices") + conditionOf(filter, values),
        values);
    return query.next() ? query.value(0).toInt() : 0;
}

std::optional<PracticeDetail> PracticeRecords::practice(qint64 id) const
{
    QSqlQuery head = run(m_database,
                         QStringLiteral("SELECT ") + summaryColumns
                             + QStringLiteral(" FROM practices WHERE id = ?"),
                         { id });
    if (!head.next())
        return std::nullopt;
    PracticeDetail detail;
    detail.summary = summaryOf(head);
    detail.usedMs = detail.summary.usedMs;
    // Ordered by id, the order of storing, and not by `at`, since a wall clock can be set back
    // during a practice.
    QSqlQuery events = run(m_database,
                           QStringLiteral("SELECT kind, at, offset_ms, question_index, "
                                          "question_title, remaining_ms, used_ms, segment_ms, "
                                          "end_reason, detail FROM events WHERE practice_id = ? "
                                          "ORDER BY id"),
                           { id });
    // A set, so a question returned to counts once: indexes 0, 1, 0 make two questions shown but
    // three timeline entries.
    QSet<int> questions;
    while (events.next()) {
        const PracticeEvent event = eventOf(events);
        if (event.kind == PracticeEvent::Kind::question)
            questions.insert(event.questionIndex);
        // For question and end events `countdown` holds nothing, and an empty optional equals no
        // kind, so the event's kind needs no test here.
        if (event.countdown == CountdownAction::Kind::paused)
            ++detail.pauses;
        if (event.segmentMs)
            ++detail.segments;
        detail.timeline.append(event);
    }
    detail.questionsShown = int(questions.size());
    return detail;
}

QList<StudentSeriesPoint> PracticeRecords::studentSeries(qint64 studentId) const
{
    QSqlQuery query = run(m_database,
                          QStringLiteral("SELECT id, started_at, used_ms FROM practices WHERE "
                                         "student_id = ? ORDER BY started_at, id"),
                          { studentId });
    QList<StudentSeriesPoint> points;
    while (query.next())
        points.append(
            { query.value(0).toLongLong(), wallTime(query.value(1)), query.value(2).toLongLong() });
    return points;
}

QList<RecordChoice> PracticeRecords::units() const
{
    return choices(m_database, QStringLiteral("unit_id"), QStringLiteral("unit_name"));
}

QList<RecordChoice> PracticeRecords::students() const
{
    return choices(m_database, QStringLiteral("student_id"), QStringLiteral("student_name"));
}

int PracticeRecords::removePractice(qint64 id)
{
    return remove(QStringLiteral(" WHERE id = ?"), { id });
}

int PracticeRecords::removeStudent(qint64 studentId)
{
    return remove(QStringLiteral(" WHERE student_id = ?"), { studentId });
}

int PracticeRecords::removeAll()
{
    return remove(QString(), {});
}

// An empty `where` deletes every practice, which is what removeAll() relies on; any other caller
// must pass a condition.
int PracticeRecords::remove(const QString &where, const QVariantList &values)
{
    // The events go with their practices (foreign keys, ON DELETE CASCADE).
    const QSqlQuery query
        = run(m_database, QStringLiteral("DELETE FROM practices") + where, values);
    // Counts the practices alone: SQLite leaves rows deleted by a cascade out of this number. The
    // signal below therefore goes out only when at least one practice went.
    const int removed = query.numRowsAffected();
    if (removed > 0)
        Q_EMIT m_database.practicesRemoved();
    return removed;
}
