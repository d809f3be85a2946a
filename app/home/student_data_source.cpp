#include "student_data_source.h"

#include "core/console.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/task.h"
#include "data/json_text.h"
#include "ex/ex_hint.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"

namespace {
const QString pairedText = QStringLiteral("匹配成功");
const QString notPairedHint = QStringLiteral("请教师/考生双方都已连接，匹配成功后，才能抽取试题");

// The student record's key behind each column, in column order.
const QStringList &recordKeys()
{
    static const QStringList keys { QStringLiteral("student_name"),
                                    QStringLiteral("job_code"),
                                    QStringLiteral("job_name"),
                                    QStringLiteral("practiced_count"),
                                    QStringLiteral("not_practiced_count"),
                                    QStringLiteral("student_id") };
    return keys;
}

constexpr int notPracticedColumn = 4;
constexpr int actionColumn = 5;
} // namespace

StudentDataSource::StudentDataSource(const QJsonArray &students, qint64 examId, QObject *parent)
    : QAbstractTableModel(parent),
      m_examLogic(ServiceRegistry::instance().findOrPut<ExamLogic>()),
      m_homeLogic(ServiceRegistry::instance().findOrPut<HomeLogic>()),
      m_examId(examId)
{
    for (const QJsonValue &student : students) {
        if (!student.isObject())
            throw AppError(QStringLiteral("Invalid student data format: ") + jsonText(student));
        const QJsonObject record = student.toObject();
        QList<RosterCell> row;
        for (int column = 0; column < columnCount_; ++column)
            row.append(
                RosterCell { columnNames().at(column), record.value(recordKeys().at(column)) });
        m_rows.append(row);
    }
}

ExamLogic *StudentDataSource::examLogic() const
{
    return m_examLogic;
}

HomeLogic *StudentDataSource::homeLogic() const
{
    return m_homeLogic;
}

const QStringList &StudentDataSource::columnNames()
{
    static const QStringList names { QStringLiteral("name"),         QStringLiteral("job_code"),
                                     QStringLiteral("job"),          QStringLiteral("practiced"),
                                     QStringLiteral("notPracticed"), QStringLiteral("action") };
    return names;
}

const QStringList &StudentDataSource::headerTexts()
{
    static const QStringList texts { QStringLiteral("考生姓名"), QStringLiteral("岗位代码"),
                                     QStringLiteral("职位"),     QStringLiteral("已练习"),
                                     QStringLiteral("未练习"),   QStringLiteral("操作") };
    return texts;
}

QString StudentDataSource::displayText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    return jsonText(value);
}

bool StudentDataSource::canStart(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return false;
    return exactInteger(m_rows.at(row).at(notPracticedColumn).value).value_or(0) > 0;
}

void StudentDataSource::startPractice(int row)
{
    if (!canStart(row) || !m_examLogic || !m_homeLogic)
        return;
    if (m_homeLogic->connectionStatus() != pairedText) {
        ExHint::toHint(notPairedHint);
        return;
    }
    const QJsonValue id = m_rows.at(row).at(actionColumn).value;
    const std::optional<qint64> studentId = exactInteger(id);
    if (!studentId) {
        Console::print(QStringLiteral("Error in startPractice: not an integer student id: ")
                       + jsonText(id));
        return;
    }
    // Not awaited: the run's log entry and its request for the units are under way before the
    // roster closes, and the first question is brought into view before the units arrive.
    const QPointer<ExamLogic> exam = m_examLogic;
    detach(exam->startPractice(*studentId, m_examId), QStringLiteral("The practice run"));
    if (Navigator::instance().currentKind() == RouteKind::studentsDialog)
        Navigator::instance().close();
    if (exam)
        exam->animateToItem(0);
}

int StudentDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StudentDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant StudentDataSource::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RosterCell &cell = m_rows.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(cell.value);
    case ColumnNameRole:
        return cell.column;
    case IsActionRole:
        return index.column() == actionColumn;
    case CanStartRole:
        return canStart(index.row());
    default:
        return {};
    }
}

QVariant StudentDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columnCount_)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headerTexts().at(section);
}

Qt::ItemFlags StudentDataSource::flags(const QModelIndex &index) const
{
    // Shown and selectable as text, never edited.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QHash<int, QByteArray> StudentDataSource::roleNames() const
{
    return { { Qt::DisplayRole, "display" },
             { ColumnNameRole, "columnName" },
             { IsActionRole, "isAction" },
             { CanStartRole, "canStart" } };
}
