// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The exam endpoints' replies: one JSON value read as the pulled exam (ExamRecord), the unit list
// (UnitList) and the questions reply (QuestionsReply). Each reading gives the whole reply or fails
// with an AppError saying what is invalid; any other exception escapes and ends the run.
#include "api/exam_replies.h"
#include "core/errors.h"
#include "data/json_text.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// What `read` gives, or nothing when it fails with an AppError; its text must say what is invalid.
template<typename Read> auto readOrFail(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const AppError &failure) {
        FUZZ_EXPECT(!failure.text().isEmpty());
        FUZZ_EXPECT(failure.text().startsWith(QStringLiteral("Invalid ")));
        return std::nullopt;
    }
}

void readExam(const QJsonValue &data)
{
    const auto read = readOrFail([&] { return ExamRecord::fromJson(data); });
    if (!read)
        return;
    const QJsonObject object = data.toObject();
    if (!*read) {
        FUZZ_EXPECT(data.isNull() || (data.isObject() && object.isEmpty())); // no exam assigned
        return;
    }
    const ExamRecord &exam = **read;
    FUZZ_EXPECT(exam.summary.size() == ExamRecord::summaryKeys().size());
    for (qsizetype index = 0; index < exam.summary.size(); ++index) {
        const auto &[key, value] = exam.summary.at(index);
        FUZZ_EXPECT(key == ExamRecord::summaryKeys().at(index));
        FUZZ_EXPECT(object.contains(key) ? value == object.value(key) : value.isNull());
    }
    FUZZ_EXPECT(exactInteger(object.value(QStringLiteral("id"))) == exam.id);
    FUZZ_EXPECT(object.value(QStringLiteral("name")) == QJsonValue(exam.name));
    FUZZ_EXPECT(exam.students.size() == object.value(QStringLiteral("students")).toArray().size());
}

void readUnits(const QJsonValue &data)
{
    const auto read = readOrFail([&] { return UnitList::fromJson(data); });
    if (!read)
        return;
    const QJsonValue lists = data.toObject().value(QStringLiteral("lists"));
    FUZZ_EXPECT(lists.isArray());
    FUZZ_EXPECT(read->units.size() == lists.toArray().size());
}

void readQuestions(const QJsonValue &data)
{
    const auto read = readOrFail([&] { return QuestionsReply::fromJson(data); });
    if (!read)
        return;
    FUZZ_EXPECT(read->empty == data.isNull()); // parsed JSON is never undefined
    if (!read->questions.isEmpty() || read->student)
        FUZZ_EXPECT(!read->empty);
    const QJsonValue questions = data.toObject().value(QStringLiteral("questions"));
    FUZZ_EXPECT(read->questions.size() == questions.toArray().size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonValue> value = parseJsonValue(fuzzBytes(data, size));
    if (!value)
        return 0;
    readExam(*value);
    readUnits(*value);
    readQuestions(*value);
    return 0;
}
