// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "student_data_source.h"

#include "core/console.h"
#include "core/navigator.h"
#include "core/task.h"
#include "data/json_text.h"
#include "ex/ex_hint.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"

namespace {
const QString notPairedHint = QStringLiteral("请教师/考生双方都已连接，匹配成功后，才能抽取试题");

// Both index the key table in cell(): column 4 holds the count canStart() tests, column 5 the
// student id startPractice() passes on.
constexpr int notPracticedColumn = 4;
constexpr int actionColumn = 5;
} // namespace

// The roster is moved in and owned here. The two controllers are only watched: their QPointers
// turn null when they are destroyed, which startPractice() checks before use.
StudentDataSource::StudentDataSource(Roster students, qint64 examId, HomeLogic *home,
                                     ExamLogic *exam, QObject *parent)
    : QAbstractTableModel(parent),
      m_home(home),
      m_exam(exam),
      m_students(std::move(students)),
      m_examId(examId)
{ }

// Translates a column into the record's key and reads that field on demand, so column 3 of row 7
// is "practiced_count" of the eighth student. The key order must match columnNames() and
// headerTexts(), which are indexed by the same column.
QJsonValue StudentDataSource::cell(int row, int column) const
{
    // The record's key behind each column, in column order.
    static const QString keys[columnCount_] { QStringLiteral("student_name"),
                                              QStringLiteral("job_code"),
                                              QStringLiteral("job_name"),
                                              QStringLiteral("practiced_count"),
                                              QStringLiteral("not_practiced_count"),
                                              QStringLiteral("student_id") };
    // displayText() turns this undefined value into "null".
    if (column < 0 || column >= columnCount_)
        return QJsonValue::Undefined;
    return m_students.value(row, keys[column]);
}

// These names are what ColumnNameRole returns, and they differ from the record's keys: column 4 is
// "notPracticed" here but "not_practiced_count" in cell().
const QStringList &StudentDataSource::columnNames()
{
    static const QStringList names { QStringLiteral("name"),         QStringLiteral("job_code"),
                                     QStringLiteral("job"),          QStringLiteral("practiced"),
                                     QStringLiteral("notPracticed"), QStringLiteral("action") };
    return names;
}

const QStringList &StudentDataSource::headerTexts()
{
    static const QStringList texts { QStringLiteral("考生姓名"), QStringLiteral("岗位代码"),
                                     QStringLiteral("职位"),     QStringLiteral("已练习"),
                                     QStringLiteral("未练习"),   QStringLiteral("操作") };
    return texts;
}

QString StudentDataSource::displayText(const QJsonValue &value)
{
    // Strings leave here as they are; only the other kinds of value go through jsonText().
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    return jsonText(value);
}

bool StudentDataSource::canStart(int row) const
{
    if (row < 0 || row >= m_students.size())
        return false;
    // A value that exactInteger() does not accept counts as 0, so such a row cannot be started.
    return exactInteger(cell(row, notPracticedColumn)).value_or(0) > 0;
}

void StudentDataSource::startPractice(int row)
{
    // Checked again here because QML can call this with any row, whatever the button showed.
    if (!canStart(row) || !m_exam || !m_home)
        return;
    // Asked at the moment of the click, since the pairing may have changed after the roster was
    // opened.
    if (!m_home->mayStartPractice()) {
        ExHint::toHint(notPairedHint);
        return;
    }
    // The action column's cell carries the student id, so no separate lookup is needed.
    const QJsonValue id = cell(row, actionColumn);
    const std::optional<qint64> studentId = exactInteger(id);
    if (!studentId) {
        Console::print(QStringLiteral("Error in startPractice: not an integer student id: ")
                       + jsonText(id));
        return;
    }
    // Not awaited: the run's log entry and its request for the units are under way before the
    // roster closes, and the first question is brought into view before the units arrive.
    const QPointer<ExamLogic> exam = m_exam;
    // From this call on only locals are used, so the rest still holds if closing the roster
    // destroys this object.
    detach(exam->startPractice(*studentId, m_examId), QStringLiteral("The practice run"));
    // The kind is checked so that a different screen on top is not closed in the roster's place.
    if (Navigator::instance().currentKind() == RouteKind::studentsDialog)
        Navigator::instance().close();
    // Tested again, as the controller may have gone while the run started or the roster closed.
    if (exam)
        exam->animateToItem(0);
}

int StudentDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_students.size());
}

int StudentDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant StudentDataSource::data(const QModelIndex &index, int role) const
{
    // Past this check the column is between 0 and 5, which the at() below relies on. A table's
    // cells have no children, hence the second option.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(cell(index.row(), index.column()));
    case ColumnNameRole:
        return columnNames().at(index.column());
    case IsActionRole:
        return index.column() == actionColumn;
    // Depends on the row alone, so each cell of a row gives the same answer.
    case CanStartRole:
        return canStart(index.row());
    default:
        return {};
    }
}

QVariant StudentDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Everything but the horizontal header texts falls to the base class, which numbers vertical
    // sections from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columnCount_)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headerTexts().at(section);
}

Qt::ItemFlags StudentDataSource::flags(const QModelIndex &index) const
{
    // Shown and selectable as text, never edited.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QHash<int, QByteArray> StudentDataSource::roleNames() const
{
    // This replaces the base class's set of names, so "display" has to be listed for delegates to
    // use it.
    return { { Qt::DisplayRole, "display" },
             { ColumnNameRole, "columnName" },
             { IsActionRole, "isAction" },
             { CanStartRole, "canStart" } };
}
