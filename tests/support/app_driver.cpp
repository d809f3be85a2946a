// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "app_driver.h"

#include "core/navigator.h"
#include "home/home_page_state.h"
#include "test_util.h"

namespace {
// Runs the application on an engine the test owns and works its window from outside: launch()
// opens it, and later calls look items up by name afresh, then send the window events or read and
// set properties. A failed check in a void helper is recorded and returns from that helper only,
// so the calling test runs on. The message log is separate: it replaces Qt's process-wide message
// handler and reaches its object through this pointer, so only one log may live at a time.
QtMessageLog *g_current = nullptr;
}

QtMessageLog::QtMessageLog()
{
    g_current = this;
    // Installing returns the earlier handler, which record() passes messages on to. The pointer is
    // set beforehand, so the first message already finds its log.
    m_previous = qInstallMessageHandler(&QtMessageLog::record);
}

QtMessageLog::~QtMessageLog()
{
    // Restored before the pointer is cleared, so a message in between reaches the earlier handler
    // instead of being dropped by record().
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

void AppDriver::launch(StartupOptions options)
{
    runTask(appMain(m_engine, std::move(options)));
    // Exposure arrives as a window event, so it is polled for. window() is null while the engine
    // has no root object.
    QTRY_VERIFY(window() && window()->isExposed());
}

QQuickWindow *AppDriver::window() const
{
    const auto roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

QQuickItem *AppDriver::item(const char *name) const
{
    return item(QString::fromLatin1(name));
}

QQuickItem *AppDriver::item(const QString &name) const
{
    return findItem(window(), name);
}

QString AppDriver::textOf(const char *name) const
{
    QQuickItem *found = item(name);
    // Called directly because QVERIFY contains a plain return, which a function returning a value
    // cannot use.
    if (!QTest::qVerify(found, "item(name)", name, __FILE__, __LINE__))
        return {};
    return found->property("text").toString();
}

QStringList AppDriver::kinds()
{
    return Navigator::instance().kinds();
}

HomePageState *AppDriver::homeState() const
{
    QQuickItem *page = item("homePage");
    return page ? page->property("pageState").value<HomePageState *>() : nullptr;
}

HomeLogic *AppDriver::home() const
{
    HomePageState *state = homeState();
    return state ? state->homeLogic() : nullptr;
}

ExamLogic *AppDriver::exam() const
{
    HomePageState *state = homeState();
    return state ? state->examLogic() : nullptr;
}

void AppDriver::click(const char *name)
{
    QQuickItem *target = nullptr;
    // Looked up again at each poll, so an item created or replaced during the wait is the one
    // clicked.
    QTRY_VERIFY2((target = item(name)) && target->isVisible() && target->isEnabled(), name);
    click(target);
}

void AppDriver::click(QQuickItem *target)
{
    QVERIFY(target);
    // The centre is taken in the item's own coordinates, then mapped: an item 100 by 40 is clicked
    // at its (50, 20).
    clickAt(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)));
}

void AppDriver::clickAt(QPointF point)
{
    QTest::mouseClick(window(), Qt::LeftButton, {}, point.toPoint());
}

void AppDriver::clickTopBarrier()
{
    Navigator &navigator = Navigator::instance();
    // Rows count from the bottom screen, so with three screens open the topmost is row 2.
    navigator.barrierClicked(
        navigator.data(navigator.index(navigator.depth() - 1), Navigator::RouteIdRole).toInt());
}

void AppDriver::typeInto(const char *name, const QString &text)
{
    QQuickItem *field = item(name);
    QVERIFY2(field, name);
    // Sets the whole text in one step, replacing what was there; no key events are sent.
    field->setProperty("text", text);
}

void AppDriver::pressKey(Qt::Key key)
{
    QTest::keyClick(window(), key);
}

void AppDriver::pressKeyIn(const char *name, Qt::Key key)
{
    QQuickItem *field = item(name);
    QVERIFY2(field, name);
    field->forceActiveFocus();
    // Keys are sent to the window, which hands them to the item with active focus, so pressing
    // earlier could reach another item.
    QTRY_VERIFY(field->hasActiveFocus());
    pressKey(key);
}

QImage AppDriver::grab() const
{
    return window()->grabWindow();
}

QImage AppDriver::screenshot(const QString &name) const
{
    const QString path = artifactPath(name + QStringLiteral(".png"));
    const QImage shot = grab();
    QTest::qVerify(shot.save(path), "shot.save(path)", qPrintable(path), __FILE__, __LINE__);
    return shot;
}

QImage AppDriver::screenshotPerScale(const QString &name) const
{
    // Only the variable's presence counts, so even a factor of 1 gives the scaled name.
    const bool scaled = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    return screenshot(scaled ? name + QStringLiteral("-scaled") : name);
}
