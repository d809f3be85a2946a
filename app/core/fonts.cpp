// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

void installFontSubstitutions()
{
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    QFont::insertSubstitutions(QStringLiteral("PingFang SC"),
                               { cjk, QStringLiteral("Noto Sans CJK JP") });
    QFont::insertSubstitutions(QStringLiteral("OPPOSans"),
                               { cjk, QStringLiteral("Noto Sans CJK JP") });
    QFont::insertSubstitutions(
        QStringLiteral("Anton-Regular"),
        { QStringLiteral("Bebas Neue"), QStringLiteral("DejaVu Sans Condensed") });

    // The default face is named as it is found: where the system has no "PingFang SC", naming
    // its stand-in directly spares every text the substitution, the loading of each face it lists
    // and the search for fallbacks that goes with it (a fifth of building the launch screen).
    const QString pingFang = QStringLiteral("PingFang SC");
    const QStringList families
        = QFontDatabase::hasFamily(pingFang) ? QStringList { pingFang, cjk } : QStringList { cjk };
    QFont font(families.constFirst());
    font.setFamilies(families);
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
