// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "sample_data.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Reads the JSON data set, checks it before handing it out, and answers lookups on it. loadFile()
// passes the bytes to fromJson(), which walks the tree with small readers that carry the path of
// the value they look at. The first bad value throws a LoadError holding that path; fromJson()
// catches it and returns an error text and no data, so a partly read set never gets out. Units are
// read before classes because exams refer to them by id. Both loaders write through their error
// pointer on failure, so it must not be null.
struct LoadError
{
    QString message;
};

// Never returns, so the readers can use a value right after their check without an else branch. A
// message reads like $.units[0].name: missing.
[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw LoadError { where + u": "_s + what };
}

QString at(const QString &where, const QString &key)
{
    return where + u'.' + key;
}
QString at(const QString &where, qsizetype index)
{
    return where + u'[' + QString::number(index) + u']';
}

QJsonValue member(const QJsonObject &object, const QString &where, const QString &key)
{
    // An absent key gives Undefined, while a JSON null is a value of its own: null passes here and
    // is refused by the type check that follows in the caller.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        fail(at(where, key), u"missing"_s);
    return value;
}

int readInt(const QJsonValue &value, const QString &where)
{
    // A JSON number is read as a double. 3.0 passes as 3; 2.5 fails because trunc() gives 2, 0
    // fails the lower bound, and the text "3" fails isDouble(). The upper bound is tested before
    // the cast, as converting a double outside int's range is undefined.
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!value.isDouble() || std::trunc(number) != number || number < 1
        || number > std::numeric_limits<int>::max())
        fail(where, u"expected a positive integer"_s);
    return static_cast<int>(number);
}

QString readText(const QJsonValue &value, const QString &where)
{
    // Trimming serves the test only: a text of blanks is refused, but " A " is returned with its
    // blanks.
    if (!value.isString() || value.toString().trimmed().isEmpty())
        fail(where, u"expected a non-empty text"_s);
    return value.toString();
}

QJsonArray readArray(const QJsonValue &value, const QString &where)
{
    if (!value.isArray())
        fail(where, u"expected an array"_s);
    return value.toArray();
}

QJsonObject readObject(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        fail(where, u"expected an object"_s);
    return value.toObject();
}

int intMember(const QJsonObject &object, const QString &where, const QString &key)
{
    return readInt(member(object, where, key), at(where, key));
}

QString textMember(const QJsonObject &object, const QString &where, const QString &key)
{
    return readText(member(object, where, key), at(where, key));
}

QJsonArray arrayMember(const QJsonObject &object, const QString &where, const QString &key,
                       bool nonEmpty = true)
{
    const QJsonArray array = readArray(member(object, where, key), at(where, key));
    // The flag relaxes only the length: with nonEmpty false the member must still be present and
    // an array.
    if (nonEmpty && array.isEmpty())
        fail(at(where, key), u"must not be empty"_s);
    return array;
}

// A level or category code: the server passes it on as it stands, so a number or a text.
QJsonValue codeMember(const QJsonObject &object, const QString &where, const QString &key)
{
    const QJsonValue value = member(object, where, key);
    if (!value.isDouble() && !value.isString())
        fail(at(where, key), u"expected a number or a text"_s);
    return value;
}

SampleUnit readUnit(const QJsonValue &value, const QString &where)
{
    const QJsonObject object = readObject(value, where);
    SampleUnit unit;
    unit.id = intMember(object, where, u"id"_s);
    unit.name = textMember(object, where, u"name"_s);
    const QJsonArray questions = arrayMember(object, where, u"questions"_s);
    for (qsizetype i = 0; i < questions.size(); ++i) {
        // Gives paths such as $.units[0].questions[2], to which textMember() adds .title or
        // .answer, so an error points at the exact text.
        const QString qWhere = at(at(where, u"questions"_s), i);
        const QJsonObject question = readObject(questions.at(i), qWhere);
        unit.questions.append({ textMember(question, qWhere, u"title"_s),
                                textMember(question, qWhere, u"answer"_s) });
    }
    return unit;
}

SampleStudent readStudent(const QJsonValue &value, const QString &where)
{
    const QJsonObject object = readObject(value, where);
    SampleStudent student;
    student.id = intMember(object, where, u"student_id"_s);
    student.name = textMember(object, where, u"student_name"_s);
    student.jobCode = textMember(object, where, u"job_code"_s);
    student.jobName = textMember(object, where, u"job_name"_s);
    // A student may have no majors, so an empty list is allowed, but each name given must be a
    // non-blank text.
    const QJsonArray majors = arrayMember(object, where, u"major_names"_s, false);
    for (qsizetype i = 0; i < majors.size(); ++i)
        student.majorNames.append(readText(majors.at(i), at(at(where, u"major_names"_s), i)));
    student.jobDesc = textMember(object, where, u"job_desc"_s);
    return student;
}

SampleExam readExam(const QJsonValue &value, const QString &where, const QSet<int> &unitIds)
{
    const QJsonObject object = readObject(value, where);
    SampleExam exam;
    exam.id = intMember(object, where, u"id"_s);
    exam.name = textMember(object, where, u"name"_s);
    exam.level = codeMember(object, where, u"level"_s);
    exam.levelName = textMember(object, where, u"level_name"_s);
    exam.cate = codeMember(object, where, u"cate"_s);
    exam.cateName = textMember(object, where, u"cate_name"_s);

    const QJsonArray units = arrayMember(object, where, u"unit_ids"_s);
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QString uWhere = at(at(where, u"unit_ids"_s), i);
        const int id = readInt(units.at(i), uWhere);
        // unitIds holds the ids of all units, already read. An exam naming unit 9 when only 1 and
        // 2 exist is refused at load time, so later lookups by these ids find a unit.
        if (!unitIds.contains(id))
            fail(uWhere, u"no unit has the id "_s + QString::number(id));
        // Without this a repeated id would make questionCount() count the unit's questions twice.
        if (exam.unitIds.contains(id))
            fail(uWhere, u"unit "_s + QString::number(id) + u" listed twice"_s);
        exam.unitIds.append(id);
    }

    const QJsonArray students = arrayMember(object, where, u"students"_s);
    for (qsizetype i = 0; i < students.size(); ++i)
        exam.students.append(readStudent(students.at(i), at(at(where, u"students"_s), i)));
    return exam;
}

