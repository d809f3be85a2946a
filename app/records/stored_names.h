#pragma once

#include "models/practice_events.h"

#include <QString>
#include <optional>

// The names the practice records store for the kinds of countdown operation and the reasons a
// practice ended. Stored names never change; a new kind or reason gets a new name.
namespace StoredNames {

inline QString of(CountdownAction::Kind kind)
{
    switch (kind) {
    case CountdownAction::Kind::started:
        return QStringLiteral("started");
    case CountdownAction::Kind::paused:
        return QStringLiteral("paused");
    case CountdownAction::Kind::resumed:
        return QStringLiteral("resumed");
    case CountdownAction::Kind::segment:
        return QStringLiteral("segment");
    case CountdownAction::Kind::stopped:
        return QStringLiteral("stopped");
    case CountdownAction::Kind::reset:
        return QStringLiteral("reset");
    }
    return {};
}

inline QString of(PracticeEnd::Reason reason)
{
    switch (reason) {
    case PracticeEnd::Reason::reported:
        return QStringLiteral("reported");
    case PracticeEnd::Reason::reportRefused:
        return QStringLiteral("report_refused");
    case PracticeEnd::Reason::replacedByPull:
        return QStringLiteral("replaced_by_pull");
    case PracticeEnd::Reason::signedOut:
        return QStringLiteral("signed_out");
    case PracticeEnd::Reason::windowClosed:
        return QStringLiteral("window_closed");
    case PracticeEnd::Reason::interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

// The event kinds besides the countdown's.
inline const QString question = QStringLiteral("question");
inline const QString ended = QStringLiteral("ended");

inline std::optional<CountdownAction::Kind> countdownKind(const QString &name)
{
    for (const auto kind : { CountdownAction::Kind::started, CountdownAction::Kind::paused,
                             CountdownAction::Kind::resumed, CountdownAction::Kind::segment,
                             CountdownAction::Kind::stopped, CountdownAction::Kind::reset })
        if (of(kind) == name)
            return kind;
    return std::nullopt;
}

inline std::optional<PracticeEnd::Reason> endReason(const QString &name)
{
    for (const auto reason :
         { PracticeEnd::Reason::reported, PracticeEnd::Reason::reportRefused,
           PracticeEnd::Reason::replacedByPull, PracticeEnd::Reason::signedOut,
           PracticeEnd::Reason::windowClosed, PracticeEnd::Reason::interrupted })
        if (of(reason) == name)
            return reason;
    return std::nullopt;
}

} // namespace StoredNames
