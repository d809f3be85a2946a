// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QtQmlIntegration>

// The newest version the server offers and the address its macOS build is downloaded from.
// Built once from the version answer and never changed.
class VersionInfo
{
    Q_GADGET
    QML_VALUE_TYPE(versionInfo)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString appUrlMac READ appUrlMac CONSTANT)

public:
    VersionInfo() = default;
    VersionInfo(QString appVersion, QString appUrlMac);

    // Reads "app_version" and "app_url_mac"; fails with an AppError unless both are texts.
    static VersionInfo fromJson(const QJsonObject &data);

    QString appVersion() const { return m_appVersion; }
    QString appUrlMac() const { return m_appUrlMac; }

    bool operator==(const VersionInfo &) const = default;

private:
    QString m_appVersion;
    QString m_appUrlMac;
};

Q_DECLARE_METATYPE(VersionInfo)
