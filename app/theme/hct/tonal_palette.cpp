// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "tonal_palette.h"

#include "color_utils.h"
#include "hct_solver.h"

#include <array>
#include <cmath>
#include <limits>

namespace hct {

namespace {

std::uint32_t averageArgb(std::uint32_t first, std::uint32_t second)
{
    const auto mean = [](int a, int b) { return int(std::round((a + b) / 2.0)); };
    return argbFromRgb(mean(redFromArgb(first), redFromArgb(second)),
                       mean(greenFromArgb(first), greenFromArgb(second)),
                       mean(blueFromArgb(first), blueFromArgb(second)));
}

} // namespace

Hct findKeyColor(double hue, double chroma)
{
    constexpr int kPivotTone = 50;
    constexpr double kChromaEpsilon = 0.01;

    // Largest chroma reachable at an integer tone, solved once per tone.
    std::array<double, 101> maxChromaCache;
    maxChromaCache.fill(std::numeric_limits<double>::quiet_NaN());
    const auto maxChroma = [&](int tone) {
        double &cached = maxChromaCache[std::size_t(tone)];
        if (std::isnan(cached))
            cached = Hct::from(hue, 200.0, tone).chroma();
        return cached;
    };

    // Binary search over integer tones: with enough chroma at the midpoint, close in on the
    // pivot; without, move towards where the reachable chroma grows.
    int lowerTone = 0;
    int upperTone = 100;
    while (lowerTone < upperTone) {
        const int midTone = (lowerTone + upperTone) / 2;
        const bool ascending = maxChroma(midTone) < maxChroma(midTone + 1);
        const bool sufficient = maxChroma(midTone) >= chroma - kChromaEpsilon;
        if (sufficient) {
            if (std::abs(lowerTone - kPivotTone) < std::abs(upperTone - kPivotTone)) {
                upperTone = midTone;
            } else {
                if (lowerTone == midTone)
                    break;
                lowerTone = midTone;
            }
        } else if (ascending) {
            lowerTone = midTone + 1;
        } else {
            upperTone = midTone;
        }
    }
    return Hct::from(hue, chroma, lowerTone);
}

TonalPalette::TonalPalette(double hue, double chroma, std::optional<Hct> keyColor)
    : m_hue(hue), m_chroma(chroma), m_keyColor(keyColor)
{ }

TonalPalette TonalPalette::fromHueAndChroma(double hue, double chroma)
{
    return TonalPalette(hue, chroma, std::nullopt);
}

TonalPalette TonalPalette::fromHct(const Hct &color)
{
    return TonalPalette(color.hue(), color.chroma(), color);
}

Hct TonalPalette::keyColor() const
{
    // Searched on demand: the scheme roles never need it and the search costs dozens of solves.
    return m_keyColor ? *m_keyColor : findKeyColor(m_hue, m_chroma);
}

std::uint32_t TonalPalette::tone(double lstar) const
{
    if (lstar == 99.0 && Hct::isYellow(m_hue))
        return averageArgb(tone(98.0), tone(100.0));
    return solveToArgb(m_hue, m_chroma, lstar);
}

} // namespace hct
