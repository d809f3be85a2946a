// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "api/exam_replies.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// One displayed question: its title and its reference answer, deciphered.
struct Question
{
    QString title;
    QString answer;

    bool operator==(const Question &) const = default;
};

// Turns a unit's question texts, as the server sent them, into the questions shown and sent.
class QuestionReader
{
public:
    // Every question of `texts`, in order, all deciphered at the same time: a title or answer that
    // gives nothing reads "未知标题" or "暂无答案". Completes once all have finished; then fails
    // with the first failure, if any.
    static QCoro::Task<QList<Question>> read(QList<QuestionTexts> texts);

    // The plain text of a question text: the deciphered `encrypted` when it is a text that is not
    // empty, else `plain` when it is a text, else nothing. A failed deciphering fails.
    static QCoro::Task<std::optional<QString>> decryptedText(QJsonValue plain,
                                                             QJsonValue encrypted);
};
