// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "dynamic_scheme.h"

#include "color_utils.h"
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace hct {

namespace {

// Picks the tone of every colour role for light and dark schemes, and builds the palettes those
// tones are meant for. The kRoles table gives each role its starting tones, its background, the
// contrast it wants and sometimes a partner role. ToneResolver walks that table on demand:
// resolving a role first resolves its background, and results are cached so shared backgrounds are
// computed once. Tones depend only on the table and the dark flag, while tonalSpotPalettes depends
// only on the seed's hue, so the two can be computed separately.
constexpr std::size_t indexOf(Role role)
{
    return std::size_t(role);
}

// Leaves the role's own background at Role::none, so resolveSingle returns the scheme's tone from
// the table unadjusted.
constexpr RoleDefinition background(Role role, const char *name,
                                    std::uint32_t MaterialScheme::*field, PaletteKind palette,
                                    double lightTone, double darkTone)
{
    return { role, name, field, palette, lightTone, darkTone, true };
}

// `on` is the role it must contrast with and `alsoOn` an optional second one. With Role::none as
// `on`, as for shadow and scrim, the table tone is final. Because isBackground is false, a
// foreground may stay in the 50..60 band: outline keeps tone 50 in light schemes, where it has a
// ratio of about 3.2 on surfaceDim against the 3 it wants.
constexpr RoleDefinition foreground(Role role, const char *name,
                                    std::uint32_t MaterialScheme::*field, PaletteKind palette,
                                    double lightTone, double darkTone, Role on, double minContrast,
                                    Role alsoOn = Role::none)
{
    return { role, name, field, palette, lightTone, darkTone, false, on, alsoOn, minContrast };
}

// A role in a tone-delta pair, on the highest surface.
constexpr RoleDefinition paired(Role role, const char *name, std::uint32_t MaterialScheme::*field,
                                PaletteKind palette, double lightTone, double darkTone,
                                double minContrast, ToneDeltaPair pair)
{
    return { role,       name,        field, palette,
             lightTone,  darkTone,    true,  Role::highestSurface,
             Role::none, minContrast, pair };
}

// An accent and its container keep 10 tones apart, the container nearer the surface; Fixed and
// FixedDim are 10 apart, Fixed the lighter, and leave the mid tones together.
constexpr ToneDeltaPair containerPair(Role accent, Role container)
{
    // The container goes in as roleA, which TonePolarity::Nearer places next to the surface; mind
    // that the parameters come in the other order.
    return { container, accent, 10.0, TonePolarity::Nearer, false };
}

constexpr ToneDeltaPair fixedPair(Role fixed, Role fixedDim)
{
    // Fixed is roleA, the lighter member, so it is the nearer one in light schemes and the farther
    // one in dark schemes.
    return { fixed, fixedDim, 10.0, TonePolarity::Lighter, true };
}

using P = PaletteKind;
using M = MaterialScheme;

// Entries must follow the order of Role, since lookups index the table directly. The two numbers
// after the palette are the light and dark starting tones. Both members of a pair must carry the
// same ToneDeltaPair, because each one computes the whole pair for itself. Backgrounds must not
// form a cycle: a role that leads back to itself would make ToneResolver recurse without end.
constexpr std::array<RoleDefinition, kSchemeRoleCount> kRoles {
    paired(Role::primary, "primary", &M::primary, P::Primary, 40, 80, 4.5,
           containerPair(Role::primary, Role::primaryContainer)),
    foreground(Role::onPrimary, "onPrimary", &M::onPrimary, P::Primary, 100, 20, Role::primary, 7),
    paired(Role::primaryContainer, "primaryContainer", &M::primaryContainer, P::Primary, 90, 30, 1,
           containerPair(Role::primary, Role::primaryContainer)),
    foreground(Role::onPrimaryContainer, "onPrimaryContainer", &M::onPrimaryContainer, P::Primary,
               30, 90, Role::primaryContainer, 4.5),
    paired(Role::primaryFixed, "primaryFixed", &M::primaryFixed, P::Primary, 90, 90, 1,
           fixedPair(Role::primaryFixed, Role::primaryFixedDim)),
    paired(Role::primaryFixedDim, "primaryFixedDim", &M::primaryFixedDim, P::Primary, 80, 80, 1,
           fixedPair(Role::primaryFixed, Role::primaryFixedDim)),
    foreground(Role::onPrimaryFixed, "onPrimaryFixed", &M::onPrimaryFixed, P::Primary, 10, 10,
               Role::primaryFixedDim, 7, Role::primaryFixed),
    foreground(Role::onPrimaryFixedVariant, "onPrimaryFixedVariant", &M::onPrimaryFixedVariant,
               P::Primary, 30, 30, Role::primaryFixedDim, 4.5, Role::primaryFixed),
    paired(Role::secondary, "secondary", &M::secondary, P::Secondary, 40, 80, 4.5,
           containerPair(Role::secondary, Role::secondaryContainer)),
    foreground(Role::onSecondary, "onSecondary", &M::onSecondary, P::Secondary, 100, 20,
               Role::secondary, 7),
    paired(Role::secondaryContainer, "secondaryContainer", &M::secondaryContainer, P::Secondary, 90,
           30, 1, containerPair(Role::secondary, Role::secondaryContainer)),
    foreground(Role::onSecondaryContainer, "onSecondaryContainer", &M::onSecondaryContainer,
               P::Secondary, 30, 90, Role::secondaryContainer, 4.5),
    paired(Role::secondaryFixed, "secondaryFixed", &M::secondaryFixed, P::Secondary, 90, 90, 1,
           fixedPair(Role::secondaryFixed, Role::secondaryFixedDim)),
    paired(Role::secondaryFixedDim, "secondaryFixedDim", &M::secondaryFixedDim, P::Secondary, 80,
           80, 1, fixedPair(Role::secondaryFixed, Role::secondaryFixedDim)),
    foreground(Role::onSecondaryFixed, "onSecondaryFixed", &M::onSecondaryFixed, P::Secondary, 10,
               10, Role::secondaryFixedDim, 7, Role::secondaryFixed),
    foreground(Role::onSecondaryFixedVariant, "onSecondaryFixedVariant",
               &M::onSecondaryFixedVariant, P::Secondary, 30, 30, Role::secondaryFixedDim, 4.5,
               Role::secondaryFixed),
    paired(Role::tertiary, "tertiary", &M::tertiary, P::Tertiary, 40, 80, 4.5,
           containerPair(Role::tertiary, Role::tertiaryContainer)),
    foreground(Role::onTertiary, "onTertiary", &M::onTertiary, P::Tertiary, 100, 20, Role::tertiary,
               7),
    paired(Role::tertiaryContainer, "tertiaryContainer", &M::tertiaryContainer, P::Tertiary, 90, 30,
           1, containerPair(Role::tertiary, Role::tertiaryContainer)),
    foreground(Role::onTertiaryContainer, "onTertiaryContainer", &M::onTertiaryContainer,
               P::Tertiary, 30, 90, Role::tertiaryContainer, 4.5),
    paired(Role::tertiaryFixed, "tertiaryFixed", &M::tertiaryFixed, P::Tertiary, 90, 90, 1,
           fixedPair(Role::tertiaryFixed, Role::tertiaryFixedDim)),
    paired(Role::tertiaryFixedDim, "tertiaryFixedDim", &M::tertiaryFixedDim, P::Tertiary, 80, 80, 1,
           fixedPair(Role::tertiaryFixed, Role::tertiaryFixedDim)),
    foreground(Role::onTertiaryFixed, "onTertiaryFixed", &M::onTertiaryFixed, P::Tertiary, 10, 10,
               Role::tertiaryFixedDim, 7, Role::tertiaryFixed),
    foreground(Role::onTertiaryFixedVariant, "onTertiaryFixedVariant", &M::onTertiaryFixedVariant,
               P::Tertiary, 30, 30, Role::tertiaryFixedDim, 4.5, Role::tertiaryFixed),
    paired(Role::error, "error", &M::error, P::Error, 40, 80, 4.5,
           containerPair(Role::error, Role::errorContainer)),
    foreground(Role::onError, "onError", &M::onError, P::Error, 100, 20, Role::error, 7),
    paired(Role::errorContainer, "errorContainer", &M::errorContainer, P::Error, 90, 30, 1,
           containerPair(Role::error, Role::errorContainer)),
    foreground(Role::onErrorContainer, "onErrorContainer", &M::onErrorContainer, P::Error, 30, 90,
               Role::errorContainer, 4.5),
    background(Role::surface, "surface", &M::surface, P::Neutral, 98, 6),
    foreground(Role::onSurface, "onSurface", &M::onSurface, P::Neutral, 10, 90,
               Role::highestSurface, 7),
    background(Role::surfaceDim, "surfaceDim", &M::surfaceDim, P::Neutral, 87, 6),
    background(Role::surfaceBright, "surfaceBright", &M::surfaceBright, P::Neutral, 98, 24),
    background(Role::surfaceContainerLowest, "surfaceContainerLowest", &M::surfaceContainerLowest,
               P::Neutral, 100, 4),
    background(Role::surfaceContainerLow, "surfaceContainerLow", &M::surfaceContainerLow,
               P::Neutral, 96, 10),
    background(Role::surfaceContainer, "surfaceContainer", &M::surfaceContainer, P::Neutral, 94,
               12),
    background(Role::surfaceContainerHigh, "surfaceContainerHigh", &M::surfaceContainerHigh,
               P::Neutral, 92, 17),
    background(Role::surfaceContainerHighest, "surfaceContainerHighest",
               &M::surfaceContainerHighest, P::Neutral, 90, 22),
    foreground(Role::onSurfaceVariant, "onSurfaceVariant", &M::onSurfaceVariant, P::NeutralVariant,
               30, 80, Role::highestSurface, 4.5),
    foreground(Role::outline, "outline", &M::outline, P::NeutralVariant, 50, 60,
               Role::highestSurface, 3),
    foreground(Role::outlineVariant, "outlineVariant", &M::outlineVariant, P::NeutralVariant, 80,
               30, Role::highestSurface, 1),
    foreground(Role::shadow, "shadow", &M::shadow, P::Neutral, 0, 0, Role::none, 1),
    foreground(Role::scrim, "scrim", &M::scrim, P::Neutral, 0, 0, Role::none, 1),
    background(Role::inverseSurface, "inverseSurface", &M::inverseSurface, P::Neutral, 20, 90),
    foreground(Role::inverseOnSurface, "inverseOnSurface", &M::inverseOnSurface, P::Neutral, 95, 20,
               Role::inverseSurface, 7),
    foreground(Role::inversePrimary, "inversePrimary", &M::inversePrimary, P::Primary, 80, 40,
               Role::inverseSurface, 4.5),
    background(Role::surfaceTint, "surfaceTint", &M::surfaceTint, P::Primary, 40, 80),
    background(Role::surfaceVariant, "surfaceVariant", &M::surfaceVariant, P::NeutralVariant, 90,
               30),
    background(Role::background, "background", &M::background, P::Neutral, 98, 6),
    foreground(Role::onBackground, "onBackground", &M::onBackground, P::Neutral, 10, 90,
               Role::background, 3),
};

// The table is indexed by Role and fills every member of MaterialScheme exactly once.
constexpr bool rolesAreConsistent()
{
    for (std::size_t i = 0; i < kRoles.size(); ++i) {
        // This also catches a table that is too short: the remaining entries would be
        // value-initialised, with role 0 (primary) at a non-zero index.
        if (indexOf(kRoles[i].role) != i)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kRoles[j].field == kRoles[i].field)
                return false;
        }
    }
    return true;
}
// Turns a misplaced, missing or duplicated entry into a compile error instead of wrong colours at
// run time.
static_assert(rolesAreConsistent());

