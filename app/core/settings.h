// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// The application's two settings — the server base address and the local key half K1 — and the
// optional extra CA certificate that lets a self-hosted HTTPS server be trusted. They come from
// the environment (CORVASSE_SERVER_URL, CORVASSE_K1, CORVASSE_CA_FILE) or, for each one not set
// there, from the settings file (CORVASSE_SETTINGS_FILE, else <config dir>/Corvasse/settings.ini
// with keys server_url, k1, ca_file). Never from source code.
struct Settings
{
    QUrl serverUrl;
    QString k1; // Base64 text of 32 bytes
    QString caFile; // PEM file, empty when none
    // One line for each setting that is missing or malformed, as printed by load(); the
    // application cannot work without any of them.
    QStringList problems = {};

    // Reads the settings and reports each missing or malformed one on the console and in
    // `problems`.
    static Settings load();
    // The settings file read: CORVASSE_SETTINGS_FILE when set, else defaultFilePath().
    static QString filePath();
    static QString defaultFilePath();

    static const Settings &current();
    static void setCurrent(const Settings &settings);
};
