// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "scheme_colors.h"

#include "theme/hct/material_scheme.h"

// Flattens the generated scheme into a map keyed by role name, turning each packed ARGB value into
// a QColor.
QVariantMap schemeColors(const QColor &seed, bool dark)
{
    QVariantMap colors;
    for (const hct::SchemeRole &role : hct::schemeRoles(hct::tonalSpotScheme(seed.rgba(), dark)))
        colors.insert(QLatin1String(role.name), QColor::fromRgba(role.argb));
    return colors;
}
