// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "log_model.h"

#include "core/clock.h"

// Keeps the log in a vector whose front is row 0 and announces each change to attached views as it
// is made. add() stamps a message with the clock's time and passes it to prepend(), so trimming
// happens in one place, and rowCount() and data() read the same vector.
void LogModel::prepend(const OperationLog &entry)
{
    beginInsertRows({}, 0, 0);
    m_entries.insert(m_entries.begin(), entry);
    endInsertRows();
    // Trimmed only after the insertion is fully announced, so views see two complete steps: with
    // 100 entries the list grows to 101, then row 100 goes.
    if (m_entries.size() > capacity) {
        const int last = int(m_entries.size()) - 1;
        beginRemoveRows({}, last, last);
        m_entries.pop_back();
        endRemoveRows();
    }
}

void LogModel::add(const QString &message)
{
    prepend(OperationLog { message, Clock::instance().now().toString(QStringLiteral("HH:mm:ss")) });
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    // Keeps the row in range for operator[], which does no check of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const OperationLog &entry = m_entries[size_t(index.row())];
    switch (role) {
    case MessageRole:
        return entry.message;
    case TimeRole:
        return entry.time;
    default:
        return {};
    }
}

QHash<int, QByteArray> LogModel::roleNames() const
{
    return { { MessageRole, "message" }, { TimeRole, "time" } };
}
