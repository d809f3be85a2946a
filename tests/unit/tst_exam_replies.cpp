// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The exam endpoints' replies read into their types: what each reply gives, and the exact failure
// of each malformed one (the first wrong part wins).

#include "api/exam_replies.h"
#include "core/errors.h"
#include "data/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Stands for a reply without data (undefined); every other row's data is JSON text.
const QString noData = QStringLiteral("(no data)");

// Turns a row's text into the value a reader gets. The marker noData is not JSON itself, so it
// cannot be mistaken for a row's real data. Text that fails to parse ends the whole run through
// qFatal, so that a typo in a row cannot pass for a failure raised by the reader under test.
QJsonValue dataOf(const QString &json)
{
    if (json == noData)
        return QJsonValue(QJsonValue::Undefined);
    const std::optional<QJsonValue> value = parseJsonValue(json.toUtf8());
    if (!value)
        qFatal("not a JSON value: %s", qPrintable(json));
    return *value;
}

// A value as written in JSON, so that 1 and "1" differ; "undefined" for a missing value.
QString written(const QJsonValue &value)
{
    // JSON has no undefined: without this check a missing value would come out as null, and the
    // rows that tell a missing key from a null one could not.
    if (value.isUndefined())
        return QStringLiteral("undefined");
    // QJsonDocument takes an array or an object at its top, so a bare value is wrapped in a
    // one-element array and the brackets are cut off again: the text "1" becomes ["1"], then "1"
    // with its quotes. Compact output adds no spaces or newline, so exactly one byte goes at each
    // end.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

// What a reading gives, as a line: `read`'s description, or the failure's text.
template<typename Read> QString outcomeOf(Read read)
{
    // Success and failure both end up as one string, so a single outcome column covers both. Only
    // AppError is turned into text; another exception type leaves this function instead of
    // matching a row.
    try {
        return read();
    } catch (const AppError &failure) {
        return failure.text();
    }
}

QString describe(const std::optional<ExamRecord> &exam)
{
    // A reading may succeed and still give no exam, which is a different result from a thrown
    // failure.
    if (!exam)
        return QStringLiteral("no exam");
    return QStringLiteral("exam %1 %2, %3 students")
        .arg(exam->id)
        .arg(exam->name)
        .arg(exam->students.size());
}

QString describe(const UnitList &list)
{
    QStringList units;
    // Ids and names go through written(), so a unit id sent as text shows its quotes: "u2" against
    // 1.
    for (const UnitOffer &unit : list.units)
        units.append(written(unit.id) + u' ' + written(unit.name));
    return QStringLiteral("units: ") + units.join(QStringLiteral("; "));
}

// Builds the line from three parts in fixed order: the empty mark if set, the student or "no
// student", then the questions. The last part is there even for an empty list, so a null reply
// gives "empty, no student, questions: " while {} gives the same without the first part.
QString describe(const QuestionsReply &reply)
{
    QStringList parts;
    if (reply.empty)
        parts.append(QStringLiteral("empty"));
    // The condition tests whether a student is held, not whether its texts say anything: a student
    // read from {} still shows, as -|-|-|-|-. The texts are joined with | because the majors can
    // contain commas themselves.
    if (const std::optional<StudentDetails> &student = reply.student)
        parts.append(QStringLiteral("student ")
                     + QStringList({ student->name, student->jobCode, student->jobName,
                                     student->majorNames, student->jobDesc })
                           .join(u'|'));
    else
        parts.append(QStringLiteral("no student"));
    QStringList questions;
    // The four texts stay raw JSON values, written in the order title, titleEncr, answer,
    // answerEncr, so null, undefined and "" remain distinguishable.
    for (const QuestionTexts &question : reply.questions)
        questions.append(written(question.title) + u' ' + written(question.titleEncr) + u' '
                         + written(question.answer) + u' ' + written(question.answerEncr));
    parts.append(QStringLiteral("questions: ") + questions.join(QStringLiteral("; ")));
    return parts.join(QStringLiteral(", "));
}
} // namespace

