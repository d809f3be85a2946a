#include "app_driver.h"

#include "test_util.h"

namespace {
QtMessageLog *g_current = nullptr;
}

QtMessageLog::QtMessageLog()
{
    g_current = this;
    m_previous = qInstallMessageHandler(&QtMessageLog::record);
}

QtMessageLog::~QtMessageLog()
{
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

void QtMessageLog::record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!g_current)
        return;
    g_current->m_messages.append(text);
    if (g_current->m_previous)
        g_current->m_previous(type, context, text);
}

QQuickWindow *AppDriver::window() const
{
    const auto roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

QQuickItem *AppDriver::item(const char *name) const
{
    return findItem(window(), QString::fromLatin1(name));
}

void AppDriver::click(const char *name)
{
    QQuickItem *target = nullptr;
    QTRY_VERIFY2((target = item(name)) && target->isVisible() && target->isEnabled(), name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
}
