// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The exam endpoints' replies (ExamApi), each read once into plain values. A reading either gives
// the whole reply or fails with an AppError naming the first part that is wrong; it never gives
// half of one.

// One student row of the pulled exam's roster: the record's values as they came (any JSON type;
// undefined when the record lacks the key). The roster shows them as text.
struct RosterStudent
{
    QJsonValue name; // "student_name"
    QJsonValue jobCode; // "job_code"
    QJsonValue jobName; // "job_name"
    QJsonValue practiced; // "practiced_count"
    QJsonValue notPracticed; // "not_practiced_count"
    QJsonValue studentId; // "student_id"

    static RosterStudent fromJson(const QJsonObject &record);
};

// The pulled exam's students, in the reply's order: the records as they came, each checked to be
// an object when the exam was read. A row is read only when asked for, so a roster of 10 000
// students costs, until drawn, what keeping the reply costs.
class Roster
{
public:
    Roster() = default;

    qsizetype size() const { return m_records.size(); }
    // Row `row` (0 <= row < size()).
    RosterStudent at(qsizetype row) const { return RosterStudent::fromJson(record(row)); }
    // Row `row`'s value of `key` (undefined when the record lacks it).
    QJsonValue value(qsizetype row, const QString &key) const { return record(row).value(key); }

private:
    friend struct ExamRecord;
    explicit Roster(QJsonArray records) : m_records(std::move(records)) { }
    QJsonObject record(qsizetype row) const { return m_records.at(row).toObject(); }

    QJsonArray m_records;
};

// The exam assigned to the class (the data of GET /teacher/exam/pull).
struct ExamRecord
{
    qint64 id = 0;
    QString name;
    // The exam's summary: each key of summaryKeys() in that order, with the record's value (null
    // where the record lacks the key).
    QList<std::pair<QString, QJsonValue>> summary;
    Roster students;

    // "id", "name", "class_id", "class_name", "level", "level_name", "cate", "cate_name",
    // "question_count", "student_count".
    static const QStringList &summaryKeys();

    // Nothing when no exam is assigned: `data` undefined, null or an empty object. Otherwise fails
    // with an AppError at the first of these that is wrong, in this order: `data` an object, its
    // "id" an exact integer, "students" an array, each student an object, "name" a text.
    static std::optional<ExamRecord> fromJson(const QJsonValue &data);
};

// One unit the student may choose: "id" and "name" exactly as the server gave them (any JSON type,
// undefined when missing), which is what the unit offer to the student carries.
struct UnitOffer
{
    QJsonValue id;
    QJsonValue name;
};

// The units a student may practise (the data of GET /teacher/exam/units: {"lists": [{id, name}]}).
struct UnitList
{
    QList<UnitOffer> units;

    // Fails with an AppError unless `data`'s "lists" is an array of objects; a `data` that is no
    // object has no "lists".
    static UnitList fromJson(const QJsonValue &data);
};

// The practising student's details as the student block shows them. Each text is "-" when missing
// or null, a text as it is, and any other value as its JSON text (jsonText).
struct StudentDetails
{
    QString name = QStringLiteral("-"); // "name"
    QString jobCode = QStringLiteral("-"); // "job_code"
    QString jobName = QStringLiteral("-"); // "job_name"
    QString majorNames = QStringLiteral("-"); // "major_names": an array's items joined with ", "
    QString jobDesc = QStringLiteral("-"); // "job_desc"

    static StudentDetails fromJson(const QJsonObject &student);

    bool operator==(const StudentDetails &) const = default;
};

// One question's four texts as the server sent them (texts or null; the two *Encr hold Base64
// cipher text, which wins over the plain text when it is a non-empty text).
struct QuestionTexts
{
    QJsonValue title; // "topic_title"
    QJsonValue titleEncr; // "topic_title_encr"
    QJsonValue answer; // "topic_answer"
    QJsonValue answerEncr; // "topic_answer_encr"
};

// The questions of the chosen unit (the data of GET /teacher/exam/questions:
// {"student": {...}, "questions": [...]}).
struct QuestionsReply
{
    // Nothing came back: `data` undefined or null.
    bool empty = true;
    // The student, when the reply has both "student" and "questions" and neither is null.
    std::optional<StudentDetails> student;
    // Empty when "questions" is missing, null or an empty array.
    QList<QuestionTexts> questions;

    // Fails with an AppError at the first of these that is wrong, in this order: `data` (when
    // given) an object, "student" an object (when both it and "questions" are given), "questions"
    // an array (when given), each question an object.
    static QuestionsReply fromJson(const QJsonValue &data);
};