// Resolves role tones for one scheme, each at most once.
class ToneResolver
{
public:
    explicit ToneResolver(bool dark) : m_dark(dark) { }

    // Takes real roles only: highestSurface and none lie past the end of both arrays, so
    // backgrounds go through actual() first.
    double tone(Role role)
    {
        // The reference stays valid while resolve() recurses into other roles, because m_tones is
        // a fixed-size array.
        std::optional<double> &cached = m_tones[indexOf(role)];
        if (!cached)
            cached = resolve(kRoles[indexOf(role)]);
        return *cached;
    }

private:
    // Replaces the placeholder with the surface that is hardest to contrast with. In light schemes
    // surfaceDim (87) is the darkest of the surface and surfaceContainer roles; in dark schemes
    // surfaceBright (24) is the lightest. Dark text that works on 87 therefore works on the
    // lighter ones too, and likewise light text on 24.
    Role actual(Role role) const
    {
        if (role == Role::highestSurface)
            return m_dark ? Role::surfaceBright : Role::surfaceDim;
        return role;
    }

    double baseTone(const RoleDefinition &definition) const
    {
        return m_dark ? definition.darkTone : definition.lightTone;
    }

    // A pair takes over completely: resolvePaired applies the contrast rule to both members
    // itself, so resolveSingle is not run for them.
    double resolve(const RoleDefinition &definition)
    {
        if (definition.deltaPair)
            return resolvePaired(definition, *definition.deltaPair);
        return resolveSingle(definition);
    }

