// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "window_screenshot.h"

#include "core/clock.h"
#include "core/console.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <memory>

namespace {
QQuickWindow *mainWindow(QQmlApplicationEngine &engine)
{
    const auto roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

void saveThenClose(QQuickWindow *window, const QString &path)
{
    if (window && window->grabWindow().save(path)) {
        window->close();
        return;
    }
    Console::print(QStringLiteral("Could not write a screenshot to ") + path);
    QCoreApplication::exit(1);
}

// Items made by loaders and repeaters are found through the item tree, not the object tree.
bool showsItem(const QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return false;
    if (item->objectName() == objectName)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&objectName](const QQuickItem *child) {
        return showsItem(child, objectName);
    });
}
} // namespace

void saveScreenshotThenClose(QQmlApplicationEngine &engine, const QString &path, int delayMs)
{
    Clock::instance().schedule(delayMs,
                               [&engine, path] { saveThenClose(mainWindow(engine), path); });
}

void saveScreenshotWhenShownThenClose(QQmlApplicationEngine &engine, const QString &path,
                                      const QString &objectName)
{
    // The root window exists once start-up has loaded it; until then there is nothing to watch.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine,
                     [path, objectName](QObject *root) {
                         auto *window = qobject_cast<QQuickWindow *>(root);
                         if (!window)
                             return;
                         // Queued: a frame may be reported from the render thread. Frames
                         // already queued may still arrive after the first one has been taken.
                         const auto watch = std::make_shared<QMetaObject::Connection>();
                         *watch = QObject::connect(
                             window, &QQuickWindow::frameSwapped, window,
                             [window, path, objectName, watch] {
                                 if (!*watch || !showsItem(window->contentItem(), objectName))
                                     return;
                                 QObject::disconnect(*watch);
                                 *watch = {};
                                 saveThenClose(window, path);
                             },
                             Qt::QueuedConnection);
                     });
}
