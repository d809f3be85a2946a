// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// VersionService's comparison of version texts, apart from the check's requests.
#include "core/errors.h"
#include "core/plain_text.h"
#include "version_service.h"

namespace {
constexpr int comparedParts = 3;

qint64 versionPart(const QString &part, const QString &version)
{
    const std::optional<qint64> number = PlainText::toDecimal(part);
    if (!number)
        throw AppError(QStringLiteral("version part \"%1\" of \"%2\" is not a decimal integer")
                           .arg(part, version));
    return *number;
}

QStringList versionParts(const QString &version)
{
    QString text = version;
    text.remove(u'v');
    QStringList parts = text.split(u'.');
    while (parts.size() < comparedParts)
        parts.append(QStringLiteral("0"));
    return parts;
}
} // namespace

bool VersionService::_compareVersions(const QString &current, const QString &latest)
{
    // Every compared part is read before any is compared, so a malformed version ("2.0.0-beta")
    // never counts as newer, whatever its first part says.
    const QStringList currentParts = versionParts(current);
    const QStringList latestParts = versionParts(latest);
    qint64 mine[comparedParts];
    qint64 offered[comparedParts];
    for (int i = 0; i < comparedParts; ++i) {
        mine[i] = versionPart(currentParts.at(i), current);
        offered[i] = versionPart(latestParts.at(i), latest);
    }
    for (int i = 0; i < comparedParts; ++i) {
        if (mine[i] != offered[i])
            return mine[i] < offered[i];
    }
    return false;
}