    double resolveSingle(const RoleDefinition &definition)
    {
        double answer = baseTone(definition);
        if (definition.background == Role::none)
            return answer;
        // May recurse, since the background's final tone is needed here and not its table value.
        const double backgroundTone = tone(actual(definition.background));
        const double wanted = definition.minContrast;
        // The table tone is kept whenever it contrasts enough; it is replaced only when it falls
        // short.
        if (contrast::ratioOfTones(backgroundTone, answer) < wanted)
            answer = foregroundTone(backgroundTone, wanted);
        // Mid tones (50..60) contrast poorly with both light and dark text.
        if (definition.isBackground && answer >= 50.0 && answer < 60.0)
            answer = contrast::ratioOfTones(49.0, backgroundTone) >= wanted ? 49.0 : 60.0;
        if (definition.secondBackground == Role::none)
            return answer;

        // On two backgrounds: satisfy both, going lighter than the brighter one or darker than
        // the dimmer one.
        const double secondTone = tone(actual(definition.secondBackground));
        const double upper = std::max(backgroundTone, secondTone);
        const double lower = std::min(backgroundTone, secondTone);
        // The check above covered the first background only, so both are tested here.
        // onPrimaryFixedVariant at tone 30 has a ratio of about 5.5 on tone 80 and 7.2 on tone 90;
        // both exceed 4.5, so 30 stays.
        if (contrast::ratioOfTones(upper, answer) >= wanted
            && contrast::ratioOfTones(lower, answer) >= wanted) {
            return answer;
        }
        // A tone light enough for the brighter background is also light enough for the dimmer one,
        // and the reverse holds for dark tones. Either option is -1 when no such tone exists.
        const double lightOption = contrast::lighter(upper, wanted);
        const double darkOption = contrast::darker(lower, wanted);
        // One background that prefers light text is enough to choose the light side, even if that
        // means settling for 100.
        if (tonePrefersLightForeground(backgroundTone) || tonePrefersLightForeground(secondTone))
            return lightOption < 0.0 ? 100.0 : lightOption;
        // Otherwise dark is preferred; light is used only when it alone reaches the ratio, and 0
        // is the last resort.
        if (lightOption >= 0.0 && darkOption < 0.0)
            return lightOption;
        return darkOption < 0.0 ? 0.0 : darkOption;
    }

