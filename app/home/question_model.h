// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "services/question_reader.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The questions of the current practice run, in the server's order.
class QuestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The question list belongs to the exam controller")

public:
    enum Role { TitleRole = Qt::UserRole + 1, AnswerRole };

    using QAbstractListModel::QAbstractListModel;

    void replace(const QList<Question> &questions);
    const QList<Question> &questions() const { return m_questions; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Question> m_questions;
};
