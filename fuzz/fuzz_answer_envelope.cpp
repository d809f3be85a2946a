// The HTTP client's reading of an answer: the body's bytes decoded as JSON, then the envelope
// {"code", "msg", "data"} read as HttpUtil::verify reads it.
#include "core/errors.h"
#include "data/answer_envelope.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonValue body;
    try {
        body = AnswerEnvelope::decodeBody(fuzzBytes(data, size));
    } catch (const AppError &) {
        return 0; // not JSON: the request fails with that
    }
    try {
        const AnswerEnvelope envelope = AnswerEnvelope::read(body);
        switch (envelope.kind) {
        case AnswerEnvelope::Kind::ok:
            FUZZ_EXPECT(!envelope.data.isUndefined());
            break;
        case AnswerEnvelope::Kind::refused:
            FUZZ_EXPECT(!envelope.message.isEmpty()); // a refusal always shows something
            break;
        case AnswerEnvelope::Kind::loginExpired:
            break;
        }
    } catch (const AppError &) {
        FUZZ_EXPECT(!body.isObject()); // only a body that is no object fails here
    }
    return 0;
}
