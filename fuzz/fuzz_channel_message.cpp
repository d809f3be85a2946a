// One text frame of the dialogue channel as the home screen reads it: decoded as one JSON value,
// written back for the console, and, when it is an object, read as a channel message.
#include "channel/channel_message.h"
#include "data/json_text.h"
#include "ex/ex_string.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const std::optional<QJsonValue> value = parseJsonValue(text.toUtf8());
    if (!value)
        return 0;
    const QString shown = jsonText(*value);
    if (!value->isObject())
        return 0;
    const ChannelMessage message = ChannelMessage::read(value->toObject());
    switch (message.kind) {
    case ChannelMessage::Kind::status:
        FUZZ_EXPECT(!message.status.isEmpty());
        break;
    case ChannelMessage::Kind::selectDone:
        FUZZ_EXPECT(ExString::toDecimal(message.text) == message.unitId);
        break;
    case ChannelMessage::Kind::error:
        FUZZ_EXPECT(message.signsOut == message.text.contains(QStringLiteral("登录")));
        break;
    default:
        break;
    }
    return 0;
}
