// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "records/practice_records.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// The practices the records screen lists, newest first, as its filter lets them through. Built
// lazily: a page of `pageSize` rows at first, the next page when the view scrolls near the end
// (fetchMore), so a list of 10 000 costs what its first page costs.
class PracticeListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The records screen's state owns its list")
    Q_PROPERTY(int total READ total NOTIFY totalChanged)

public:
    enum Role {
        PracticeIdRole = Qt::UserRole + 1,
        StartedRole,
        StudentRole,
        UnitRole,
        UsedRole,
        EndedRole,
        UnderWayRole
    };
    static constexpr int pageSize = 50;

    // Reads `records`, which must outlive this; stays empty without them. Empty until the first
    // reload().
    explicit PracticeListModel(const PracticeRecords *records, QObject *parent = nullptr);

    // Lists from the start again with `filter`. Fails with an AppError (the list left empty) when
    // the records cannot be read.
    void reload(const PracticeFilter &filter);
    // Lists again with the same filter, as many rows as are loaded now (the view keeps its place).
    void refresh();
    // Lets go of the records (they are going away) and empties the list for good.
    void clear();
    const PracticeFilter &filter() const { return m_filter; }
    // How many practices the filter lets through; the rows loaded may be fewer.
    int total() const { return m_total; }
    const PracticeSummary &at(int row) const { return m_rows.at(row); }
    // The row of practice `id` among those loaded, or -1.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Loads the next page; a failure to read leaves the rows as they are and is announced.
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    void totalChanged();
    // A page could not be read while the view scrolled (`text` says why).
    void readFailed(const QString &text);

private:
    void load(int rows);
    void replaceRows(QList<PracticeSummary> rows, int total);

    const PracticeRecords *m_records;
    PracticeFilter m_filter;
    QList<PracticeSummary> m_rows;
    int m_total = 0;
    bool m_fetching = false;
};
