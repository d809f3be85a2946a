// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "home/operation_log.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QString>
#include <vector>

// The system log the home screen shows: newest entry first, at most `capacity` entries.
class LogModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The system log belongs to the home controller")

public:
    enum Role { MessageRole = Qt::UserRole + 1, TimeRole };
    static constexpr int capacity = 100;

    using QAbstractListModel::QAbstractListModel;

    // Puts `entry` first, and drops the oldest entry beyond the capacity.
    void prepend(const OperationLog &entry);
    // Puts an entry with `message` and the clock's present local time first.
    void add(const QString &message);
    const OperationLog &at(int row) const { return m_entries.at(size_t(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<OperationLog> m_entries;
};
