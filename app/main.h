// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QString>

class QQmlApplicationEngine;

struct StartupOptions
{
    // Where "assets/messages/…" are read from: the application's resources unless a test says so.
    QString assetsRoot = QStringLiteral(":/");
};

// The application's entry, run once by the host after it has registered the platform services:
// restores the stored login record, applies its colour theme, loads the translation tables,
// sizes and shows the window, starts fetching the remote configuration, shows the root with
// the launch screen and opens the practice records (PracticeRecorder, registered once). A failure before the root is shown stops start-up: it is printed, the root is
// never shown and the application quits with exit code 1.
APP_EXPORT QCoro::Task<> appMain(QQmlApplicationEngine &engine, StartupOptions options = {});

// Reads the settings, then runs appMain without waiting; for the host's main(). Missing or
// unusable settings, or a failure of appMain, show the start-up failure window instead (what is
// wrong and how to fix it); closing it ends the process with exit code 1.
APP_EXPORT void startApp(QQmlApplicationEngine &engine, StartupOptions options = {});
