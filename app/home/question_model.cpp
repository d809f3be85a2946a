// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "question_model.h"

// Serves a list of questions to views, one row per question, and swaps the list as a whole.
// replace() assigns between the two reset calls, so views drop their old indexes and read
// rowCount() and data() afresh.
void QuestionModel::replace(const QList<Question> &questions)
{
    beginResetModel();
    m_questions = questions;
    endResetModel();
}

int QuestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_questions.size());
}

QVariant QuestionModel::data(const QModelIndex &index, int role) const
{
    // A row left over from a longer list gives an empty value here instead of reaching at() out of
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Question &question = m_questions.at(index.row());
    switch (role) {
    case TitleRole:
        return question.title;
    case AnswerRole:
        return question.answer;
    default:
        return {};
    }
}

QHash<int, QByteArray> QuestionModel::roleNames() const
{
    return { { TitleRole, "title" }, { AnswerRole, "answer" } };
}
