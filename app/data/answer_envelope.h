// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// A server answer read from its envelope {"code", "msg", "data"}: what HttpUtil::verify acts on.
// Only the integers 0 (the payload) and 10 (an expired login) are special; any other code, a
// text such as "0" included, is a refusal.
struct AnswerEnvelope
{
    enum class Kind { ok, loginExpired, refused };

    Kind kind = Kind::refused;
    QJsonValue data; // ok: the envelope's `data`, null when it has none
    QString message; // refused: what the refusal shows (its `msg`, or a text with its code)

    // The body of an answer decoded: the JSON object or array it holds. Throws AppError ("The
    // server's answer is not JSON: " and why) for anything else.
    static QJsonValue decodeBody(const QByteArray &bytes);
    // Reads a decoded body. Throws AppError when it is not a JSON object.
    static AnswerEnvelope read(const QJsonValue &body);
};
