// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The practice server's data set: classes, their exams, the students sitting them and the
// units of interview questions. Read once from a JSON file and never changed afterwards; what
// changes while the server runs (sessions, practised units) lives elsewhere.

struct SampleQuestion
{
    QString title;
    QString answer; // the reference answer
};

struct SampleUnit
{
    int id = 0;
    QString name;
    QList<SampleQuestion> questions;
};

struct SampleStudent
{
    int id = 0;
    QString name;
    QString jobCode;
    QString jobName;
    QStringList majorNames;
    QString jobDesc;
};

struct SampleExam
{
    int id = 0;
    QString name;
    QJsonValue level;
    QString levelName;
    QJsonValue cate;
    QString cateName;
    QList<int> unitIds; // every student of the exam practises these units
    QList<SampleStudent> students;

    const SampleStudent *student(int studentId) const;
    bool hasUnit(int unitId) const { return unitIds.contains(unitId); }
};

struct SampleClass
{
    int id = 0;
    QString name;
    QString password;
    QString teacher;
    QString examCode; // the code the student client signs in with; pairs teacher and student
    SampleExam exam;
};

class SampleData
{
public:
    // On failure the error names the file and the offending member, e.g.
    // "classes[1].exam.students[0].student_id: expected an integer".
    static std::optional<SampleData> loadFile(const QString &path, QString *error);
    static std::optional<SampleData> fromJson(const QByteArray &json, QString *error);

    const QList<SampleClass> &classes() const { return m_classes; }
    const SampleClass *classById(int id) const;
    const SampleClass *classByPassword(const QString &password) const;
    const SampleClass *classByExamCode(const QString &examCode) const;
    const SampleUnit *unit(int id) const;

    // Number of questions over all units of the exam.
    int questionCount(const SampleExam &exam) const;

private:
    QList<SampleClass> m_classes;
    QList<SampleUnit> m_units;
};
