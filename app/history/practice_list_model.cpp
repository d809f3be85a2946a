// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_list_model.h"

#include "core/errors.h"
#include "history/practice_texts.h"

#include <QScopedValueRollback>

// Serves practice records to a view page by page, holding only the rows read so far and the total
// the filter matches. reload() and refresh() both go through load(), which reads the count and the
// rows and swaps them in as one model reset by replaceRows(). Scrolling goes through
// canFetchMore() and fetchMore(), which append a page while fewer rows are loaded than the total
// says. A failed load() empties the list and passes the exception on, whereas a failed fetchMore()
// keeps the rows and emits a signal.
PracticeListModel::PracticeListModel(const PracticeRecords *records, QObject *parent)
    : QAbstractListModel(parent), m_records(records)
{ }

void PracticeListModel::reload(const PracticeFilter &filter)
{
    m_filter = filter;
    load(pageSize);
}

void PracticeListModel::refresh()
{
    // At least a full page, so a list that was short or empty can grow when practices have been
    // added.
    load(qMax(pageSize, int(m_rows.size())));
}

void PracticeListModel::load(int rows)
{
    int total = 0;
    QList<PracticeSummary> loaded;
    try {
        // Without records the total stays 0 and the rows empty, and the list is replaced all the
        // same.
        if (m_records) {
            total = m_records->count(m_filter);
            loaded = m_records->list(m_filter, 0, rows);
        }
    } catch (...) {
        // A list that cannot be read shows nothing, never rows it may no longer hold.
        replaceRows({}, 0);
        // Rethrown only after the reset, so the caller's handler already finds an empty,
        // consistent list.
        throw;
    }
    replaceRows(std::move(loaded), total);
}

void PracticeListModel::replaceRows(QList<PracticeSummary> rows, int total)
{
    // The total is in place before the reset ends: a view asks at once whether there is more.
    const bool totalChanges = total != m_total;
    beginResetModel();
    m_rows = std::move(rows);
    m_total = total;
    endResetModel();
    // Emitted after the reset, so a listener finds rows and total from the same load.
    if (totalChanges)
        Q_EMIT totalChanged();
}

void PracticeListModel::clear()
{
    // Set to null first, so the load() below reads nothing, and neither does a later reload(),
    // refresh() or fetchMore().
    m_records = nullptr;
    load(0);
}

int PracticeListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).id == id)
            return row;
    return -1;
}

int PracticeListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a row has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PracticeListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index that is out of range or belongs to another model before at() is called
    // with its row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PracticeSummary &summary = m_rows.at(index.row());
    switch (role) {
    case PracticeIdRole:
        return summary.id;
    case StartedRole:
        return PracticeTexts::dateTime(summary.start.at);
    case StudentRole:
        return summary.start.studentName;
    case UnitRole:
        return summary.start.unitName;
    case UsedRole:
        return PracticeTexts::duration(summary.usedMs);
    case EndedRole:
        return PracticeTexts::endReason(summary.endReason);
    case UnderWayRole:
        return !summary.endReason.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> PracticeListModel::roleNames() const
{
    return { { PracticeIdRole, "practiceId" },
             { StartedRole, "started" },
             { StudentRole, "student" },
             { UnitRole, "unit" },
             { UsedRole, "used" },
             { EndedRole, "ended" },
             { UnderWayRole, "underWay" } };
}

bool PracticeListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rows.size() < m_total;
}

void PracticeListModel::fetchMore(const QModelIndex &parent)
{
    // A view may ask again while the rows are going in (from their signals): one page at a time.
    if (!canFetchMore(parent) || !m_records || m_fetching)
        return;
    // Goes back to false on every way out, including the early returns below; otherwise one failed
    // read would stop all further pages.
    const QScopedValueRollback fetching(m_fetching, true);
    QList<PracticeSummary> page;
    try {
        // The number of rows loaded is the offset of the next page: with 50 loaded, reading starts
        // at offset 50.
        page = m_records->list(m_filter, int(m_rows.size()), pageSize);
    } catch (...) {
        Q_EMIT readFailed(describeError(std::current_exception()));
        return;
    }
    // Were the total left above the row count, canFetchMore() would stay true and the view could
    // keep asking for a page that is not there.
    if (page.isEmpty()) {
        // Fewer practices than counted (some were deleted meanwhile): stop asking.
        m_total = int(m_rows.size());
        Q_EMIT totalChanged();
        return;
    }
    const int first = int(m_rows.size());
    // The last row is inclusive: 20 rows added to 50 are announced as 50 to 69.
    beginInsertRows({}, first, first + int(page.size()) - 1);
    m_rows.append(page);
    endInsertRows();
}
