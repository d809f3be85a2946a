// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

class QQmlApplicationEngine;

// After `delayMs`, writes a picture of the main window to `path` and closes the window, which ends
// the application as when the teacher closes it. When there is no window or the file cannot be
// written, the application quits with exit code 1 instead. For machines without a display.
void saveScreenshotThenClose(QQmlApplicationEngine &engine, const QString &path, int delayMs);

// Once an item named `objectName` is on screen and a frame showing it has been drawn, writes a
// picture of the main window to `path` and closes the window, as above. For tests that wait for
// a screen rather than for a guessed time.
void saveScreenshotWhenShownThenClose(QQmlApplicationEngine &engine, const QString &path,
                                      const QString &objectName);