// Checks the readers by giving them JSON and comparing a one-line description. Qt Test pairs each
// slot ending in _data with the slot of the same name without that ending and runs the latter once
// per row, so the two names must change together. A row's outcome is either a describe() line or
// the exact text of the AppError.
class TestExamReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the order in which an exam is checked: the data's own shape, the id, the
    // student list, each student, and last the name. A reader that checked the name earlier would
    // still reject the same data, but with another text, and the rows holding two faults would
    // fail.
    void pulledExam_data()
    {
        // QFETCH finds a column by its name and type, so both must match the test slot's
        // variables.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("outcome");
        // clang-format off
        QTest::newRow("no data")                 << noData << "no exam";
        QTest::newRow("null")                    << "null" << "no exam";
        // An object without keys means no exam, as null does, whereas the empty array below is a
        // failure.
        QTest::newRow("empty object")            << "{}"   << "no exam";
        // A student may lack all its keys: {} is an object, so it counts as one of the two.
        QTest::newRow("valid")                   << R"({"id":7,"name":"面试一","students":[{},{"student_id":3}]})" << "exam 7 面试一, 2 students";
        // 3.0 is a whole number and passes as id 3. An empty name is a valid text, which leaves
        // the space before the comma.
        QTest::newRow("whole double id")         << R"({"id":3.0,"name":"","students":[]})" << "exam 3 , 0 students";
        // This is 2^63 - 1. A double cannot hold it and would round it to 2^63, so the row passes
        // only if the id is read as an integer throughout.
        QTest::newRow("largest id")              << R"({"id":9223372036854775807,"name":"x","students":[]})" << "exam 9223372036854775807 x, 0 students";
        QTest::newRow("empty array is no object") << "[]"   << "Invalid exam data format: []";
        // The failure shows a text without its quotes, and other values as JSON. A missing key is
        // reported as null.
        QTest::newRow("text")                    << R"("exam")" << "Invalid exam data format: exam";
        QTest::newRow("false")                   << "false" << "Invalid exam data format: false";
        QTest::newRow("id missing")              << R"({"name":"x","students":[]})" << "Invalid exam id: null";
        QTest::newRow("id as text")              << R"({"id":"7","name":"x","students":[]})" << "Invalid exam id: 7";
        QTest::newRow("id with a fraction")      << R"({"id":7.5,"name":"x","students":[]})" << "Invalid exam id: 7.5";
        // The value is whole but does not fit qint64, so being without a fraction is not enough.
        QTest::newRow("id beyond qint64")        << R"({"id":1e300,"name":"x","students":[]})" << "Invalid exam id: 1e+300";
        // Id, name and student are all wrong here; the id is the one reported.
        QTest::newRow("id before all else")      << R"({"id":null,"name":1,"students":[5]})" << "Invalid exam id: null";
        QTest::newRow("students missing")        << R"({"id":1,"name":"x"})" << "Invalid student list format: null";
        QTest::newRow("students an object")      << R"({"id":1,"name":"x","students":{"a":1}})" << R"(Invalid student list format: {"a":1})";
        QTest::newRow("students before name")    << R"({"id":1,"students":"none"})" << "Invalid student list format: none";
        QTest::newRow("a student no object")     << R"({"id":1,"name":"x","students":[{"student_name":"a"},5]})" << "Invalid student data format: 5";
        // The name is null and the student is an array. The student is reported, so the roster is
        // checked through before the name.
        QTest::newRow("a student before name")   << R"({"id":1,"name":null,"students":[[]]})" << "Invalid student data format: []";
        QTest::newRow("name missing")            << R"({"id":1,"students":[]})" << "Invalid exam name: null";
        QTest::newRow("name a number")           << R"({"id":1,"name":12,"students":[]})" << "Invalid exam name: 12";
        // clang-format on
    }
    void pulledExam()
    {
        QFETCH(QString, data);
        QFETCH(QString, outcome);
        // The reading happens inside the lambda, so that what it throws lands in outcomeOf's try
        // block.
        QCOMPARE(outcomeOf([&] { return describe(ExamRecord::fromJson(dataOf(data))); }), outcome);
    }

    // The summary keeps its own key order whatever the record's, with null for what it lacks; the
    // roster keeps each value's JSON type, and undefined for a key a student lacks.
    void examKeepsSummaryAndRosterValues()
    {
        // The record lists its keys in another order than the summary, leaves out class_name and
        // level, gives cate as null, and adds the unknown keys "more" and "extra", which must not
        // turn up in the results.
        const std::optional<ExamRecord> exam = ExamRecord::fromJson(dataOf(QStringLiteral(
            R"({"students":[{"student_name":"张三","job_code":"A01","job_name":"科员",)"
            R"("practiced_count":2,"not_practiced_count":"1","student_id":31,"extra":0},{}],)"
            R"("student_count":2,"question_count":5.5,"cate":null,"level_name":"省级",)"
            R"("class_id":4,"name":"面试一","id":9,"more":true})")));
        // QVERIFY leaves the slot on failure, so exam is not dereferenced below when it holds
        // nothing.
        QVERIFY(exam);
        QStringList summary;
        for (const auto &[key, value] : exam->summary)
            summary.append(key + u'=' + written(value));
        QCOMPARE(
            summary,
            QStringList({ u"id=9"_s, uR"(name="面试一")"_s, u"class_id=4"_s, u"class_name=null"_s,
                          u"level=null"_s, uR"(level_name="省级")"_s, u"cate=null"_s,
                          u"cate_name=null"_s, u"question_count=5.5"_s, u"student_count=2"_s }));

        QStringList roster;
        for (qsizetype row = 0; row < exam->students.size(); ++row) {
            const RosterStudent student = exam->students.at(row);
            roster.append(QStringList({ written(student.name), written(student.jobCode),
                                        written(student.jobName), written(student.practiced),
                                        written(student.notPracticed), written(student.studentId) })
                              .join(u' '));
        }
        // The count 2 stays a number and "1" stays a text. The second student, {}, gives undefined
        // for all six values, not the null that the summary uses for a missing key.
        QCOMPARE(roster,
                 QStringList({ uR"("张三" "A01" "科员" 2 "1" 31)"_s,
                               u"undefined undefined undefined undefined undefined undefined"_s }));
    }

    // Unlike an exam, a unit list has to be there: missing data is a failure. The units themselves
    // must be objects, but their id and name are passed on unchecked.
    void unitList_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("outcome");
        // clang-format off
        QTest::newRow("units as given")      << R"({"lists":[{"id":1,"name":"单元一","order":2},{"id":"u2","name":null},{}]})"
                                             << R"(units: 1 "单元一"; "u2" null; undefined undefined)";
        QTest::newRow("no units")            << R"({"lists":[]})" << "units: ";
        QTest::newRow("lists missing")       << "{}" << "Invalid unit list format: null";
        QTest::newRow("lists null")          << R"({"lists":null})" << "Invalid unit list format: null";
        QTest::newRow("lists an object")     << R"({"lists":{"id":1}})" << R"(Invalid unit list format: {"id":1})";
        // The failure names the value found under "lists", not the data around it. An array has no
        // such key, so the text ends in null, just as for no data at all.
        QTest::newRow("data an array")       << R"([{"lists":[]}])" << "Invalid unit list format: null";
        QTest::newRow("no data")             << noData << "Invalid unit list format: null";
        QTest::newRow("a unit no object")    << R"({"lists":[{"id":1,"name":"a"},"B"]})" << "Invalid unit data format: B";
        // Both entries are wrong; the first one is reported.
        QTest::newRow("a unit null")         << R"({"lists":[null,7]})" << "Invalid unit data format: null";
        // clang-format on
    }
    void unitList()
    {
        QFETCH(QString, data);
        QFETCH(QString, outcome);
        QCOMPARE(outcomeOf([&] { return describe(UnitList::fromJson(dataOf(data))); }), outcome);
    }

    // Here no value is rejected: a missing or null one becomes "-", a text is kept, and anything
    // else becomes its JSON text.
    void studentDetails_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QStringList>("texts"); // name, job code, job name, majors, job description
        // clang-format off
        QTest::newRow("texts") << R"({"name":"张三","job_code":"A01","job_name":"科员","major_names":["法学","经济学"],"job_desc":"负责文书"})"
                               << QStringList { u"张三"_s, u"A01"_s, u"科员"_s, u"法学, 经济学"_s, u"负责文书"_s };
        QTest::newRow("missing") << "{}" << QStringList { u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s };
        QTest::newRow("null") << R"({"name":null,"job_code":null,"job_name":null,"major_names":null,"job_desc":null})"
                              << QStringList { u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s };
        QTest::newRow("other values as JSON text") << R"({"name":12,"job_code":7.5,"job_name":true,"major_names":false,"job_desc":{"a":[1]}})"
                                                   << QStringList { u"12"_s, u"7.5"_s, u"true"_s, u"false"_s, uR"({"a":[1]})"_s };
        // 9007199254740993 is 2^53 + 1, which a double would round to ...992, so integers must not
        // pass through one. Numbers are also normalised: -0 gives 0 and 1e3 gives 1000.
        QTest::newRow("integers kept whole") << R"({"name":9007199254740993,"job_code":-0,"major_names":1e3})"
                                             << QStringList { u"9007199254740993"_s, u"0"_s, u"-"_s, u"1000"_s, u"-"_s };
        QTest::newRow("empty texts stay empty") << R"({"name":"","major_names":""})" << QStringList { u""_s, u"-"_s, u"-"_s, u""_s, u"-"_s };
        // Inside the list a null is written as null, not as "-". Texts appear bare, while a nested
        // array keeps its JSON quotes.
        QTest::newRow("majors of any value") << R"({"major_names":["法学",3,null,["x"],true]})"
                                             << QStringList { u"-"_s, u"-"_s, u"-"_s, uR"(法学, 3, null, ["x"], true)"_s, u"-"_s };
        // An empty list joins to an empty text; the dash is for a missing or null value.
        QTest::newRow("no majors") << R"({"major_names":[]})" << QStringList { u"-"_s, u"-"_s, u"-"_s, u""_s, u"-"_s };
        QTest::newRow("majors as one text") << R"({"major_names":"法学"})" << QStringList { u"-"_s, u"-"_s, u"-"_s, u"法学"_s, u"-"_s };
        // clang-format on
    }
    void studentDetails()
    {
        QFETCH(QString, student);
        QFETCH(QStringList, texts);
        // fromJson takes an object here, and toObject() would turn any other value into an empty
        // one, so each row's student has to be an object.
        const StudentDetails details = StudentDetails::fromJson(dataOf(student).toObject());
        QCOMPARE(QStringList({ details.name, details.jobCode, details.jobName, details.majorNames,
                               details.jobDesc }),
                 texts);
    }

    // Whether the student is read depends on the questions: if they are missing or null, the
    // student is skipped unchecked. Otherwise the student is checked first, then the question
    // list, then its entries.
    void questionsReply_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("outcome");
        // clang-format off
        QTest::newRow("no data")             << noData << "empty, no student, questions: ";
        QTest::newRow("null")                << "null" << "empty, no student, questions: ";
        QTest::newRow("empty object")        << "{}"   << "no student, questions: ";
        QTest::newRow("student and question") << R"({"student":{"name":"张三","job_code":"A01","job_name":"科员","major_names":["法学",2],"job_desc":7},"questions":[{"topic_title":"T","topic_title_encr":"","topic_answer":"A","topic_answer_encr":"QUJD","id":4}]})"
                                             << R"(student 张三|A01|科员|法学, 2|7, questions: "T" "" "A" "QUJD")";
        QTest::newRow("question texts null") << R"({"student":{},"questions":[{"topic_title":null,"topic_title_encr":null,"topic_answer":null,"topic_answer_encr":null},{}]})"
                                             << "student -|-|-|-|-, questions: null null null null; undefined undefined undefined undefined";
        QTest::newRow("no questions, no student") << R"({"student":{"name":"a"}})" << "no student, questions: ";
        QTest::newRow("questions null, no student") << R"({"student":{"name":"a"},"questions":null})" << "no student, questions: ";
        QTest::newRow("student null")        << R"({"student":null,"questions":[{"topic_title":"T"}]})"
                                             << R"(no student, questions: "T" undefined undefined undefined)";
        // An empty list still counts as questions being present, so the student is read, unlike in
        // the two rows without questions above.
        QTest::newRow("empty question list") << R"({"student":{"name":"a"},"questions":[]})" << "student a|-|-|-|-, questions: ";
        QTest::newRow("not an object")       << "[]" << "Invalid questions reply format: []";
        QTest::newRow("a text")              << R"("x")" << "Invalid questions reply format: x";
        QTest::newRow("student no object")   << R"({"student":5,"questions":[]})" << "Invalid student data format: 5";
        // The same student fails two rows up, where a question list is present; here it is never
        // looked at.
        QTest::newRow("student unread without questions") << R"({"student":5})" << "no student, questions: ";
        // Both parts are malformed, and the student's failure wins.
        QTest::newRow("student before questions") << R"({"student":[1],"questions":{"a":1}})" << "Invalid student data format: [1]";
        QTest::newRow("questions no array")  << R"({"student":{"name":"a"},"questions":{"a":1}})" << R"(Invalid question list format: {"a":1})";
        QTest::newRow("questions a text, no student") << R"({"questions":"q"})" << "Invalid question list format: q";
        QTest::newRow("a question no object") << R"({"questions":[{"topic_title":"a"},3]})" << "Invalid question data format: 3";
        QTest::newRow("a question null")     << R"({"student":{},"questions":[null]})" << "Invalid question data format: null";
        // clang-format on
    }
    void questionsReply()
    {
        QFETCH(QString, data);
        QFETCH(QString, outcome);
        QCOMPARE(outcomeOf([&] { return describe(QuestionsReply::fromJson(dataOf(data))); }),
                 outcome);
    }
};

QTEST_GUILESS_MAIN(TestExamReplies)
#include "tst_exam_replies.moc"
