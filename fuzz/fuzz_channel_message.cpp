// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// One text frame of the dialogue channel as the channel client reads it: decoded as one JSON
// value, written back for the console, and, when it is an object, read into its message type.
// Property: a message read, written again as a frame of its kind and read once more, is the same
// message (what a frame's reading keeps, it keeps whole).
#include "channel/channel_protocol.h"
#include "core/plain_text.h"
#include "data/json_text.h"
#include "fuzz_support.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {
// A status code that reads as `state`.
QJsonValue codeOf(Pairing::State state)
{
    switch (state) {
    case Pairing::notConnected:
        return 0;
    case Pairing::teacherConnected:
        return 1;
    case Pairing::teacherAway:
        return 2;
    case Pairing::paired:
        return 3;
    default:
        return 9;
    }
}

// The frame of a message as a peer would write it.
QString frameOf(const IncomingMessage &message)
{
    QJsonObject object;
    if (const auto *status = std::get_if<StatusMessage>(&message)) {
        object = { { u"type"_s, u"status"_s }, { u"status"_s, codeOf(status->state) } };
    } else if (const auto *confirm = std::get_if<ConfirmMessage>(&message)) {
        object = { { u"type"_s, u"confirm"_s }, { u"student"_s, confirm->student } };
    } else if (const auto *timer = std::get_if<TimerMessage>(&message)) {
        object = { { u"type"_s, u"timer"_s }, { u"timer"_s, timer->seconds } };
    } else if (const auto *select = std::get_if<SelectDoneMessage>(&message)) {
        // A unit read as a number came as a text; one that was not, as the value it shows.
        QJsonValue unit = select->unit;
        if (!select->unitId) {
            if (select->unit == u"null"_s)
                unit = QJsonValue::Null;
            else if (const std::optional<QJsonValue> value = parseJsonValue(select->unit.toUtf8());
                     value && !value->isString() && jsonText(*value) == select->unit)
                unit = *value;
        }
        object = { { u"type"_s, u"select_done"_s }, { u"message"_s, unit } };
    } else if (const auto *error = std::get_if<ErrorMessage>(&message)) {
        object = { { u"type"_s, u"error"_s }, { u"message"_s, error->message } };
    } else if (const auto *other = std::get_if<OtherMessage>(&message)) {
        if (other->type != u"null"_s)
            object = { { u"type"_s, other->type } };
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The frame a status message came in is its own; the rest must match.
IncomingMessage withoutFrame(IncomingMessage message)
{
    if (auto *status = std::get_if<StatusMessage>(&message))
        status->frame.clear();
    return message;
}
} // namespace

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
    const QString again = frameOf(message);
    const IncomingMessage reread
        = ChannelProtocol::read(parseJsonValue(again.toUtf8())->toObject(), again);
    FUZZ_EXPECT(withoutFrame(reread) == withoutFrame(message));
    return 0;
}
