// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "exam_api.h"

#include "api/required_fields.h"
#include "core/task.h"
#include "data/http_util.h"
#include "data/json_text.h"

namespace {
// Every listed key is sent; an absent or null parameter is sent with an empty value.
QJsonObject queryOf(const QJsonObject &params, std::initializer_list<const char *> keys)
{
    QJsonObject query;
    for (const char *key : keys) {
        const QString name = QLatin1String(key);
        // An absent key reads as undefined, which jsonText writes as "null" and handleNullOrEmpty
        // then empties. With keys student_id and exam_id, params {"student_id": 7} gives
        // student_id "7" and exam_id "". A parameter holding the text "null" is emptied too.
        query.insert(name, ExamApi::handleNullOrEmpty(jsonText(params.value(name))));
    }
    return query;
}

QCoro::Task<QJsonValue> postCompletedUnit(QJsonObject params)
{
    // The check is inside the coroutine, so its exception travels in the task and completeUnit
    // prints it like a failed request. Nothing is posted when unit_id is missing.
    requireFields(params, { "unit_id" });
    co_return co_await HttpUtil::post(QStringLiteral("/teacher/unit/complete"), params);
}
} // namespace

QString ExamApi::handleNullOrEmpty(const QString &text)
{
    // The comparison is exact and case-sensitive: "NULL" or " null" stays as it is.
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
    // The parameters are moved into the coroutine's own by-value argument, which keeps them alive
    // while the request is pending.
    return printingFailure(QStringLiteral("Error in completeUnit: "),
                           postCompletedUnit(std::move(params)));
}
