// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "navigator.h"

#include <QLoggingCategory>

namespace {
// Each screen and dialog as it is put on the stack, for tools that watch a run from outside (the
// start-up bench checks which screen its first frame drew). Off unless enabled:
// QT_LOGGING_RULES="corvasse.screens.debug=true".
Q_LOGGING_CATEGORY(screensLog, "corvasse.screens", QtInfoMsg)
} // namespace

Route Route::page(const QString &kind, const QVariantMap &properties)
{
    Route route;
    route.kind = kind;
    route.properties = properties;
    return route;
}

Route Route::modal(const QString &kind, const QVariantMap &properties)
{
    Route route = page(kind, properties);
    route.dialog = true;
    return route;
}

// The kind goes into the address unchanged: "LoginPage" gives qrc:/Corvasse/LoginPage.qml, so it
// must match the QML file name exactly.
QUrl Route::source() const
{
    return QUrl(QStringLiteral("qrc:/Corvasse/") + kind + QStringLiteral(".qml"));
}

Navigator::Navigator(QObject *parent) : QAbstractListModel(parent) { }

Navigator &Navigator::instance()
{
    static Navigator *navigator = new Navigator; // lives as long as the process, like the engine
    return *navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    // Keeps the QML engine from deleting the object, which C++ callers go on reaching through
    // instance().
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void Navigator::replace(const Route &route)
{
    if (currentKind() == route.kind)
        return;
    // On an empty stack the row is -1, removeFrom removes nothing and the route simply becomes the
    // first entry.
    const Waiters waiters = removeFrom(int(m_routes.size()) - 1);
    append(route);
    resume(waiters);
}

void Navigator::replaceAll(const Route &route)
{
    const Waiters waiters = removeFrom(0);
    append(route);
    resume(waiters);
}

void Navigator::push(const Route &route)
{
    if (currentKind() == route.kind)
        return;
    append(route);
}

// Unlike push, this does not compare kinds, so two dialogs of one kind can lie on each other, told
// apart by their route ids.
QCoro::Task<> Navigator::showDialog(Route route)
{
    route.dialog = true;
    struct ClosedAwaiter
    {
        Navigator *navigator;
        int id;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            navigator->m_dialogWaiters[id] = handle;
        }
        void await_resume() const noexcept { }
    };
    // append runs first and gives the id; the coroutine then suspends with its handle filed under
    // that id, where removeFrom finds it when the entry leaves the stack, by whichever operation.
    co_await ClosedAwaiter { this, append(route) };
}

void Navigator::close()
{
    resume(removeFrom(int(m_routes.size()) - 1));
}

void Navigator::back()
{
    if (m_routes.empty())
        return;
    const Route &top = m_routes.back().route;
    // A dialog closes unless it refuses; a screen stays unless closesOnBack is set. With both
    // flags set on a dialog, closesOnBack wins.
    if ((top.dialog && !top.refusesBack) || top.closesOnBack)
        close();
}

void Navigator::barrierClicked(int routeId)
{
    // The id must be that of the topmost entry, so a second click arriving after its dialog has
    // closed cannot close the dialog beneath.
    if (m_routes.empty() || m_routes.back().id != routeId)
        return;
    if (m_routes.back().route.barrierDismissible)
        close();
}

QString Navigator::currentKind() const
{
    return m_routes.empty() ? QString() : m_routes.back().route.kind;
}

QStringList Navigator::kinds() const
{
    QStringList result;
    for (const Entry &entry : m_routes)
        result.append(entry.route.kind);
    return result;
}

// Looks down from the top past the dialogs: screen, screen, dialog gives row 1. The result is 0 as
// well when the stack is empty or holds no screen, so 0 alone does not prove that a screen is
// there.
int Navigator::topPageIndex() const
{
    for (int row = int(m_routes.size()) - 1; row >= 0; --row) {
        if (!m_routes[size_t(row)].route.dialog)
            return row;
    }
    return 0;
}

int Navigator::topRouteId() const
{
    return m_routes.empty() ? -1 : m_routes.back().id;
}

int Navigator::append(const Route &route)
{
    const int row = int(m_routes.size());
    beginInsertRows({}, row, row);
    // Ids count up and are not handed out again after a removal, whereas a row number is reused by
    // the next entry.
    m_routes.push_back(Entry { m_nextId++, route });
    endInsertRows();
    qCDebug(screensLog, "shown: %s", qUtf8Printable(route.kind));
    Q_EMIT stackChanged();
    return m_routes.back().id;
}

// Cuts the stack from `row` to the top: with ids 1, 4, 6 and row 1, entries 4 and 6 go and 1
// stays. A row outside the stack, such as -1 from an empty one, changes nothing and emits no
// signal.
Navigator::Waiters Navigator::removeFrom(int row)
{
    const int last = int(m_routes.size()) - 1;
    if (row < 0 || row > last)
        return {};
    // The ids are copied out before the erase, since the signals and the waiter lookup below need
    // them once the entries are gone.
    std::vector<int> removed;
    for (int r = row; r <= last; ++r)
        removed.push_back(m_routes[size_t(r)].id);
    beginRemoveRows({}, row, last);
    m_routes.erase(m_routes.begin() + row, m_routes.end());
    endRemoveRows();
    Q_EMIT stackChanged();
    Waiters waiters;
    for (int id : removed) {
        Q_EMIT routeRemoved(id);
        // Extracting takes the handle out of the map, so it cannot be resumed a second time. A
        // screen has no waiter and yields an empty node.
        if (auto waiter = m_dialogWaiters.extract(id))
            waiters.push_back(waiter.mapped());
    }
    return waiters;
}

void Navigator::resume(const Waiters &waiters)
{
    // A resumed coroutine runs right here until it next suspends or ends, and may open or close
    // dialogs meanwhile; the loop walks the caller's own list, which such changes do not touch.
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

int Navigator::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : int(m_routes.size());
}

QVariant Navigator::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, those of another model and rows out of range, so the lookup
    // below stays within the vector.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Entry &entry = m_routes[size_t(index.row())];
    switch (role) {
    case SourceRole:
        return entry.route.source();
    case KindRole:
        return entry.route.kind;
    case PropertiesRole:
        return entry.route.properties;
    case DialogRole:
        return entry.route.dialog;
    case RouteIdRole:
        return entry.id;
    case BarrierColorRole:
        return entry.route.barrierColor;
    case BarrierDismissibleRole:
        return entry.route.barrierDismissible;
    default:
        return {};
    }
}

// QML reads the roles by these names, so renaming one here breaks the bindings that use it. The
// two flags about going back have no role, as back() decides on them in C++.
QHash<int, QByteArray> Navigator::roleNames() const
{
    return { { SourceRole, "source" },
             { KindRole, "kind" },
             { PropertiesRole, "routeProperties" },
             { DialogRole, "dialog" },
             { RouteIdRole, "routeId" },
             { BarrierColorRole, "barrierColor" },
             { BarrierDismissibleRole, "barrierDismissible" } };
}
