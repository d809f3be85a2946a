// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The exam side: the class's exam with its roster, a student's units, a unit's enciphered
// questions (which start a practice) and the completion of the practised unit.

#include "practice_state.h"
#include "request_checks.h"
#include "routes.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The signed-in teacher, and the student (and for questions the unit) the request names.
struct ExamChoice
{
    Signin who;
    // These pointers own nothing: they point into the signed-in teacher's class. Both are set
    // whenever examChoice() succeeds.
    const SampleExam *exam = nullptr;
    const SampleStudent *student = nullptr;
    int unitId = 0; // only when asked for
};

// With No, a unit_id in the query is neither read nor checked.
enum class WithUnit { No, Yes };

// A signed-in teacher's request with the query student_id, exam_id and (with a unit) unit_id,
// each a decimal integer, checked in this order; then the exam must be the class's, the
// student one of its students, the unit one of its units, and the student's login code valid.
Checked<ExamChoice> examChoice(PracticeState &state, const QHttpServerRequest &request,
                               WithUnit withUnit)
{
    // Signing in comes first because the exam to compare with is taken from the teacher's own
    // class.
    const Checked<Signin> who = signedIn(state, request);
    if (!who)
        return who.refusal();
    const QUrlQuery query = request.query();
    const Checked<int> studentId = queryId(query, u"student_id"_s);
    if (!studentId)
        return studentId.refusal();
    const Checked<int> examId = queryId(query, u"exam_id"_s);
    if (!examId)
        return examId.refusal();
    int unitId = 0;
    if (withUnit == WithUnit::Yes) {
        const Checked<int> unit = queryId(query, u"unit_id"_s);
        if (!unit)
            return unit.refusal();
        unitId = *unit;
    }

    // Must stay a reference: its address is returned in the ExamChoice, and a local copy would be
    // gone by then.
    const SampleExam &exam = who->schoolClass->exam;
    if (*examId != exam.id)
        return Envelope::refused(u"考试不存在"_s);
    const SampleStudent *student = exam.student(*studentId);
    if (!student)
        return Envelope::refused(u"考生不存在"_s);
    // Callers rely on this check: examQuestions() looks the unit up and uses the result without
    // testing it.
    if (withUnit == WithUnit::Yes && !exam.hasUnit(unitId))
        return Envelope::refused(u"练习单元不存在"_s);
    // Checked last, so a wrong id is reported as such even while the codes count as expired.
    if (state.steering.examCodeExpired)
        return Envelope::refused(u"登录码已过期，请考生重新登录"_s);
    return ExamChoice { *who, &exam, student, unitId };
}

// The roster with each student's progress, worked out anew on each call. With 10 units of which 3
// are practised, a student shows 3 and 7.
QJsonObject examJson(const PracticeState &state, const SampleClass &schoolClass)
{
    const SampleExam &exam = schoolClass.exam;
    const int unitCount = int(exam.unitIds.size());
    QJsonArray students;
    for (const SampleStudent &student : exam.students) {
        // The size of a set, so a unit practised twice counts once.
        const int practised = int(state.practisedUnits(exam.id, student.id).size());
        students.append(QJsonObject {
            { u"student_id"_s, student.id },
            { u"student_name"_s, student.name },
            { u"job_code"_s, student.jobCode },
            { u"job_name"_s, student.jobName },
            { u"practiced_count"_s, practised },
            { u"not_practiced_count"_s, unitCount - practised },
        });
    }
    return {
        { u"id"_s, exam.id },
        { u"name"_s, exam.name },
        { u"class_id"_s, schoolClass.id },
        { u"class_name"_s, schoolClass.name },
        { u"level"_s, exam.level },
        { u"level_name"_s, exam.levelName },
        { u"cate"_s, exam.cate },
        { u"cate_name"_s, exam.cateName },
        { u"question_count"_s, state.data->questionCount(exam) },
        { u"student_count"_s, int(exam.students.size()) },
        { u"unit_count"_s, unitCount },
        { u"students"_s, students },
    };
}