    // Works out the tones of both members and returns the one asked for. The partner's tone is
    // recomputed from the table rather than requested through tone(), which would send the two
    // members into endless mutual recursion. Both calls run the same steps on the same input, so
    // the cached results agree.
    double resolvePaired(const RoleDefinition &definition, const ToneDeltaPair &pair)
    {
        // The surface is light in a light scheme, so there the lighter member is the nearer one;
        // in a dark scheme it is the farther one.
        const bool aIsNearer = pair.polarity == TonePolarity::Nearer
            || (pair.polarity == TonePolarity::Lighter && !m_dark);
        const RoleDefinition &nearer = kRoles[indexOf(aIsNearer ? pair.roleA : pair.roleB)];
        const RoleDefinition &farther = kRoles[indexOf(aIsNearer ? pair.roleB : pair.roleA)];
        // Away from the surface: darker in light schemes, lighter in dark ones.
        const double direction = m_dark ? 1.0 : -1.0;
        const double delta = pair.delta;

        std::optional<double> backgroundTone;
        if (definition.background != Role::none)
            backgroundTone = tone(actual(definition.background));
        // Each member is held to its own minContrast, but against the background of the role being
        // resolved, so both members of a pair need the same background.
        const auto contrasting = [&](const RoleDefinition &member) {
            const double base = baseTone(member);
            if (!backgroundTone
                || contrast::ratioOfTones(*backgroundTone, base) >= member.minContrast) {
                return base;
            }
            return foregroundTone(*backgroundTone, member.minContrast);
        };
        double nearTone = contrasting(nearer);
        double farTone = contrasting(farther);

        // Multiplying by direction makes the gap positive when the farther member is on the
        // correct side, so a reversed pair also fails this test. In a dark scheme, near 30 and far
        // 35 give 5, less than 10, and far moves to 40.
        if ((farTone - nearTone) * direction < delta) {
            farTone = std::clamp(nearTone + delta * direction, 0.0, 100.0);
            // Clamping may have cut the gap short, and then the nearer tone gives way: near 95 in
            // a dark scheme puts far at 100, so near drops back to 90.
            if ((farTone - nearTone) * direction < delta)
                nearTone = std::clamp(farTone - delta * direction, 0.0, 100.0);
        }

        // Moves the nearer tone to the edge of the band that lies away from the surface, then
        // makes sure the gap still holds. With a delta of 10 the farther tone ends at 70 or above
        // in dark schemes, and at 39 or below in light ones; a tone already beyond that is left
        // alone.
        const auto leaveMidTones = [&] {
            nearTone = direction > 0 ? 60.0 : 49.0;
            farTone = direction > 0 ? std::max(farTone, nearTone + delta * direction)
                                    : std::min(farTone, nearTone + delta * direction);
        };
        const auto inMidTones = [](double t) { return t >= 50.0 && t < 60.0; };
        // The nearer tone is tested first because moving it can push the farther one along.
        if (inMidTones(nearTone)) {
            leaveMidTones();
        } else if (inMidTones(farTone)) {
            // Moving both keeps Fixed and FixedDim on the same side of the band. For other pairs
            // only the farther tone moves, and since it moves away from the nearer one the gap
            // cannot shrink.
            if (pair.stayTogether)
                leaveMidTones();
            else
                farTone = direction > 0 ? 60.0 : 49.0;
        }
        return definition.role == nearer.role ? nearTone : farTone;
    }

