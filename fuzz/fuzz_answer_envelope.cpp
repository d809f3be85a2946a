// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The HTTP client's reading of an answer: the body's bytes decoded as JSON, then the envelope
// {"code", "msg", "data"} read as HttpUtil::verify reads it. Properties: a refusal always shows
// something, and an envelope written again from what was read (the code of its kind, its data or
// its message) reads the same. Also: the console's JSON text of any body, in UTF-16 and in UTF-8,
// is what QJsonDocument writes, character for character.
#include "core/errors.h"
#include "data/answer_envelope.h"
#include "data/json_text.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonValue body;
    try {
        body = AnswerEnvelope::decodeBody(fuzzBytes(data, size));
    } catch (const AppError &) {
        return 0; // not JSON: the request fails with that
    }
    const QByteArray written = body.isObject()
        ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
        : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    FUZZ_EXPECT(jsonText(body) == QString::fromUtf8(written));
    FUZZ_EXPECT(jsonUtf8(body) == written);
    try {
        const AnswerEnvelope envelope = AnswerEnvelope::read(body);
        QJsonObject again;
        switch (envelope.kind) {
        case AnswerEnvelope::Kind::ok:
            again = { { QStringLiteral("code"), 0 }, { QStringLiteral("data"), envelope.data } };
            break;
        case AnswerEnvelope::Kind::refused:
            FUZZ_EXPECT(!envelope.message.isEmpty()); // a refusal always shows something
            again = { { QStringLiteral("code"), 7 }, { QStringLiteral("msg"), envelope.message } };
            break;
        case AnswerEnvelope::Kind::loginExpired:
            again = { { QStringLiteral("code"), 10 } };
            break;
        }
        const AnswerEnvelope reread = AnswerEnvelope::read(again);
        FUZZ_EXPECT(reread.kind == envelope.kind);
        FUZZ_EXPECT(reread.data == envelope.data);
        FUZZ_EXPECT(reread.message == envelope.message);
    } catch (const AppError &) {
        FUZZ_EXPECT(!body.isObject()); // only a body that is no object fails here
    }
    return 0;
}