Envelope pullExam(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<Signin> who = signedIn(state, request);
    if (!who)
        return who.refusal();
    // The steered shapes apply only after the sign-in check, so a request without a valid session
    // is refused whatever the shape.
    switch (state.steering.examShape) {
    // None answers with null as the data and Empty with an object without members, two cases a
    // client has to tell apart.
    case ExamShape::None:
        return Envelope::ok(QJsonValue::Null);
    case ExamShape::Empty:
        return Envelope::ok(QJsonObject());
    case ExamShape::NoStudents: {
        // Starts from the normal exam and overwrites two members. The count has to change along
        // with the list, or the two would contradict each other; unit_count keeps its real value.
        QJsonObject exam = examJson(state, *who->schoolClass);
        exam.insert(u"students"_s, QJsonArray());
        exam.insert(u"student_count"_s, 0);
        return Envelope::ok(exam);
    }
    case ExamShape::Normal:
        break;
    }
    return Envelope::ok(examJson(state, *who->schoolClass));
}

Envelope examUnits(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<ExamChoice> choice = examChoice(state, request, WithUnit::No);
    if (!choice)
        return choice.refusal();

    const QSet<int> practised = state.practisedUnits(choice->exam->id, choice->student->id);
    QJsonArray units;
    // The units are listed in the order of the exam's unitIds. Each id there must have a unit in
    // the sample data, since the lookup is used unchecked.
    for (int unitId : choice->exam->unitIds) {
        const SampleUnit *unit = state.data->unit(unitId);
        units.append(QJsonObject { { u"id"_s, unit->id },
                                   { u"name"_s, unit->name },
                                   { u"question_count"_s, int(unit->questions.size()) },
                                   { u"practiced"_s, practised.contains(unit->id) } });
    }
    return Envelope::ok(QJsonObject { { u"lists"_s, units } });
}

// The student of the questions reply as `shape` has it (see QuestionShape).
QJsonValue shapeStudent(QuestionShape shape, QJsonObject student)
{
    // Works on its own copy of the student. The sparse form mixes two kinds of absence: job_code
    // is there but null, while major_names and job_desc are missing altogether.
    if (shape == QuestionShape::NoStudent)
        return QJsonValue::Null;
    if (shape == QuestionShape::SparseStudent) {
        student.insert(u"job_code"_s, QJsonValue::Null);
        student.remove(u"major_names"_s);
        student.remove(u"job_desc"_s);
    }
    return student;
}

// Gives the questions the odd texts of `shape` (see QuestionShape).
void shapeQuestions(QuestionShape shape, QJsonArray &questions)
{
    // Array elements are read out as copies, so the edited question has to be put back. An index
    // outside the array is skipped: with no questions ShortCipher asks for index -1, and with a
    // single one OddTexts leaves out its second edit.
    auto change = [&questions](qsizetype index, auto edit) {
        if (index < 0 || index >= questions.size())
            return;
        QJsonObject question = questions.at(index).toObject();
        edit(question);
        questions.replace(index, question);
    };
    switch (shape) {
    case QuestionShape::Normal:
        break;
    case QuestionShape::OddTexts:
        // The first question keeps its plain title beside an empty enciphered one; the second has
        // all four texts null.
        change(0, [](QJsonObject &question) { question.insert(u"topic_title_encr"_s, u""_s); });
        change(1, [](QJsonObject &question) {
            for (const QString &key : { u"topic_title"_s, u"topic_title_encr"_s, u"topic_answer"_s,
                                        u"topic_answer_encr"_s })
                question.insert(key, QJsonValue::Null);
        });
        break;
    case QuestionShape::ShortCipher:
        // Valid Base64, but it decodes to 8 bytes, which is less than the 16-byte IV alone, so it
        // cannot be deciphered.
        change(questions.size() - 1, [](QJsonObject &question) {
            question.insert(u"topic_answer_encr"_s,
                            QString::fromLatin1(QByteArray(8, 'k').toBase64()));
        });
        break;
    case QuestionShape::FirstThree:
        // Cuts from the end; a unit with three questions or fewer stays as it is.
        while (questions.size() > 3)
            questions.removeLast();
        break;
    case QuestionShape::SparseStudent:
    case QuestionShape::NoStudent:
        break; // the student is shaped by shapeStudent
    }
}

