// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "settings.h"

#include "console.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
// Resolves each setting from the environment first and the ini file second, checks it, and keeps
// one process-wide copy. load() builds a fresh Settings and returns it without touching that copy,
// so the result takes effect only once it is passed to setCurrent(); before that, current() gives
// a default-constructed value whose `problems` is empty too. Bad values do not throw.
Settings &currentSettings()
{
    static Settings settings;
    return settings;
}

// A variable set to an empty text counts as not set, so it cannot blank out a value in the file. A
// key found in neither place gives an empty string.
QString fromEnvOrFile(const char *variable, const QSettings &file, const QString &key)
{
    const QString fromEnv = qEnvironmentVariable(variable);
    return fromEnv.isEmpty() ? file.value(key).toString() : fromEnv;
}
} // namespace

QString Settings::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Corvasse/settings.ini");
}

QString Settings::filePath()
{
    const QString path = qEnvironmentVariable("CORVASSE_SETTINGS_FILE");
    return path.isEmpty() ? defaultFilePath() : path;
}

Settings Settings::load()
{
    const QString path = filePath();
    const QSettings file(path, QSettings::IniFormat);

    Settings settings;
    auto report = [&settings](const QString &problem) {
        Console::print(problem);
        settings.problems.append(problem);
    };
    const QString url = fromEnvOrFile("CORVASSE_SERVER_URL", file, QStringLiteral("server_url"));
    settings.serverUrl = QUrl(url, QUrl::StrictMode);
    if (url.isEmpty()) {
        report(QStringLiteral(
                   "Setting server_url is missing: set CORVASSE_SERVER_URL or server_url in ")
               + path);
    } else if (!settings.serverUrl.isValid() || settings.serverUrl.isRelative()
               || !(settings.serverUrl.scheme() == u"http"
                    || settings.serverUrl.scheme() == u"https")) {
        report(QStringLiteral("Setting server_url is not an http(s) address: ") + url);
        // A rejected address is not kept, so serverUrl is empty both when the setting is missing
        // and when it is malformed.
        settings.serverUrl.clear();
    }

    settings.k1 = fromEnvOrFile("CORVASSE_K1", file, QStringLiteral("k1"));
    if (settings.k1.isEmpty()) {
        report(QStringLiteral("Setting k1 is missing: set CORVASSE_K1 or k1 in ") + path);
    } else {
        // With the abort option a stray character fails the decoding instead of being skipped. 32
        // bytes take 44 characters with padding.
        const auto decoded = QByteArray::fromBase64Encoding(
            settings.k1.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != 32)
            report(QStringLiteral("Setting k1 is not the Base64 text of 32 bytes"));
    }

    settings.caFile = fromEnvOrFile("CORVASSE_CA_FILE", file, QStringLiteral("ca_file"));
    return settings;
}

const Settings &Settings::current()
{
    return currentSettings();
}

// Assigns into the one shared object, so references obtained earlier from current() see the new
// values.
void Settings::setCurrent(const Settings &settings)
{
    currentSettings() = settings;
}
