/*
 * Turns one decoded channel message into a flat ChannelMessage. The "type" text selects the kind,
 * and each branch fills only the fields that kind uses, leaving the rest at their defaults.
 * Nothing is thrown for unusable input: it ends as badUnit, as unknown or as the fallback status
 * text. No state is kept between calls.
 */
#include "channel_message.h"

#include "data/json_text.h"
#include "ex/ex_string.h"

#include <optional>

namespace {
// The decimal integer a text holds; nothing for any other value.
std::optional<qint64> decimalInteger(const QJsonValue &value)
{
    return value.isString() ? ExString::toDecimal(value.toString()) : std::nullopt;
}
} // namespace

QString ChannelMessage::statusText(const QJsonValue &code)
{
    // A code that is no exact integer becomes -1, which no case uses, so it gets the same text as
    // an unlisted code.
    switch (exactInteger(code).value_or(-1)) {
    case 0:
        return QStringLiteral("未连接");
    case 1:
        return QStringLiteral("教师端已连接");
    case 2:
        return QStringLiteral("教师端断开，等待重连");
    case 3:
        return QStringLiteral("匹配成功");
    default:
        return QStringLiteral("状态异常，请联系技术人员");
    }
}

ChannelMessage ChannelMessage::read(const QJsonObject &message)
{
    const QJsonValue type = message.value(QStringLiteral("type"));
    // A type that is not a text is treated as empty and falls through to the last branch.
    const QString kind = type.isString() ? type.toString() : QString();
    ChannelMessage read;
    if (kind == QStringLiteral("confirm")) {
        read.kind = Kind::confirm;
        read.text = jsonText(message.value(QStringLiteral("student")));
    } else if (kind == QStringLiteral("timer")) {
        read.kind = Kind::timer;
        read.text = jsonText(message.value(QStringLiteral("timer")));
    } else if (kind == QStringLiteral("status")) {
        read.kind = Kind::status;
        read.status = statusText(message.value(QStringLiteral("status")));
    } else if (kind == QStringLiteral("select_done")) {
        const QJsonValue unit = message.value(QStringLiteral("message"));
        const std::optional<qint64> id = decimalInteger(unit);
        // The id must come as a text: the number 12 gives badUnit, though `text` still shows "12".
        read.kind = id ? Kind::selectDone : Kind::badUnit;
        read.text = jsonText(unit);
        read.unitId = id.value_or(0);
    } else if (kind == QStringLiteral("error")) {
        read.kind = Kind::error;
        read.text = jsonText(message.value(QStringLiteral("message")));
        // Decided by the wording of the message alone.
        read.signsOut = read.text.contains(QStringLiteral("登录"));
    } else {
        read.text = jsonText(type);
    }
    return read;
}
