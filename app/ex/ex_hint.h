// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <vector>

// Hints and plain toasts, drawn by the toast overlay at the application root. They form one group:
// a new one closes every one showing, so at most one is visible (an earlier one may still be
// animating out). Each animates in for 256 ms, lives 2 seconds on the clock, then animates out for
// 256 ms and is removed.
class ExHint
{
public:
    // Shows `text` as a hint at the centre of the window. Returns at once.
    static void toHint(const QString &text);
    // Shows `text` as the overlay's standard short toast, low in the window. Returns at once.
    static void toToast(const QString &text);
};

class ToastOverlayModel : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
    Q_PROPERTY(QString visibleText READ visibleText NOTIFY visibleChanged)
    Q_PROPERTY(int visibleKind READ visibleKind NOTIFY visibleChanged)

public:
    enum Kind { Hint, PlainToast };
    Q_ENUM(Kind)
    enum Role { TextRole = Qt::UserRole + 1, KindRole, ClosingRole, ToastIdRole, PresenceRole };

    static constexpr qint64 lifeMs = 2000;
    static constexpr qint64 animationMs = 256;
    // The animations advance in steps of one frame on the clock.
    static constexpr qint64 frameMs = 16;

    static ToastOverlayModel &instance();
    static ToastOverlayModel *create(QQmlEngine *, QJSEngine *);

    void show(Kind kind, const QString &text);
    // Drops every toast at once, without animation, as at start.
    void clear();

    // The toast that is showing and not closing: its text, or "" with kind -1 when none.
    QString visibleText() const;
    int visibleKind() const;
    int count() const { return int(m_toasts.size()); }
    // How far the toast in `row` has come in or gone out: 0 (invisible, shrunk) to 1 (fully
    // shown), eased. The overlay fades and scales each toast by it.
    double presence(int row) const { return m_toasts[size_t(row)].presence; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void visibleChanged();

private:
    ToastOverlayModel() = default;
    struct Toast
    {
        quint64 id;
        Kind kind;
        QString text;
        qint64 shownAtUs;
        bool closing = false;
        qint64 closedAtUs = 0;
        double closedFrom = 1; // the presence when it began to close
        double presence = 0;
    };
    void close(quint64 id);
    void remove(quint64 id);
    int rowOf(quint64 id) const;
    // Brings every toast's presence up to the clock's present time; while any is still animating,
    // does it again one frame later. A new run replaces the one before it.
    void startFrames();
    void advanceFrame(quint64 run);

    std::vector<Toast> m_toasts;
    quint64 m_nextId = 1;
    quint64 m_frameRun = 0;
};
