// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "records/practice_records.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// One practice's timeline as the records screen's detail shows it: each event with its time of
// day, its time since the start, and what happened.
class PracticeTimelineModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The records screen's state owns the timeline")

public:
    enum Role { TimeRole = Qt::UserRole + 1, OffsetRole, TextRole, KindRole };

    using QAbstractListModel::QAbstractListModel;

    void setEvents(const QList<PracticeEvent> &events);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PracticeEvent> m_events;
};
