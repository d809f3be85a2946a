// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "desktop_services.h"

#include "core/errors.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

// Serves the application's platform interfaces from Qt: preferences, opening addresses, the
// version text and control of the main window. The window control stores no window pointer; its
// methods look the window up among the engine's root objects on each call. Until a window exists,
// the setters do nothing and the queries fall back to defaults, so a caller whose changes must
// take effect awaits waitUntilReadyToShow first.
std::optional<QVariant> SettingsPreferencesStore::value(const QString &key) const
{
    // Lets a caller tell a key that was never stored from one stored with an empty value.
    if (!m_settings.contains(key))
        return std::nullopt;
    return m_settings.value(key);
}

void SettingsPreferencesStore::setValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
    // Writes the change out before returning instead of leaving it to the event loop, so it
    // outlives a process that ends abruptly afterwards.
    m_settings.sync();
}

bool DesktopUrlOpener::canOpen(const QUrl &url) const
{
    // Checks the form only: "page.html" is a valid relative address but has no scheme, so it is
    // refused.
    return url.isValid() && !url.scheme().isEmpty();
}

QCoro::Task<bool> DesktopUrlOpener::open(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}

QString BuildPackageInfo::version() const
{
    return QStringLiteral(CORVASSE_VERSION);
}

QuickWindowControl::QuickWindowControl(QQmlApplicationEngine &engine) : m_engine(engine) { }

QQuickWindow *QuickWindowControl::window() const
{
    const auto roots = m_engine.rootObjects();
    for (QObject *root : roots) {
        if (auto *quickWindow = qobject_cast<QQuickWindow *>(root))
            return quickWindow;
    }
    return nullptr;
}

QCoro::Task<> QuickWindowControl::waitUntilReadyToShow()
{
    while (!window()) {
        // The signal also arrives with a null object when loading fails, so the loop looks for the
        // window again after each one. Every wait has its own 30 seconds.
        const auto created = co_await qCoro(&m_engine, &QQmlApplicationEngine::objectCreated,
                                            std::chrono::seconds(30));
        if (!created)
            throw AppError(QStringLiteral("The main window was not created"));
    }
}

void QuickWindowControl::restoreNormalState()
{
    if (auto *w = window(); w && w->windowStates() != Qt::WindowNoState)
        w->setWindowStates(Qt::WindowNoState);
}

void QuickWindowControl::setSize(QSize size)
{
    if (auto *w = window())
        w->resize(size);
}

QRect QuickWindowControl::availableArea() const
{
    const auto *w = window();
    // Before the window exists or has a screen, the primary screen stands in; with no screen at
    // all the area is an empty rectangle.
    const QScreen *screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins QuickWindowControl::frameMargins() const
{
    const auto *w = window();
    return w ? w->frameMargins() : QMargins();
}

void QuickWindowControl::setPosition(QPoint position)
{
    if (auto *w = window())
        w->setPosition(position);
}

void QuickWindowControl::setMinimumSize(QSize size)
{
    if (auto *w = window())
        w->setMinimumSize(size);
}

void QuickWindowControl::setMaximumSize(QSize size)
{
    if (auto *w = window())
        w->setMaximumSize(size);
}

void QuickWindowControl::setSkipTaskbar(bool skip)
{
    if (auto *w = window())
        w->setFlag(Qt::Tool, skip); // a tool window is left out of the task bar
}

QCoro::Task<> QuickWindowControl::show()
{
    if (auto *w = window())
        w->show();
    // Nothing is awaited here; this statement is what makes the function a coroutine that can
    // return a task.
    co_return;
}

void QuickWindowControl::focus()
{
    if (auto *w = window())
        w->requestActivate();
}
