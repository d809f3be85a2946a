// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The tonal-spot dynamic scheme: its six palettes, the definition of every colour role, and the
// rules that pick each role's tone so that it contrasts enough with the role it sits on.

#include "material_scheme.h"
#include "tonal_palette.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace hct {

enum class PaletteKind : std::uint8_t {
    Primary,
    Secondary,
    Tertiary,
    Neutral,
    NeutralVariant,
    Error
};

struct SchemePalettes
{
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;

    const TonalPalette &operator[](PaletteKind kind) const;
};

// The palettes of the tonal-spot variant. They depend on the seed's hue only, and are the same
// for light and dark schemes.
SchemePalettes tonalSpotPalettes(const Hct &seed);

// Roles in the order of MaterialScheme's members. `highestSurface` stands for the brightest
// surface a colour may sit on: surfaceDim in light schemes, surfaceBright in dark ones.
enum class Role : std::uint8_t {
    primary,
    onPrimary,
    primaryContainer,
    onPrimaryContainer,
    primaryFixed,
    primaryFixedDim,
    onPrimaryFixed,
    onPrimaryFixedVariant,
    secondary,
    onSecondary,
    secondaryContainer,
    onSecondaryContainer,
    secondaryFixed,
    secondaryFixedDim,
    onSecondaryFixed,
    onSecondaryFixedVariant,
    tertiary,
    onTertiary,
    tertiaryContainer,
    onTertiaryContainer,
    tertiaryFixed,
    tertiaryFixedDim,
    onTertiaryFixed,
    onTertiaryFixedVariant,
    error,
    onError,
    errorContainer,
    onErrorContainer,
    surface,
    onSurface,
    surfaceDim,
    surfaceBright,
    surfaceContainerLowest,
    surfaceContainerLow,
    surfaceContainer,
    surfaceContainerHigh,
    surfaceContainerHighest,
    onSurfaceVariant,
    outline,
    outlineVariant,
    shadow,
    scrim,
    inverseSurface,
    inverseOnSurface,
    inversePrimary,
    surfaceTint,
    surfaceVariant,
    background,
    onBackground,
    // Not roles of their own:
    highestSurface,
    none,
};

// Which member of a tone-delta pair lies nearer the background: always roleA (`Nearer`), or the
// lighter member, roleA being the lighter one (`Lighter`).
enum class TonePolarity : std::uint8_t { Nearer, Lighter };

// Two roles kept at least `delta` apart in tone, the farther one moving away from the
// background. With `stayTogether`, both leave the 50..60 band together.
struct ToneDeltaPair
{
    Role roleA;
    Role roleB;
    double delta;
    TonePolarity polarity;
    bool stayTogether;
};

struct RoleDefinition
{
    Role role;
    const char *name;
    std::uint32_t MaterialScheme::*field;
    PaletteKind palette;
    double lightTone; // tone before contrast adjustment, light scheme
    double darkTone; // same, dark scheme
    bool isBackground;
    Role background = Role::none;
    Role secondBackground = Role::none;
    double minContrast = 1.0; // ratio wanted against the background(s) at standard contrast
    std::optional<ToneDeltaPair> deltaPair = std::nullopt;
};

std::span<const RoleDefinition, kSchemeRoleCount> tonalSpotRoles();

// The tone each role resolves to, indexed by Role, at standard contrast. They do not depend on
// the seed.
const std::array<double, kSchemeRoleCount> &tonalSpotRoleTones(bool dark);

// Whether text on `tone` reads better light than dark.
bool tonePrefersLightForeground(double tone);

// The tone for a foreground on `backgroundTone` that best reaches `ratio`.
double foregroundTone(double backgroundTone, double ratio);

} // namespace hct
