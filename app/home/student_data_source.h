#pragma once

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

class ExamLogic;
class HomeLogic;

// One cell of a roster row: its column's name and the student record's value under that
// column's key (undefined when the record has none).
struct RosterCell
{
    QString column;
    QJsonValue value;
};

// The roster of one pulled exam: one row per student, in the order of the exam's student list,
// six cells a row (name, job_code, job, practiced, notPracticed, action). The rows are built once,
// when the data source is made, so the counts are those of the pull. Also decides what a row's
// "开始练习" button does.
class StudentDataSource : public QAbstractTableModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home controller makes the roster's data source")
    Q_PROPERTY(qint64 examId READ examId CONSTANT)

public:
    enum Role { ColumnNameRole = Qt::UserRole + 1, IsActionRole, CanStartRole };

    static constexpr int columnCount_ = 6;

    // Obtains the registered exam and home controllers (registering new ones if there are none).
    // Fails when a student record is not a JSON object.
    StudentDataSource(const QJsonArray &students, qint64 examId, QObject *parent = nullptr);

    // The column names, in order.
    static const QStringList &columnNames();
    // The header texts, in column order.
    static const QStringList &headerTexts();
    // How a cell's value reads: texts as they are, numbers and booleans in their JSON form, "null"
    // for a missing or null value.
    static QString displayText(const QJsonValue &value);

    const QList<QList<RosterCell>> &rows() const { return m_rows; }
    qint64 examId() const { return m_examId; }
    ExamLogic *examLogic() const;
    HomeLogic *homeLogic() const;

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
    QPointer<ExamLogic> m_examLogic;
    QPointer<HomeLogic> m_homeLogic;
    QList<QList<RosterCell>> m_rows;
    qint64 m_examId = 0;
};