    bool m_dark;
    // An empty optional means not resolved yet; a plain 0 could not serve as the marker, since
    // shadow and scrim really have tone 0.
    std::array<std::optional<double>, kSchemeRoleCount> m_tones {};
};

// A single resolver serves the whole loop so that its cache is shared. The order of the loop does
// not matter: primary comes first, yet it pulls in surfaceDim or surfaceBright when it needs them.
std::array<double, kSchemeRoleCount> resolveAll(bool dark)
{
    ToneResolver resolver(dark);
    std::array<double, kSchemeRoleCount> tones {};
    for (std::size_t i = 0; i < kSchemeRoleCount; ++i)
        tones[i] = resolver.tone(Role(i));
    return tones;
}

} // namespace

// Returns a reference into this object, so it must not outlive the SchemePalettes. Error leaves
// the switch and shares the final return, which gives every path a value.
const TonalPalette &SchemePalettes::operator[](PaletteKind kind) const
{
    switch (kind) {
    case PaletteKind::Primary:
        return primary;
    case PaletteKind::Secondary:
        return secondary;
    case PaletteKind::Tertiary:
        return tertiary;
    case PaletteKind::Neutral:
        return neutral;
    case PaletteKind::NeutralVariant:
        return neutralVariant;
    case PaletteKind::Error:
        break;
    }
    return error;
}

