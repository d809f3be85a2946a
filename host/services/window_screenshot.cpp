#include "window_screenshot.h"

#include "core/clock.h"
#include "core/console.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

void saveScreenshotThenQuit(QQmlApplicationEngine &engine, const QString &path, int delayMs)
{
    Clock::instance().schedule(delayMs, [&engine, path] {
        const auto roots = engine.rootObjects();
        auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
        const bool saved = window && window->grabWindow().save(path);
        if (!saved)
            Console::print(QStringLiteral("Could not write a screenshot to ") + path);
        QCoreApplication::exit(saved ? 0 : 1);
    });
}
