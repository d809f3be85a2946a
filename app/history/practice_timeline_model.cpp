// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_timeline_model.h"

#include "history/practice_texts.h"

// Holds a copy of one practice's events and turns each into the strings a QML row binds to. A new
// timeline replaces the old one whole inside a model reset, so views drop their rows and ask again
// through rowCount() and data().
void PracticeTimelineModel::setEvents(const QList<PracticeEvent> &events)
{
    beginResetModel();
    m_events = events;
    endResetModel();
}

int PracticeTimelineModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent gets 0, as Qt asks of a list model.
    return parent.isValid() ? 0 : int(m_events.size());
}

QVariant PracticeTimelineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PracticeEvent &event = m_events.at(index.row());
    switch (role) {
    case TimeRole:
        return PracticeTexts::timeOfDay(event.at);
    case OffsetRole:
        // 725000 ms reads as +12:05.
        return QString(QStringLiteral("+") + PracticeTexts::duration(event.offsetMs));
    case TextRole:
        return PracticeTexts::event(event);
    case KindRole:
        switch (event.kind) {
        case PracticeEvent::Kind::question:
            return QStringLiteral("question");
        case PracticeEvent::Kind::countdown:
            return QStringLiteral("countdown");
        case PracticeEvent::Kind::ended:
            return QStringLiteral("ended");
        }
        return {};
    default:
        return {};
    }
}

QHash<int, QByteArray> PracticeTimelineModel::roleNames() const
{
    // data() needs a case for each role named here.
    return {
        { TimeRole, "time" }, { OffsetRole, "offset" }, { TextRole, "text" }, { KindRole, "kind" }
    };
}
