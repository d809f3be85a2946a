// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_texts.h"

namespace PracticeTexts {

// Turns practice records into the Chinese texts shown to the user. The functions keep no state and
// build on one another: duration() formats the lengths of time in event() and totals(), and
// endReason() supplies the wording for endReasonWithDetail() and for the closing event. Values
// that may be absent are checked before use, each with its own outcome: a fixed wording, an empty
// text or a part left out.
QString duration(qint64 ms)
{
    // A negative time counts as 0, and a started second is dropped: 59 999 ms gives 00:59.
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    // Two digits are the least, not the most: minutes do not roll over into hours, so 7 500 000 ms
    // reads 125:00.
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString dateTime(const QDateTime &at)
{
    // An invalid time gives an empty text; a valid one is converted to the computer's local time
    // zone first.
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QString timeOfDay(const QDateTime &at)
{
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString endReason(const std::optional<PracticeEnd::Reason> &reason)
{
    // No reason means that the practice has not ended yet.
    if (!reason)
        return QStringLiteral("进行中");
    switch (*reason) {
    case PracticeEnd::Reason::reported:
        return QStringLiteral("上报成功");
    case PracticeEnd::Reason::reportRefused:
        return QStringLiteral("上报失败");
    case PracticeEnd::Reason::replacedByPull:
        return QStringLiteral("抽取下一位考生");
    case PracticeEnd::Reason::signedOut:
        return QStringLiteral("退出登录");
    case PracticeEnd::Reason::windowClosed:
        return QStringLiteral("关闭窗口");
    case PracticeEnd::Reason::interrupted:
        return QStringLiteral("意外中断");
    }
    // The switch has no default, so a value outside the listed ones ends here with an empty text.
    return QString();
}

QString endReasonWithDetail(const PracticeSummary &summary)
{
    const QString reason = endReason(summary.endReason);
    return summary.endDetail.isEmpty() ? reason : reason + QStringLiteral("：") + summary.endDetail;
}

QString countdownAction(CountdownAction::Kind kind)
{
    switch (kind) {
    case CountdownAction::Kind::started:
        return QStringLiteral("开始计时");
    case CountdownAction::Kind::paused:
        return QStringLiteral("暂停计时");
    case CountdownAction::Kind::resumed:
        return QStringLiteral("继续计时");
    case CountdownAction::Kind::segment:
        return QStringLiteral("分段");
    case CountdownAction::Kind::stopped:
        return QStringLiteral("停止计时");
    case CountdownAction::Kind::reset:
        return QStringLiteral("重置计时");
    }
    return QString();
}

QString event(const PracticeEvent &event)
{
    switch (event.kind) {
    case PracticeEvent::Kind::question:
        // The index counts from 0, the shown number from 1. The title is filled in last, so a "%1"
        // inside it is not taken for a place to fill.
        return QStringLiteral("显示第 %1 题：%2")
            .arg(event.questionIndex + 1)
            .arg(event.questionTitle);
    case PracticeEvent::Kind::ended: {
        QString text = QStringLiteral("结束：") + endReason(event.endReason);
        if (!event.detail.isEmpty())
            text += QStringLiteral("（") + event.detail + QStringLiteral("）");
        return text;
    }
    // Countdown events leave the switch and get their text below.
    case PracticeEvent::Kind::countdown:
        break;
    }
    // Guards the dereference below: a countdown event without an action gets a general wording.
    if (!event.countdown)
        return QStringLiteral("计时操作");
    QString text = countdownAction(*event.countdown);
    // Only an event that carries a segment time shows it: a segment of 65 000 ms with 600 000 ms
    // left reads "分段 01:05（剩余 10:00）".
    if (event.segmentMs)
        text += QLatin1Char(' ') + duration(*event.segmentMs);
    return text + QStringLiteral("（剩余 ") + duration(event.remainingMs) + QStringLiteral("）");
}

QString totals(const PracticeDetail &detail)
{
    // The arguments fill the places in order; a used time of 754 000 ms appears as 12:34.
    return QStringLiteral("看过 %1 道题 · %2 个分段 · 暂停 %3 次 · 用时 %4")
        .arg(detail.questionsShown)
        .arg(detail.segments)
        .arg(detail.pauses)
        .arg(duration(detail.usedMs));
}

} // namespace PracticeTexts
