// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "answer_envelope.h"

#include "core/errors.h"
#include "data/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Sorts a server answer in two steps: decodeBody() parses the bytes, then read() classifies the
// result by its code. An answer of the wrong shape throws AppError, while a refusal is an ordinary
// return value carrying the text to show. A JSON array passes the first step and is rejected by
// the second.
constexpr int codeOk = 0;
constexpr int codeLoginExpired = 10;

// exactInteger gives an empty optional for a value that is no integer, and that equals no number,
// so a missing or textual code matches neither constant.
bool isInteger(const QJsonValue &value, int number)
{
    return exactInteger(value) == number;
}

// What a refusal shows: its `msg` as text; a code of its own when the server sent none.
QString refusalText(const QJsonObject &envelope)
{
    const QJsonValue msg = envelope.value(QStringLiteral("msg"));
    // An empty `msg` is treated like a missing one, so the user still gets a text.
    if (!msg.isUndefined() && !msg.isNull() && !jsonText(msg).isEmpty())
        return jsonText(msg);
    const QJsonValue code = envelope.value(QStringLiteral("code"));
    if (code.isUndefined())
        return QStringLiteral("请求失败");
    return QStringLiteral("请求失败（错误码 %1）").arg(jsonText(code));
}
} // namespace

QJsonValue AnswerEnvelope::decodeBody(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("The server's answer is not JSON: ")
                       + parseError.errorString());
    if (document.isObject())
        return document.object();
    return document.array();
}

AnswerEnvelope AnswerEnvelope::read(const QJsonValue &body)
{
    if (!body.isObject())
        throw AppError(QStringLiteral("The server's answer is not a JSON object"));
    const QJsonObject envelope = body.toObject();
    const QJsonValue code = envelope.value(QStringLiteral("code"));
    if (isInteger(code, codeLoginExpired))
        return { Kind::loginExpired, {}, {} };
    if (isInteger(code, codeOk)) {
        const QJsonValue data = envelope.value(QStringLiteral("data"));
        // A missing member reads as Undefined; turning it into Null leaves callers a single form
        // of "no payload".
        return { Kind::ok, data.isUndefined() ? QJsonValue(QJsonValue::Null) : data, {} };
    }
    return { Kind::refused, {}, refusalText(envelope) };
}
