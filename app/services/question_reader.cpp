// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "question_reader.h"

#include "core/task.h"
#include "services/encr_util.h"

#include <vector>

namespace {
// Title and answer of one question, deciphered at the same time.
QCoro::Task<Question> questionOf(QuestionTexts texts)
{
    QCoro::Task<std::optional<QString>> titleTask
        = QuestionReader::decryptedText(texts.title, texts.titleEncr);
    QCoro::Task<std::optional<QString>> answerTask
        = QuestionReader::decryptedText(texts.answer, texts.answerEncr);
    const Outcome<std::optional<QString>> title = co_await settle(std::move(titleTask));
    const Outcome<std::optional<QString>> answer = co_await settle(std::move(answerTask));
    title.rethrow();
    answer.rethrow();
    co_return Question { title.value().value_or(QStringLiteral("未知标题")),
                         answer.value().value_or(QStringLiteral("暂无答案")) };
}
} // namespace

QCoro::Task<std::optional<QString>> QuestionReader::decryptedText(QJsonValue plain,
                                                                  QJsonValue encrypted)
{
    if (encrypted.isString() && !encrypted.toString().isEmpty()) {
        QString text = co_await EncryptionUtil::decryptAES256(encrypted.toString());
        co_return std::optional<QString>(std::move(text));
    }
    if (plain.isString())
        co_return std::optional<QString>(plain.toString());
    co_return std::nullopt;
}

QCoro::Task<QList<Question>> QuestionReader::read(QList<QuestionTexts> texts)
{
    std::vector<QCoro::Task<Question>> running;
    running.reserve(size_t(texts.size()));
    for (const QuestionTexts &item : std::as_const(texts))
        running.push_back(questionOf(item));
    std::vector<Outcome<Question>> outcomes;
    outcomes.reserve(running.size());
    for (QCoro::Task<Question> &task : running) {
        Outcome<Question> outcome = co_await settle(std::move(task));
        outcomes.push_back(std::move(outcome));
    }
    QList<Question> questions;
    questions.reserve(qsizetype(outcomes.size()));
    for (const Outcome<Question> &outcome : outcomes) {
        outcome.rethrow();
        questions.append(outcome.value());
    }
    co_return questions;
}
