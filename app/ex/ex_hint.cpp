// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "ex_hint.h"

#include "core/clock.h"

#include <QEasingCurve>
#include <algorithm>

namespace {
// Keeps a list of short messages and fades each one in and out through a presence value between 0
// and 1. show() closes the messages still open, appends a row and schedules its close; close()
// marks the row and schedules remove(), which erases it. Meanwhile advanceFrame() recomputes
// presence from the steady clock until no row is moving. Scheduled closes and removals carry an
// id, because row numbers shift when earlier rows go.
constexpr qint64 animationUs = ToastOverlayModel::animationMs * 1000;

// The course of an entry or exit `elapsedUs` after it began: 0 to 1, fast at first and settling at
// the end.
double eased(qint64 elapsedUs)
{
    // The clamp holds a late frame at 1. Halfway through, 0.5 gives 1 - 0.5³ = 0.875.
    const double progress = std::clamp(double(elapsedUs) / double(animationUs), 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
}
} // namespace

void ExHint::toHint(const QString &text)
{
    ToastOverlayModel::instance().show(ToastOverlayModel::Hint, text);
}

void ExHint::toToast(const QString &text)
{
    ToastOverlayModel::instance().show(ToastOverlayModel::PlainToast, text);
}

ToastOverlayModel &ToastOverlayModel::instance()
{
    static ToastOverlayModel *model = new ToastOverlayModel; // lives as long as the root
    return *model;
}

ToastOverlayModel *ToastOverlayModel::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership of the shared instance and delete it while
    // C++ still uses it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void ToastOverlayModel::show(Kind kind, const QString &text)
{
    // close() leaves the row in the list for its exit, so this loop does not erase what it walks
    // over. Afterwards the new toast is the only open one.
    for (const Toast &toast : m_toasts) {
        if (!toast.closing)
            close(toast.id);
    }
    const quint64 id = m_nextId++;
    const int row = int(m_toasts.size());
    beginInsertRows({}, row, row);
    m_toasts.push_back(Toast { id, kind, text, Clock::instance().steadyUs() });
    endInsertRows();
    Q_EMIT visibleChanged();
    startFrames();
    Clock::instance().schedule(lifeMs, [this, id] { close(id); });
}

void ToastOverlayModel::clear()
{
    // Their pending closes find no row and do nothing.
    beginResetModel();
    // m_nextId is not reset, so a later toast cannot be hit by a close scheduled for one dropped
    // here.
    m_toasts.clear();
    endResetModel();
    Q_EMIT visibleChanged();
}

void ToastOverlayModel::close(quint64 id)
{
    const int row = rowOf(id);
    // A toast replaced early still has its timed close pending; letting that through would restart
    // the exit and schedule a second removal.
    if (row < 0 || m_toasts[size_t(row)].closing)
        return;
    Toast &toast = m_toasts[size_t(row)];
    toast.closing = true;
    toast.closedAtUs = Clock::instance().steadyUs();
    // The exit starts from wherever the entry had got to.
    toast.closedFrom = eased(toast.closedAtUs - toast.shownAtUs);
    Q_EMIT dataChanged(index(row), index(row), { ClosingRole });
    Q_EMIT visibleChanged();
    startFrames();
    Clock::instance().schedule(animationMs, [this, id] { remove(id); });
}

void ToastOverlayModel::remove(quint64 id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_toasts.erase(m_toasts.begin() + row);
    endRemoveRows();
}

void ToastOverlayModel::startFrames()
{
    // A new number retires the frame chain already running, so that calls from show() and close()
    // do not leave several chains side by side.
    const quint64 run = ++m_frameRun;
    Clock::instance().schedule(frameMs, [this, run] { advanceFrame(run); });
}

void ToastOverlayModel::advanceFrame(quint64 run)
{
    if (run != m_frameRun)
        return;
    const qint64 nowUs = Clock::instance().steadyUs();
    bool animating = false;
    for (size_t row = 0; row < m_toasts.size(); ++row) {
        Toast &toast = m_toasts[row];
        // A toast closed at 0.875 is at 0.875 × (1 - 0.875), about 0.11, halfway through its exit.
        const double presence = toast.closing
            ? toast.closedFrom * (1.0 - eased(nowUs - toast.closedAtUs))
            : eased(nowUs - toast.shownAtUs);
        if (presence != toast.presence) {
            toast.presence = presence;
            Q_EMIT dataChanged(index(int(row)), index(int(row)), { PresenceRole });
        }
        const qint64 animationEndUs
            = (toast.closing ? toast.closedAtUs : toast.shownAtUs) + animationUs;
        // Uses the same time as presence above, so the frame that ends the chain has already
        // stored the final value.
        animating = animating || nowUs < animationEndUs;
    }
    if (animating)
        Clock::instance().schedule(frameMs, [this, run] { advanceFrame(run); });
}

int ToastOverlayModel::rowOf(quint64 id) const
{
    for (size_t row = 0; row < m_toasts.size(); ++row) {
        if (m_toasts[row].id == id)
            return int(row);
    }
    return -1;
}

QString ToastOverlayModel::visibleText() const
{
    for (const Toast &toast : m_toasts) {
        if (!toast.closing)
            return toast.text;
    }
    return {};
}

int ToastOverlayModel::visibleKind() const
{
    for (const Toast &toast : m_toasts) {
        if (!toast.closing)
            return toast.kind;
    }
    return -1;
}

int ToastOverlayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_toasts.size());
}

QVariant ToastOverlayModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Toast &toast = m_toasts[size_t(index.row())];
    switch (role) {
    case TextRole:
        return toast.text;
    case KindRole:
        return toast.kind;
    case ClosingRole:
        return toast.closing;
    case ToastIdRole:
        return toast.id;
    case PresenceRole:
        return toast.presence;
    default:
        return {};
    }
}

QHash<int, QByteArray> ToastOverlayModel::roleNames() const
{
    return { { TextRole, "text" },
             { KindRole, "kind" },
             { ClosingRole, "closing" },
             { ToastIdRole, "toastId" },
             { PresenceRole, "presence" } };
}
