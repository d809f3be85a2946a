// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Material 3 colour scheme generation from a seed colour: the "tonal spot" variant at standard
// contrast. This is the whole interface the rest of the application uses.

#include <array>
#include <cstddef>
#include <cstdint>

namespace hct {

struct SchemeRole
{
    const char *name;
    std::uint32_t argb;
};

// One ARGB colour per role, named as in Material 3. inverseOnSurface is the role sometimes called
// onInverseSurface.
struct MaterialScheme
{
    std::uint32_t primary = 0;
    std::uint32_t onPrimary = 0;
    std::uint32_t primaryContainer = 0;
    std::uint32_t onPrimaryContainer = 0;
    std::uint32_t primaryFixed = 0;
    std::uint32_t primaryFixedDim = 0;
    std::uint32_t onPrimaryFixed = 0;
    std::uint32_t onPrimaryFixedVariant = 0;
    std::uint32_t secondary = 0;
    std::uint32_t onSecondary = 0;
    std::uint32_t secondaryContainer = 0;
    std::uint32_t onSecondaryContainer = 0;
    std::uint32_t secondaryFixed = 0;
    std::uint32_t secondaryFixedDim = 0;
    std::uint32_t onSecondaryFixed = 0;
    std::uint32_t onSecondaryFixedVariant = 0;
    std::uint32_t tertiary = 0;
    std::uint32_t onTertiary = 0;
    std::uint32_t tertiaryContainer = 0;
    std::uint32_t onTertiaryContainer = 0;
    std::uint32_t tertiaryFixed = 0;
    std::uint32_t tertiaryFixedDim = 0;
    std::uint32_t onTertiaryFixed = 0;
    std::uint32_t onTertiaryFixedVariant = 0;
    std::uint32_t error = 0;
    std::uint32_t onError = 0;
    std::uint32_t errorContainer = 0;
    std::uint32_t onErrorContainer = 0;
    std::uint32_t surface = 0;
    std::uint32_t onSurface = 0;
    std::uint32_t surfaceDim = 0;
    std::uint32_t surfaceBright = 0;
    std::uint32_t surfaceContainerLowest = 0;
    std::uint32_t surfaceContainerLow = 0;
    std::uint32_t surfaceContainer = 0;
    std::uint32_t surfaceContainerHigh = 0;
    std::uint32_t surfaceContainerHighest = 0;
    std::uint32_t onSurfaceVariant = 0;
    std::uint32_t outline = 0;
    std::uint32_t outlineVariant = 0;
    std::uint32_t shadow = 0;
    std::uint32_t scrim = 0;
    std::uint32_t inverseSurface = 0;
    std::uint32_t inverseOnSurface = 0;
    std::uint32_t inversePrimary = 0;
    std::uint32_t surfaceTint = 0;
    std::uint32_t surfaceVariant = 0;
    std::uint32_t background = 0;
    std::uint32_t onBackground = 0;
};

inline constexpr std::size_t kSchemeRoleCount = 49;
static_assert(sizeof(MaterialScheme) == kSchemeRoleCount * sizeof(std::uint32_t));

// The tonal-spot scheme of `seedArgb` (alpha ignored). Only the seed's hue matters: its chroma
// and tone do not change the result.
MaterialScheme tonalSpotScheme(std::uint32_t seedArgb, bool dark);

// Every role of `scheme` with its name, in declaration order.
std::array<SchemeRole, kSchemeRoleCount> schemeRoles(const MaterialScheme &scheme);

} // namespace hct
