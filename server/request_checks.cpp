// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "request_checks.h"

#include "practice_state.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Reads and checks what a request carries, giving the handler either a usable value or the
// envelope to refuse with. The checks run from general to specific, so that the refusal names the
// first thing wrong: missing() catches absent and null members before their type is looked at.
// signedIn() differs in giving one and the same answer for each of its failures. It needs the
// sample data to be loaded.
std::optional<Envelope> missing(const QJsonValue &value, const QString &field)
{
    if (value.isUndefined() || value.isNull())
        return Envelope::refused(u"缺少参数："_s + field);
    return std::nullopt;
}

} // namespace

Checked<Signin> signedIn(PracticeState &state, const QHttpServerRequest &request)
{
    // Comes before the lookup, so the session store is not consulted while the steering expires
    // tokens.
    if (state.steering.expireTokens)
        return Envelope::loginExpired();
    // An absent header reads as empty and is refused just like a blank one.
    const QString token = QString::fromUtf8(request.value("X-Token")).trimmed();
    if (token.isEmpty())
        return Envelope::loginExpired();
    SessionStore::Session *session = state.sessions.session(token);
    if (!session)
        return Envelope::loginExpired();
    const SampleClass *schoolClass = state.data->classById(session->classId);
    if (!schoolClass)
        return Envelope::loginExpired();
    return Signin { session, schoolClass };
}

Checked<QJsonObject> jsonBody(const QHttpServerRequest &request)
{
    return jsonBody(request.body());
}

Checked<QJsonObject> jsonBody(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body fails to parse; "[1]" parses but is an array. Both get the same refusal.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Envelope::refused(u"请求体必须是JSON对象"_s);
    return document.object();
}

Checked<QString> requiredText(const QJsonObject &body, const QString &field)
{
    const QJsonValue value = body.value(field);
    if (auto refusal = missing(value, field))
        return *refusal;
    if (!value.isString())
        return Envelope::refused(u"参数类型错误："_s + field + u" 必须是文本"_s);
    // An empty text passes: only absence, null and other types are refused.
    return value.toString();
}

Checked<int> requiredInteger(const QJsonObject &body, const QString &field)
{
    const QJsonValue value = body.value(field);
    if (auto refusal = missing(value, field))
        return *refusal;
    // 5 and 5.0 are accepted, while the text "5" is not converted.
    const std::optional<int> number = integerOf(value);
    if (!number)
        return Envelope::refused(u"参数格式错误："_s + field + u" 必须是整数"_s);
    return *number;
}

Checked<int> queryId(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return Envelope::refused(u"缺少参数："_s + key);
    // Decoding comes before trimming, so "%2012" gives 12 and a lone "%20" counts as empty.
    const QString text = query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
    if (text.isEmpty())
        return Envelope::refused(u"参数不能为空："_s + key);
    bool isNumber = false;
    // toInt() also fails on overflow: 2147483648 gets the same refusal as "abc" or "1.5".
    const int value = text.toInt(&isNumber);
    if (!isNumber)
        return Envelope::refused(u"参数格式错误："_s + key + u" 必须是整数"_s);
    return value;
}

std::optional<int> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range has to be checked before the cast, because converting a double that does not fit
    // an int is undefined. 3.0 gives 3; 3.5 fails the first test and 2147483648 the last.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}
