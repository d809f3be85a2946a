// One text frame of the dialogue channel as the channel client reads it: decoded as one JSON
// value, written back for the console, and, when it is an object, read into its message type.
#include "channel/channel_protocol.h"
#include "core/plain_text.h"
#include "data/json_text.h"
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
    const IncomingMessage message = ChannelProtocol::read(value->toObject(), text);
    if (const auto *status = std::get_if<StatusMessage>(&message)) {
        FUZZ_EXPECT(!Pairing::text(status->state).isEmpty());
        FUZZ_EXPECT(status->frame == text);
    } else if (const auto *select = std::get_if<SelectDoneMessage>(&message)) {
        FUZZ_EXPECT(!select->unitId || PlainText::toDecimal(select->unit) == select->unitId);
    } else if (const auto *error = std::get_if<ErrorMessage>(&message)) {
        FUZZ_EXPECT(error->concernsSignIn == error->message.contains(QStringLiteral("登录")));
    }
    return 0;
}
