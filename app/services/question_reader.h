// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "api/exam_replies.h"

#include <QCoro/QCoroTask>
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
// A text is deciphered when its enciphered form is a text that is not empty; otherwise the plain
// text is used when it is a text; a title or answer that gives nothing reads "未知标题" or
// "暂无答案".
class QuestionReader
{
public:
    // Every question of `texts`, in order, all deciphered at the same time, each text through
    // EncryptionUtil::decryptAES256 (and so through its lookup of K2). Completes once all have
    // finished; then fails with the first failure (in order), if any.
    static QCoro::Task<QList<Question>> read(QList<QuestionTexts> texts);

    // The same at once, in one pass under one key schedule, when no text needs a lookup of K2 (K2
    // kept in memory, or nothing enciphered); nothing when one would. Fails as read() does.
    static std::optional<QList<Question>> readNow(const QList<QuestionTexts> &texts);
};
