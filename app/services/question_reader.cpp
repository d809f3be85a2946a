// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "question_reader.h"

#include "core/task.h"
#include "services/encr_util.h"

#include <algorithm>
#include <vector>

namespace {
const QString noTitle = QStringLiteral("未知标题");
const QString noAnswer = QStringLiteral("暂无答案");

bool enciphered(const QJsonValue &text)
{
    return text.isString() && !text.toString().isEmpty();
}

bool anyEnciphered(const QList<QuestionTexts> &texts)
{
    return std::any_of(texts.cbegin(), texts.cend(), [](const QuestionTexts &item) {
        return enciphered(item.titleEncr) || enciphered(item.answerEncr);
    });
}

// The plain text of one title or answer; `fallback` when it gives nothing.
QString textOf(const QJsonValue &plain, const QJsonValue &encrypted,
               EncryptionUtil::TextDecipherer &decipherer, const QString &fallback)
{
    if (encrypted.isString()) {
        const QString text = encrypted.toString();
        if (!text.isEmpty())
            return decipherer.decipher(text);
    }
    if (plain.isString())
        return plain.toString();
    return fallback;
}

// Every question, each text deciphered under `key` (unused when nothing is enciphered).
QList<Question> readWith(QByteArray key, const QList<QuestionTexts> &texts)
{
    EncryptionUtil::TextDecipherer decipherer(std::move(key));
    QList<Question> questions;
    questions.reserve(texts.size());
    for (const QuestionTexts &item : texts)
        questions.append({ textOf(item.title, item.titleEncr, decipherer, noTitle),
                           textOf(item.answer, item.answerEncr, decipherer, noAnswer) });
    return questions;
}

// The plain text of a title or answer, deciphered by decryptAES256 (which looks the key up) when
// it is enciphered; nothing when neither form is a text.
QCoro::Task<std::optional<QString>> decryptedText(QJsonValue plain, QJsonValue encrypted)
{
    if (enciphered(encrypted)) {
        QString text = co_await EncryptionUtil::decryptAES256(encrypted.toString());
        co_return std::optional<QString>(std::move(text));
    }
    if (plain.isString())
        co_return std::optional<QString>(plain.toString());
    co_return std::nullopt;
}

// Title and answer of one question, deciphered at the same time.
QCoro::Task<Question> questionOf(QuestionTexts texts)
{
    QCoro::Task<std::optional<QString>> titleTask = decryptedText(texts.title, texts.titleEncr);
    QCoro::Task<std::optional<QString>> answerTask = decryptedText(texts.answer, texts.answerEncr);
    const Outcome<std::optional<QString>> title = co_await settle(std::move(titleTask));
    const Outcome<std::optional<QString>> answer = co_await settle(std::move(answerTask));
    title.rethrow();
    answer.rethrow();
    co_return Question { title.value().value_or(noTitle), answer.value().value_or(noAnswer) };
}
} // namespace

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

std::optional<QList<Question>> QuestionReader::readNow(const QList<QuestionTexts> &texts)
{
    if (!anyEnciphered(texts))
        return readWith({}, texts);
    if (std::optional<QByteArray> key = EncryptionUtil::keptKey())
        return readWith(*std::move(key), texts);
    return std::nullopt;
}
