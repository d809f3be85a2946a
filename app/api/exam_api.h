// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Exam and practice-unit endpoints. Each prints a failure (with the operation's name) on the
// console and raises it again.
class ExamApi
{
public:
    // GET /teacher/exam/pull: the exam assigned to the teacher, or null.
    static QCoro::Task<QJsonValue> pullExam();
    // GET /teacher/exam/units?student_id&exam_id: {lists: [{id, name}]}.
    static QCoro::Task<QJsonValue> examUnits(QJsonObject params);
    // GET /teacher/exam/questions?student_id&exam_id&unit_id: {student, questions}.
    static QCoro::Task<QJsonValue> examQuestions(QJsonObject params);
    // POST /teacher/unit/complete with {unit_id} (required).
    static QCoro::Task<QJsonValue> completeUnit(QJsonObject params);

    // The text "null" becomes the empty text; any other text is returned as it is.
    static QString handleNullOrEmpty(const QString &text);
};
