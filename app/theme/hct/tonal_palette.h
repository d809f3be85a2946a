// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A tonal palette: every tone (L*) of one hue at one chroma, each tone being the closest sRGB
// colour to that request.

#include "hct.h"

#include <cstdint>
#include <optional>

namespace hct {

class TonalPalette
{
public:
    static TonalPalette fromHueAndChroma(double hue, double chroma);
    // A palette of the colour's hue and chroma, with the colour itself as the key colour.
    static TonalPalette fromHct(const Hct &color);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

    // The colour that best represents the palette: the requested chroma at the integer tone
    // nearest 50 that can hold it (or the most chromatic tone when none can).
    Hct keyColor() const;

    // The colour at tone `lstar` (0..100). For yellow hues, T99 is the mean of T98 and T100: the
    // solved T99 there is a strong, unattractive yellow.
    std::uint32_t tone(double lstar) const;

private:
    TonalPalette(double hue, double chroma, std::optional<Hct> keyColor);

    double m_hue = 0.0;
    double m_chroma = 0.0;
    std::optional<Hct> m_keyColor;
};

// The key-colour search on its own: the integer tone nearest 50 at which `chroma` is reachable
// for `hue`, returned as the colour (hue, chroma, that tone).
Hct findKeyColor(double hue, double chroma);

} // namespace hct
