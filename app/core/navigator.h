// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <coroutine>
#include <map>
#include <vector>

// The screens and dialogs the navigator shows, named by the QML type of their view.
namespace RouteKind {
inline const QString launchPage = QStringLiteral("LaunchPage");
inline const QString loginPage = QStringLiteral("LoginPage");
inline const QString homePage = QStringLiteral("HomePage");
inline const QString headPanel = QStringLiteral("HeadPanel");
inline const QString updateDialog = QStringLiteral("UpdateDialog");
inline const QString selectionDialog = QStringLiteral("SelectionDialog");
inline const QString studentsDialog = QStringLiteral("StudentsDialog");
inline const QString promptDialog = QStringLiteral("PromptDialog");
inline const QString keysDialog = QStringLiteral("KeysDialog");
inline const QString recordsPage = QStringLiteral("RecordsPage");
} // namespace RouteKind

// One entry of the screen stack: a screen, or a modal dialog drawn over the entries beneath it.
struct Route
{
    QString kind; // one of RouteKind: the QML type name of the screen or dialog content
    QVariantMap properties; // initial properties of the QML object
    bool dialog = false;
    bool barrierDismissible = true; // a click outside the dialog closes it
    bool refusesBack = false; // the dialog answers no to Escape / going back
    bool closesOnBack = false; // a screen with a way back: Escape / going back closes it too
    QColor barrierColor = QColor(0, 0, 0, 138); // dims what lies beneath a dialog

    static Route page(const QString &kind, const QVariantMap &properties = {});
    static Route modal(const QString &kind, const QVariantMap &properties = {});
    QUrl source() const;
};

// The navigation service. C++ owns the stack of screens and dialogs; the QML root draws it from
// this model without transitions. Controllers call these operations, never QML.
class Navigator : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int topPageIndex READ topPageIndex NOTIFY stackChanged)
    Q_PROPERTY(QString currentKind READ currentKind NOTIFY stackChanged)

public:
    enum Role {
        SourceRole = Qt::UserRole + 1,
        KindRole,
        PropertiesRole,
        DialogRole,
        RouteIdRole,
        BarrierColorRole,
        BarrierDismissibleRole
    };

    static Navigator &instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    // Replaces the topmost entry; does nothing when the topmost entry is already of this kind.
    void replace(const Route &route);
    // Replaces every entry with this one, always.
    void replaceAll(const Route &route);
    // Pushes a screen on top; does nothing when the topmost entry is already of this kind.
    void push(const Route &route);
    // Shows a modal dialog and completes when it is closed.
    QCoro::Task<> showDialog(Route route);
    // Closes the topmost dialog or screen.
    Q_INVOKABLE void close();
    // Escape / going back: closes the topmost entry if it is a dialog that allows it, or a screen
    // that closes on going back.
    Q_INVOKABLE void back();
    // A click on the barrier of dialog `routeId`.
    Q_INVOKABLE void barrierClicked(int routeId);

    QString currentKind() const;
    QStringList kinds() const; // bottom to top, for tests and diagnostics
    int topPageIndex() const;
    // The id of the topmost entry, screen or dialog: the one in front; -1 when there is none.
    int topRouteId() const;
    int depth() const { return int(m_routes.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void stackChanged();
    void routeRemoved(int routeId);

private:
    explicit Navigator(QObject *parent = nullptr);
    struct Entry
    {
        int id;
        Route route;
    };
    using Waiters = std::vector<std::coroutine_handle<>>;
    int append(const Route &route);
    // Removes the entries from `row` up and returns the waiters of the dialogs among them. The
    // caller resumes them once its whole change is done, so a waiter that navigates when it
    // resumes builds on the finished stack.
    [[nodiscard]] Waiters removeFrom(int row);
    static void resume(const Waiters &waiters);

    std::vector<Entry> m_routes;
    std::map<int, std::coroutine_handle<>> m_dialogWaiters; // resumed when the dialog closes
    int m_nextId = 1; // a plain int, so QML reads route ids as numbers
};