SampleClass readClass(const QJsonValue &value, const QString &where, const QSet<int> &unitIds)
{
    const QJsonObject object = readObject(value, where);
    SampleClass schoolClass;
    schoolClass.id = intMember(object, where, u"id"_s);
    schoolClass.name = textMember(object, where, u"name"_s);
    schoolClass.password = textMember(object, where, u"password"_s);
    schoolClass.teacher = textMember(object, where, u"teacher"_s);
    schoolClass.examCode = textMember(object, where, u"examCode"_s);
    schoolClass.exam = readExam(member(object, where, u"exam"_s), at(where, u"exam"_s), unitIds);
    return schoolClass;
}

// Ids and codes that identify something must be unique over the whole data set.
template<typename Key>
void checkUnique(QSet<Key> &seen, const Key &key, const QString &where, const QString &what)
{
    // The caller keeps one set per kind of key for the whole load. The key is added only after the
    // test, so the second holder of a value is the one reported.
    if (seen.contains(key))
        fail(where, what + u" is used more than once"_s);
    seen.insert(key);
}

} // namespace

const SampleStudent *SampleExam::student(int studentId) const
{
    // The pointer leads into the exam's own list, so it is good only while that exam lives and its
    // list is unchanged. An unknown id gives null.
    for (const SampleStudent &s : students) {
        if (s.id == studentId)
            return &s;
    }
    return nullptr;
}

std::optional<SampleData> SampleData::loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read the data file "_s + path + u": "_s + file.errorString();
        return std::nullopt;
    }
    QString detail;
    std::optional<SampleData> data = fromJson(file.readAll(), &detail);
    if (!data)
        *error = u"invalid data file "_s + path + u": "_s + detail;
    return data;
}

std::optional<SampleData> SampleData::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = u"not JSON ("_s + parseError.errorString() + u" at offset "_s
            + QString::number(parseError.offset) + u')';
        return std::nullopt;
    }
    // Valid JSON can still be an array at the top, for which object() would give an empty object
    // and a misleading report of missing units.
    if (!document.isObject()) {
        *error = u"the top level must be an object"_s;
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const QString top = u"$"_s;

    try {
        SampleData data;
        QSet<int> unitIds;
        const QJsonArray units = arrayMember(root, top, u"units"_s);
        for (qsizetype i = 0; i < units.size(); ++i) {
            const QString where = at(at(top, u"units"_s), i);
            data.m_units.append(readUnit(units.at(i), where));
            // A duplicate throws although the unit is already in m_units; the unwinding drops the
            // whole of data with it.
            checkUnique(unitIds, data.m_units.last().id, where, u"the unit id"_s);
        }

        // Declared outside the loop so that uniqueness spans classes: a student id used in one
        // class may not return in another. The units an exam lists are not checked this way, so
        // several exams can share one.
        QSet<int> classIds, examIds, studentIds;
        QSet<QString> passwords, examCodes;
        const QJsonArray classes = arrayMember(root, top, u"classes"_s);
        for (qsizetype i = 0; i < classes.size(); ++i) {
            const QString where = at(at(top, u"classes"_s), i);
            const SampleClass c = readClass(classes.at(i), where, unitIds);
            checkUnique(classIds, c.id, at(where, u"id"_s), u"the class id"_s);
            // A teacher signs in with the class password alone, so it names the class.
            checkUnique(passwords, c.password, at(where, u"password"_s), u"the class password"_s);
            checkUnique(examCodes, c.examCode, at(where, u"examCode"_s), u"the exam code"_s);
            checkUnique(examIds, c.exam.id, at(where, u"exam.id"_s), u"the exam id"_s);
            for (qsizetype s = 0; s < c.exam.students.size(); ++s)
                checkUnique(studentIds, c.exam.students.at(s).id,
                            at(at(where, u"exam.students"_s), s), u"the student id"_s);
            data.m_classes.append(c);
        }
        return data;
    } catch (const LoadError &e) {
        *error = e.message;
        return std::nullopt;
    }
}

const SampleClass *SampleData::classById(int id) const
{
    for (const SampleClass &c : m_classes) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

const SampleClass *SampleData::classByPassword(const QString &password) const
{
    // fromJson() refuses a repeated password, so the first match is the only one. The comparison
    // is exact, including case and surrounding blanks.
    for (const SampleClass &c : m_classes) {
        if (c.password == password)
            return &c;
    }
    return nullptr;
}

const SampleClass *SampleData::classByExamCode(const QString &examCode) const
{
    for (const SampleClass &c : m_classes) {
        if (c.examCode == examCode)
            return &c;
    }
    return nullptr;
}

const SampleUnit *SampleData::unit(int id) const
{
    for (const SampleUnit &u : m_units) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

int SampleData::questionCount(const SampleExam &exam) const
{
    int count = 0;
    // Adds up the stored lists: units of 4 and 6 questions give 10. An id without a unit adds
    // nothing.
    for (int id : exam.unitIds) {
        if (const SampleUnit *u = unit(id))
            count += static_cast<int>(u->questions.size());
    }
    return count;
}
