// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "exam_replies.h"

#include "core/errors.h"
#include "data/json_text.h"

#include <QJsonArray>

namespace {
// The same placeholder as the default member values of StudentDetails; change both together, or a
// default-built record and a parsed one will differ.
const QString missingText = QStringLiteral("-");

// Given and not null.
bool present(const QJsonValue &value)
{
    // Undefined means the key is absent, null that it was sent without a value. An empty text, 0
    // and false all count as present.
    return !value.isUndefined() && !value.isNull();
}

// Fails with `failure` followed by the value's JSON text.
[[noreturn]] void fail(const QString &failure, const QJsonValue &value)
{
    // A missing value is undefined and is written as "null", so an exam without an id fails with
    // "Invalid exam id: null".
    throw AppError(failure + jsonText(value));
}

// A student text: "-" when missing or null, a text as it is, any other value as its JSON text.
QString studentText(const QJsonValue &value)
{
    // An empty text is present and stays empty; it does not become "-".
    return present(value) ? jsonText(value) : missingText;
}

// The majors' texts joined with ", " (an empty array gives the empty text); any value that is no
// array as a student text.
QString majorsText(const QJsonValue &value)
{
    if (!value.isArray())
        return studentText(value);
    QStringList majors;
    for (const QJsonValue &major : value.toArray())
        majors.append(jsonText(major));
    return majors.join(QStringLiteral(", "));
}

QuestionTexts questionTexts(const QJsonObject &question)
{
    // Filled by position: the order here must follow the fields of QuestionTexts. All four have
    // the same type, so a swap would still compile. The values are taken unchecked.
    return QuestionTexts { question.value(QStringLiteral("topic_title")),
                           question.value(QStringLiteral("topic_title_encr")),
                           question.value(QStringLiteral("topic_answer")),
                           question.value(QStringLiteral("topic_answer_encr")) };
}
} // namespace

RosterStudent RosterStudent::fromJson(const QJsonObject &record)
{
    // Filled by position in the field order of RosterStudent; since every field is a QJsonValue,
    // the compiler would not notice two swapped lines.
    return RosterStudent { record.value(QStringLiteral("student_name")),
                           record.value(QStringLiteral("job_code")),
                           record.value(QStringLiteral("job_name")),
                           record.value(QStringLiteral("practiced_count")),
                           record.value(QStringLiteral("not_practiced_count")),
                           record.value(QStringLiteral("student_id")) };
}

const QStringList &ExamRecord::summaryKeys()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order here is the order of ExamRecord::summary.
    static const QStringList keys { QStringLiteral("id"),
                                    QStringLiteral("name"),
                                    QStringLiteral("class_id"),
                                    QStringLiteral("class_name"),
                                    QStringLiteral("level"),
                                    QStringLiteral("level_name"),
                                    QStringLiteral("cate"),
                                    QStringLiteral("cate_name"),
                                    QStringLiteral("question_count"),
                                    QStringLiteral("student_count") };
    return keys;
}

std::optional<ExamRecord> ExamRecord::fromJson(const QJsonValue &data)
{
    // Only an empty object counts as no exam; an empty array is present, is no object, and so
    // fails in the next check.
    if (!present(data) || (data.isObject() && data.toObject().isEmpty()))
        return std::nullopt;
    if (!data.isObject())
        fail(QStringLiteral("Invalid exam data format: "), data);
    const QJsonObject exam = data.toObject();

    ExamRecord record;
    const QJsonValue id = exam.value(QStringLiteral("id"));
    // The id must convert without loss: 12 passes, while 12.5 or a missing id gives nothing and
    // fails.
    const std::optional<qint64> exactId = exactInteger(id);
    if (!exactId)
        fail(QStringLiteral("Invalid exam id: "), id);
    record.id = *exactId;

    const QJsonValue students = exam.value(QStringLiteral("students"));
    if (!students.isArray())
        fail(QStringLiteral("Invalid student list format: "), students);
    // Every record is checked here because Roster::record() calls toObject() later without
    // checking, and that turns a value of another type into an empty object, which would show as a
    // blank row.
    QJsonArray records = students.toArray();
    for (const QJsonValue &student : std::as_const(records))
        if (!student.isObject())
            fail(QStringLiteral("Invalid student data format: "), student);
    // The array is handed over only after the loop, since the move leaves `records` unusable. The
    // constructor is private to Roster; ExamRecord reaches it as a friend.
    record.students = Roster(std::move(records));

    const QJsonValue name = exam.value(QStringLiteral("name"));
    if (!name.isString())
        fail(QStringLiteral("Invalid exam name: "), name);
    record.name = name.toString();

    for (const QString &key : summaryKeys()) {
        const QJsonValue value = exam.value(key);
        // A missing key is stored as null, not skipped, so the summary has one entry for each
        // summary key. "id" and "name" therefore appear here as well as in their own fields.
        record.summary.append({ key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value });
    }
    return record;
}

UnitList UnitList::fromJson(const QJsonValue &data)
{
    // toObject() gives an empty object for data of another type, so null data ends in the failure
    // below as "Invalid unit list format: null".
    const QJsonValue lists = data.toObject().value(QStringLiteral("lists"));
    if (!lists.isArray())
        fail(QStringLiteral("Invalid unit list format: "), lists);
    // An empty "lists" array is valid and gives a list without units.
    UnitList list;
    for (const QJsonValue &unit : lists.toArray()) {
        if (!unit.isObject())
            fail(QStringLiteral("Invalid unit data format: "), unit);
        const QJsonObject object = unit.toObject();
        // The id and name are not checked, so either may be undefined in the offer.
        list.units.append(
            UnitOffer { object.value(QStringLiteral("id")), object.value(QStringLiteral("name")) });
    }
    return list;
}

StudentDetails StudentDetails::fromJson(const QJsonObject &student)
{
    StudentDetails details;
    details.name = studentText(student.value(QStringLiteral("name")));
    details.jobCode = studentText(student.value(QStringLiteral("job_code")));
    details.jobName = studentText(student.value(QStringLiteral("job_name")));
    // The majors have their own reading because they normally come as an array, which studentText
    // would show as JSON text with brackets and quotes.
    details.majorNames = majorsText(student.value(QStringLiteral("major_names")));
    details.jobDesc = studentText(student.value(QStringLiteral("job_desc")));
    return details;
}

QuestionsReply QuestionsReply::fromJson(const QJsonValue &data)
{
    QuestionsReply reply;
    if (!present(data))
        return reply;
    // Cleared before the other checks, so that {} is told apart from null: both give no student
    // and no questions, but only null leaves `empty` true.
    reply.empty = false;
    if (!data.isObject())
        fail(QStringLiteral("Invalid questions reply format: "), data);
    const QJsonObject object = data.toObject();

    const QJsonValue student = object.value(QStringLiteral("student"));
    const QJsonValue questions = object.value(QStringLiteral("questions"));
    // A student without questions is ignored, not checked: {"student": 5} is accepted and leaves
    // `student` unset, while {"student": 5, "questions": []} fails.
    if (present(student) && present(questions)) {
        if (!student.isObject())
            fail(QStringLiteral("Invalid student data format: "), student);
        reply.student = StudentDetails::fromJson(student.toObject());
    }
    // Missing questions are no error; the reply returns with an empty list.
    if (!present(questions))
        return reply;
    if (!questions.isArray())
        fail(QStringLiteral("Invalid question list format: "), questions);
    for (const QJsonValue &question : questions.toArray()) {
        if (!question.isObject())
            fail(QStringLiteral("Invalid question data format: "), question);
        reply.questions.append(questionTexts(question.toObject()));
    }
    return reply;
}
