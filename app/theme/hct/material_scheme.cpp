// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "material_scheme.h"

#include "dynamic_scheme.h"

namespace hct {

// Fills a scheme by walking the role table: each entry picks a palette and a member of
// MaterialScheme, and its tone comes from an array indexed by role number. schemeRoles walks the
// same table to pair names with colours.
MaterialScheme tonalSpotScheme(std::uint32_t seedArgb, bool dark)
{
    const SchemePalettes palettes = tonalSpotPalettes(Hct::fromArgb(seedArgb));
    const std::array<double, kSchemeRoleCount> &tones = tonalSpotRoleTones(dark);
    MaterialScheme scheme;
    for (const RoleDefinition &role : tonalSpotRoles())
        scheme.*role.field = palettes[role.palette].tone(tones[std::size_t(role.role)]);
    return scheme;
}

std::array<SchemeRole, kSchemeRoleCount> schemeRoles(const MaterialScheme &scheme)
{
    std::array<SchemeRole, kSchemeRoleCount> roles {};
    // Slots are placed by role number, so the order of the table's entries does not affect the
    // result.
    for (const RoleDefinition &role : tonalSpotRoles())
        roles[std::size_t(role.role)] = { role.name, scheme.*role.field };
    return roles;
}

} // namespace hct