SchemePalettes tonalSpotPalettes(const Hct &seed)
{
    const double hue = seed.hue();
    // The values follow the member order of SchemePalettes. The tertiary hue is wrapped after the
    // 60 degree turn, so 330 becomes 30; the error palette has a fixed hue and ignores the seed.
    return {
        TonalPalette::fromHueAndChroma(hue, 36.0),
        TonalPalette::fromHueAndChroma(hue, 16.0),
        TonalPalette::fromHueAndChroma(sanitizeDegrees(hue + 60.0), 24.0),
        TonalPalette::fromHueAndChroma(hue, 6.0),
        TonalPalette::fromHueAndChroma(hue, 8.0),
        TonalPalette::fromHueAndChroma(25.0, 84.0),
    };
}

std::span<const RoleDefinition, kSchemeRoleCount> tonalSpotRoles()
{
    // The span views a constant table with static storage, so it stays valid for the life of the
    // program.
    return kRoles;
}

const std::array<double, kSchemeRoleCount> &tonalSpotRoleTones(bool dark)
{
    // Both schemes are resolved on the first call, whichever is asked for, and later calls only
    // pick one. Initialisation of local statics is thread-safe, and the returned reference stays
    // valid.
    static const std::array<double, kSchemeRoleCount> light = resolveAll(false);
    static const std::array<double, kSchemeRoleCount> darkTones = resolveAll(true);
    return dark ? darkTones : light;
}

bool tonePrefersLightForeground(double tone)
{
    // Rounding puts the real boundary at 59.5: 59.4 still prefers light text, 59.5 does not.
    return std::round(tone) < 60.0;
}

// Tries one candidate on each side of the background and measures what each really achieves. For
// tone 40 and ratio 7 neither side gets there: 100 gives about 6.5 and 0 gives about 3.3, so 100
// is returned. The result can therefore miss `ratio`, and callers must not assume that it was met.
double foregroundTone(double backgroundTone, double ratio)
{
    // The Unsafe variants return 100 or 0 instead of -1, so both candidates are real tones that
    // can be measured below.
    const double lighterTone = contrast::lighterUnsafe(backgroundTone, ratio);
    const double darkerTone = contrast::darkerUnsafe(backgroundTone, ratio);
    const double lighterRatio = contrast::ratioOfTones(lighterTone, backgroundTone);
    const double darkerRatio = contrast::ratioOfTones(darkerTone, backgroundTone);
    if (tonePrefersLightForeground(backgroundTone)) {
        // When neither reaches the ratio and they are about as good, light text still wins.
        const bool closeMisses = std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio
            && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || closeMisses ? lighterTone
                                                                                   : darkerTone;
    }
    // On a light background the dark tone wins if it reaches the ratio or at least matches the
    // light one.
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darkerTone : lighterTone;
}

} // namespace hct
