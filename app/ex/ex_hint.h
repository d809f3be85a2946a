#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <vector>

// Hints and plain toasts, drawn by the toast overlay at the application root. They form one group:
// a new one closes every one showing, so at most one is visible (an earlier one may still be
// animating out). Each lives 2 seconds on the clock, then animates out for 256 ms and is removed.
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
    enum Role { TextRole = Qt::UserRole + 1, KindRole, ClosingRole, ToastIdRole };

    static constexpr qint64 lifeMs = 2000;
    static constexpr qint64 animationMs = 256;

    static ToastOverlayModel &instance();
    static ToastOverlayModel *create(QQmlEngine *, QJSEngine *);

    void show(Kind kind, const QString &text);
    // Drops every toast at once, without animation, as at start.
    void clear();

    // The toast that is showing and not closing: its text, or "" with kind -1 when none.
    QString visibleText() const;
    int visibleKind() const;
    int count() const { return int(m_toasts.size()); }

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
        bool closing = false;
    };
    void close(quint64 id);
    void remove(quint64 id);
    int rowOf(quint64 id) const;

    std::vector<Toast> m_toasts;
    quint64 m_nextId = 1;
};
