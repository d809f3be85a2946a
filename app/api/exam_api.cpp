#include "exam_api.h"

#include "api/required_fields.h"
#include "common/http_util.h"
#include "core/task.h"

namespace {
// A query value's text: integers in decimal, "null" for an absent or null parameter.
QString queryText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("null");
    }
}

// Every listed key is sent; an absent or null parameter is sent with an empty value.
QJsonObject queryOf(const QJsonObject &params, std::initializer_list<const char *> keys)
{
    QJsonObject query;
    for (const char *key : keys) {
        const QString name = QLatin1String(key);
        query.insert(name, ExamApi::handleNullOrEmpty(queryText(params.value(name))));
    }
    return query;
}

QCoro::Task<QJsonValue> postCompletedUnit(QJsonObject params)
{
    requireFields(params, { "unit_id" });
    co_return co_await HttpUtil::post(QStringLiteral("/teacher/unit/complete"), params);
}
} // namespace

QString ExamApi::handleNullOrEmpty(const QString &text)
{
    return text == u"null" ? QString() : text;
}

QCoro::Task<QJsonValue> ExamApi::pullExam()
{
    return printingFailure(QStringLiteral("Error in pullExam: "),
                           HttpUtil::get(QStringLiteral("/teacher/exam/pull")));
}

QCoro::Task<QJsonValue> ExamApi::examUnits(QJsonObject params)
{
    return printingFailure(QStringLiteral("Error in examUnits: "),
                           HttpUtil::get(QStringLiteral("/teacher/exam/units"),
                                         queryOf(params, { "student_id", "exam_id" })));
}

QCoro::Task<QJsonValue> ExamApi::examQuestions(QJsonObject params)
{
    return printingFailure(QStringLiteral("Error in examQuestions: "),
                           HttpUtil::get(QStringLiteral("/teacher/exam/questions"),
                                         queryOf(params, { "student_id", "exam_id", "unit_id" })));
}

QCoro::Task<QJsonValue> ExamApi::completeUnit(QJsonObject params)
{
    return printingFailure(QStringLiteral("Error in completeUnit: "), postCompletedUnit(std::move(params)));
}
