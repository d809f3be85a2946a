// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "records/practice_records.h"

#include <QDateTime>
#include <QString>
#include <optional>

// How the records screen and its exports put a practice into words: one place, so the list, the
// timeline, the CSV and the PDF say the same.
namespace PracticeTexts {

// A duration as minutes and seconds, "12:05"; minutes go past 59 ("75:00"). A negative duration
// reads as 0:00.
QString duration(qint64 ms);
// A wall time in the local zone: "2026-12-18 09:30", and "09:30:15" for the time of day.
QString dateTime(const QDateTime &at);
QString timeOfDay(const QDateTime &at);
// How a practice ended; "进行中" for one under way (no reason recorded yet).
QString endReason(const std::optional<PracticeEnd::Reason> &reason);
// The reason with a refused report's own reason after it.
QString endReasonWithDetail(const PracticeSummary &summary);
// One countdown operation, "开始计时".
QString countdownAction(CountdownAction::Kind kind);
// A timeline entry as one line: "显示第 2 题：…", "分段 02:31（剩余 12:29）", "结束：上报成功".
QString event(const PracticeEvent &event);
// The detail's totals in one line: "看过 3 道题 · 2 个分段 · 暂停 1 次 · 用时 12:05".
QString totals(const PracticeDetail &detail);

} // namespace PracticeTexts
