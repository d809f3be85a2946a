#include "window_screenshot.h"

#include "core/clock.h"
#include "core/console.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

void saveScreenshotThenClose(QQmlApplicationEngine &engine, const QString &path, int delayMs)
{
    Clock::instance().schedule(delayMs, [&engine, path] {
        const auto roots = engine.rootObjects();
        auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
        if (window && window->grabWindow().save(path)) {
            window->close();
            return;
        }
        Console::print(QStringLiteral("Could not write a screenshot to ") + path);
        QCoreApplication::exit(1);
    });
}
