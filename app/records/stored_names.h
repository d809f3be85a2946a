// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "models/practice_events.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>

// The names the practice records store for the kinds of countdown operation and the reasons a
// practice ended. Stored names never change; a new kind or reason gets a new name.
namespace StoredNames {

inline constexpr std::array<std::pair<CountdownAction::Kind, const char *>, 6> countdownKinds { {
    { CountdownAction::Kind::started, "started" },
    { CountdownAction::Kind::paused, "paused" },
    { CountdownAction::Kind::resumed, "resumed" },
    { CountdownAction::Kind::segment, "segment" },
    { CountdownAction::Kind::stopped, "stopped" },
    { CountdownAction::Kind::reset, "reset" },
} };

inline constexpr std::array<std::pair<PracticeEnd::Reason, const char *>, 6> endReasons { {
    { PracticeEnd::Reason::reported, "reported" },
    { PracticeEnd::Reason::reportRefused, "report_refused" },
    { PracticeEnd::Reason::replacedByPull, "replaced_by_pull" },
    { PracticeEnd::Reason::signedOut, "signed_out" },
    { PracticeEnd::Reason::windowClosed, "window_closed" },
    { PracticeEnd::Reason::interrupted, "interrupted" },
} };

// The stored name of `value` in `table`.
template<typename T, size_t N>
QString nameIn(const std::array<std::pair<T, const char *>, N> &table, T value)
{
    for (const auto &[entry, name] : table)
        if (entry == value)
            return QString::fromLatin1(name);
    return {};
}

// The value stored as `name` in `table`; none for a name it does not hold.
template<typename T, size_t N>
std::optional<T> valueIn(const std::array<std::pair<T, const char *>, N> &table,
                         const QString &name)
{
    for (const auto &[entry, stored] : table)
        if (name == QLatin1StringView(stored))
            return entry;
    return std::nullopt;
}

inline QString of(CountdownAction::Kind kind)
{
    return nameIn(countdownKinds, kind);
}

inline QString of(PracticeEnd::Reason reason)
{
    return nameIn(endReasons, reason);
}

inline std::optional<CountdownAction::Kind> countdownKind(const QString &name)
{
    return valueIn(countdownKinds, name);
}

inline std::optional<PracticeEnd::Reason> endReason(const QString &name)
{
    return valueIn(endReasons, name);
}

// The event kinds besides the countdown's.
inline const QString question = QStringLiteral("question");
inline const QString ended = QStringLiteral("ended");

} // namespace StoredNames
