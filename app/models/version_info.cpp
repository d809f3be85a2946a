// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "version_info.h"

#include "core/errors.h"

namespace {
// Builds a version value from a JSON object, reading both members through one helper that throws
// an AppError naming the member at fault, so no half-filled value comes out.
QString textMember(const QJsonObject &data, const QString &name)
{
    const QJsonValue value = data.value(name);
    // An absent member reads as undefined and fails here, as null or a number does; an empty text
    // passes.
    if (!value.isString())
        throw AppError(QStringLiteral("\"%1\" is missing or not a text").arg(name));
    return value.toString();
}
} // namespace

VersionInfo::VersionInfo(QString appVersion, QString appUrlMac)
    : m_appVersion(std::move(appVersion)), m_appUrlMac(std::move(appUrlMac))
{ }

VersionInfo VersionInfo::fromJson(const QJsonObject &data)
{
    return VersionInfo(textMember(data, QStringLiteral("app_version")),
                       textMember(data, QStringLiteral("app_url_mac")));
}
