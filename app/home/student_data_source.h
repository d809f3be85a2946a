// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "api/exam_replies.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

class ExamLogic;
class HomeLogic;

// The roster of one pulled exam: one row per student, in the order of the exam's student list,
// six cells a row (name, job_code, job, practiced, notPracticed, action). The rows are those of
// the pull; a cell is read from its student's record when it is drawn, so opening a roster of
// 10 000 students reads only the rows in view. Also decides what a row's "开始练习" button does.
class StudentDataSource : public QAbstractTableModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home controller makes the roster's data source")
    Q_PROPERTY(qint64 examId READ examId CONSTANT)

public:
    enum Role { ColumnNameRole = Qt::UserRole + 1, IsActionRole, CanStartRole };

    static constexpr int columnCount_ = 6;

    // `home` says whether a practice may start; `exam` runs it.
    StudentDataSource(Roster students, qint64 examId, HomeLogic *home,
                      ExamLogic *exam, QObject *parent = nullptr);

    // The column names, in order.
    static const QStringList &columnNames();
    // The header texts, in column order.
    static const QStringList &headerTexts();
    // How a cell's value reads: texts as they are, numbers and booleans in their JSON form, "null"
    // for a missing or null value.
    static QString displayText(const QJsonValue &value);

    const Roster &students() const { return m_students; }
    // The value of row `row`'s cell in `column`.
    QJsonValue cell(int row, int column) const;
    qint64 examId() const { return m_examId; }

    // Whether row `row` can be started: its notPracticed value is an integer greater than 0.
    Q_INVOKABLE bool canStart(int row) const;
    // The "开始练习" button of row `row`: while paired, starts the student's practice without
    // waiting, closes the roster and brings the first question into view; otherwise shows the
    // pairing hint and leaves the roster open.
    Q_INVOKABLE void startPractice(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<HomeLogic> m_home;
    QPointer<ExamLogic> m_exam;
    Roster m_students;
    qint64 m_examId = 0;
};
