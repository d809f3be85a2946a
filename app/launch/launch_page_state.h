// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "models/version_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The launch screen's flow: the version check (which may hold the teacher in the update dialog),
// then the check of the stored token, then the home screen or the login screen. The screen is
// still shown while this object lives; every step checks that after each wait.
class LaunchPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LaunchPageState(QObject *parent = nullptr);

    // Starts run() without waiting; the screen calls it when first shown.
    Q_INVOKABLE void start();
    // The whole launch flow.
    QCoro::Task<> run();

private:
    QCoro::Task<> _initialize();
    QCoro::Task<> _checkForUpdates();
    // Asks for a newer version and, when there is one, holds the teacher in the update dialog.
    QCoro::Task<> offerUpdate();
    QCoro::Task<> _showUpdateDialog(VersionInfo info);
    QCoro::Task<> _validateToken();
    void _navigateToHome();
};
