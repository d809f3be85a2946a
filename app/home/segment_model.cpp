// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "segment_model.h"

void SegmentModel::replace(const QStringList &texts)
{
    // An equal list causes no reset, so views keep their delegates and position when the same
    // texts arrive again.
    if (texts == m_texts)
        return;
    beginResetModel();
    m_texts = texts;
    endResetModel();
}

int SegmentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant SegmentModel::data(const QModelIndex &index, int role) const
{
    // The model has a single role, so any other one is turned away together with invalid indexes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != TextRole)
        return {};
    return m_texts.at(index.row());
}

QHash<int, QByteArray> SegmentModel::roleNames() const
{
    return { { TextRole, "text" } };
}
