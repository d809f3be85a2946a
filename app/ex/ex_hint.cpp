#include "ex_hint.h"

#include "core/clock.h"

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
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void ToastOverlayModel::show(Kind kind, const QString &text)
{
    for (const Toast &toast : m_toasts) {
        if (!toast.closing)
            close(toast.id);
    }
    const quint64 id = m_nextId++;
    const int row = int(m_toasts.size());
    beginInsertRows({}, row, row);
    m_toasts.push_back(Toast { id, kind, text });
    endInsertRows();
    Q_EMIT visibleChanged();
    Clock::instance().schedule(lifeMs, [this, id] { close(id); });
}

void ToastOverlayModel::clear()
{
    // Their pending closes find no row and do nothing.
    beginResetModel();
    m_toasts.clear();
    endResetModel();
    Q_EMIT visibleChanged();
}

void ToastOverlayModel::close(quint64 id)
{
    const int row = rowOf(id);
    if (row < 0 || m_toasts[size_t(row)].closing)
        return;
    m_toasts[size_t(row)].closing = true;
    Q_EMIT dataChanged(index(row), index(row), { ClosingRole });
    Q_EMIT visibleChanged();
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
    default:
        return {};
    }
}

QHash<int, QByteArray> ToastOverlayModel::roleNames() const
{
    return { { TextRole, "text" },
             { KindRole, "kind" },
             { ClosingRole, "closing" },
             { ToastIdRole, "toastId" } };
}