Envelope examQuestions(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<ExamChoice> choice = examChoice(state, request, WithUnit::Yes);
    if (!choice)
        return choice.refusal();

    const QByteArray key = state.options.keys.aesKey();
    QJsonArray questions;
    const QList<SampleQuestion> &own = state.data->unit(choice->unitId)->questions;
    // A positive unitQuestions sets the length whatever the unit holds, and the unit's questions
    // are repeated or cut to fit. With 4 questions and a setting of 10, the indices run 0 to 3
    // twice and then 0, 1. An empty unit keeps count 0, which also keeps the modulo below from
    // dividing by zero.
    const qsizetype count = state.steering.unitQuestions > 0 && !own.isEmpty()
        ? state.steering.unitQuestions
        : own.size();
    for (qsizetype index = 0; index < count; ++index) {
        const SampleQuestion &question = own.at(index % own.size());
        // Each text gets its own random IV, so a repeated question has different enciphered texts
        // each time.
        const auto titleEncr = cipher::encryptText(key, question.title);
        const auto answerEncr = cipher::encryptText(key, question.answer);
        // One failure refuses the whole reply. The session's practice is not yet touched, so an
        // earlier one stays in force.
        if (!titleEncr || !answerEncr)
            return Envelope::refused(u"试题加密失败"_s);
        questions.append(QJsonObject {
            { u"topic_title"_s, question.title },
            { u"topic_answer"_s, question.answer },
            { u"topic_title_encr"_s, *titleEncr },
            { u"topic_answer_encr"_s, *answerEncr },
        });
    }
    // Has to follow the enciphering, because it overwrites finished texts.
    shapeQuestions(state.steering.questionShape, questions);

    const SampleStudent &student = *choice->student;
    // Starts the practice that completeUnit() asks for, replacing any earlier one of this session.
    // It is set only after all checks and the enciphering have succeeded.
    choice->who.session->practice
        = SessionStore::Practice { choice->exam->id, student.id, choice->unitId };

    const QJsonObject studentJson {
        { u"student_id"_s, student.id },
        { u"name"_s, student.name },
        { u"job_code"_s, student.jobCode },
        { u"job_name"_s, student.jobName },
        { u"major_names"_s, toJsonArray(student.majorNames) },
        { u"job_desc"_s, student.jobDesc },
    };
    return Envelope::ok(
        QJsonObject { { u"student"_s, shapeStudent(state.steering.questionShape, studentJson) },
                      { u"questions"_s, questions } });
}

// The body names only the unit. The student and the exam come from the practice that
// examQuestions() stored in the session, so a unit can be completed only after its questions were
// fetched.
Envelope completeUnit(PracticeState &state, const QHttpServerRequest &request)
{
    const Checked<Signin> who = signedIn(state, request);
    if (!who)
        return who.refusal();
    const Checked<QJsonObject> body = jsonBody(request);
    if (!body)
        return body.refusal();
    const Checked<int> unitId = requiredInteger(*body, u"unit_id"_s);
    if (!unitId)
        return unitId.refusal();

    // The practice is read but not ended here, so completing the same unit again is accepted and
    // changes no count.
    const std::optional<SessionStore::Practice> &practice = who->session->practice;
    if (!practice)
        return Envelope::refused(u"当前没有进行中的练习"_s);
    // Only the unit fetched last counts: after the questions of unit 1 and then of unit 2,
    // completing unit 1 is refused.
    if (practice->unitId != *unitId)
        return Envelope::refused(u"该单元不在当前练习中"_s);

    // Creates an empty set on the student's first completion. If 1 of 5 units was done and this is
    // another, the reply says 2 practised and 3 not.
    QSet<int> &done = state.practised[{ practice->examId, practice->studentId }];
    done.insert(*unitId);
    const int unitCount = int(who->schoolClass->exam.unitIds.size());
    return Envelope::ok(QJsonObject { { u"unit_id"_s, *unitId },
                                      { u"student_id"_s, practice->studentId },
                                      { u"practiced_count"_s, int(done.size()) },
                                      { u"not_practiced_count"_s, unitCount - int(done.size()) } });
}

} // namespace

void addExamRoutes(Router &router)
{
    router.add(u"/teacher/exam/pull"_s, Router::Method::Get, pullExam);
    router.add(u"/teacher/exam/units"_s, Router::Method::Get, examUnits);
    router.add(u"/teacher/exam/questions"_s, Router::Method::Get, examQuestions);
    router.add(u"/teacher/unit/complete"_s, Router::Method::Post, completeUnit);
}
