// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "channel_protocol.h"

#include "core/plain_text.h"

namespace {
// Every message the teacher sends while paired says so.
constexpr int pairedStatus = 3;

// Sent as "user_type" in every outgoing message built here.
const QString teacher = QStringLiteral("teacher");
} // namespace

IncomingMessage ChannelProtocol::read(const QJsonObject &message, const QString &frame)
{
    const QJsonValue type = message.value(QStringLiteral("type"));
    // A type that is not a text reads as empty, matches no branch and ends as OtherMessage: the
    // number 5 is reported there as "5".
    const QString kind = type.isString() ? type.toString() : QString();
    if (kind == QStringLiteral("status"))
        return StatusMessage { Pairing::fromStatusCode(message.value(QStringLiteral("status"))),
                               frame };
    if (kind == QStringLiteral("confirm"))
        return ConfirmMessage { jsonText(message.value(QStringLiteral("student"))) };
    if (kind == QStringLiteral("timer"))
        return TimerMessage { jsonText(message.value(QStringLiteral("timer"))) };
    if (kind == QStringLiteral("select_done")) {
        const QJsonValue unit = message.value(QStringLiteral("message"));
        // Only a text is tried as an id. The number 12 leaves `unitId` without a value while
        // `unit` still holds "12", so the receiver can show what was refused.
        return SelectDoneMessage { unit.isString() ? PlainText::toDecimal(unit.toString())
                                                   : std::nullopt,
                                   jsonText(unit) };
    }
    if (kind == QStringLiteral("error")) {
        const QString text = jsonText(message.value(QStringLiteral("message")));
        // The sign-in flag rests only on this word being in the text, so an error worded otherwise
        // leaves it false.
        return ErrorMessage { text, text.contains(QStringLiteral("登录")) };
    }
    return OtherMessage { jsonText(type) };
}

OrderedJsonObject ChannelProtocol::heartbeat()
{
    // Carries no code and no paired status, so it does not start from pairedHead.
    return OrderedJsonObject()
        .add(QStringLiteral("type"), QStringLiteral("status"))
        .add(QStringLiteral("user_type"), teacher);
}

OrderedJsonObject ChannelProtocol::pairedHead(const QString &type, const QString &code)
{
    // The order of the add calls is the order of the keys in the frame. Callers append their own
    // keys to the returned object, so these always come after "status".
    return OrderedJsonObject()
        .add(QStringLiteral("type"), type)
        .add(QStringLiteral("code"), code)
        .add(QStringLiteral("user_type"), teacher)
        .add(QStringLiteral("status"), pairedStatus);
}

OrderedJsonObject ChannelProtocol::selectStart(const QString &code, const QList<UnitOffer> &units)
{
    QList<OrderedJsonObject> offers;
    offers.reserve(units.size());
    // The id and name go out as the server gave them, whatever their JSON type; the student's
    // client answers with the id in "select_done", where read() accepts it only as a text.
    for (const UnitOffer &unit : units)
        offers.append(OrderedJsonObject()
                          .add(QStringLiteral("id"), unit.id)
                          .add(QStringLiteral("name"), unit.name));
    return pairedHead(QStringLiteral("select_start"), code).add(QStringLiteral("units"), offers);
}

OrderedJsonObject ChannelProtocol::questions(const QString &code, const QList<Question> &questions)
{
    QList<OrderedJsonObject> forms;
    forms.reserve(questions.size());
    // Only the title and answer of each question are copied into the frame. The list order is
    // kept, since animate() refers to a question by its index.
    for (const Question &question : questions)
        forms.append(OrderedJsonObject()
                         .add(QStringLiteral("title"), question.title)
                         .add(QStringLiteral("answer"), question.answer));
    return pairedHead(QStringLiteral("question"), code).add(QStringLiteral("questions"), forms);
}

OrderedJsonObject ChannelProtocol::animate(const QString &code, int index)
{
    // The index is sent as text, so 4 becomes "4"; its range is not checked here.
    return pairedHead(QStringLiteral("animate"), code)
        .add(QStringLiteral("message"), QString::number(index));
}

OrderedJsonObject ChannelProtocol::timer(TimerAction action)
{
    QString word;
    // There is no default case, so a new TimerAction needs its own case here; without one `word`
    // would stay empty and be sent as an empty "message".
    switch (action) {
    case TimerAction::start:
        word = QStringLiteral("start");
        break;
    case TimerAction::pause:
        word = QStringLiteral("pause");
        break;
    case TimerAction::reset:
        word = QStringLiteral("reset");
        break;
    case TimerAction::stop:
        word = QStringLiteral("stop");
        break;
    case TimerAction::segment:
        word = QStringLiteral("segment");
        break;
    }
    // Written out instead of using pairedHead because a timer message has no "code" key.
    return OrderedJsonObject()
        .add(QStringLiteral("type"), QStringLiteral("timer"))
        .add(QStringLiteral("user_type"), teacher)
        .add(QStringLiteral("status"), pairedStatus)
        .add(QStringLiteral("message"), word);
}
