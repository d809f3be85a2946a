#pragma once

#include <QString>

class QQmlApplicationEngine;

// After `delayMs`, writes a picture of the main window to `path` and quits (exit code 1 when
// there is no window or the file cannot be written). For machines without a display.
void saveScreenshotThenQuit(QQmlApplicationEngine &engine, const QString &path, int delayMs);
