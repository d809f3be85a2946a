// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// HCT: CAM16 hue and chroma with L* as tone. A value always holds a real sRGB colour; its hue,
// chroma and tone are those of that colour, which may differ from what was asked for when the
// request is outside the sRGB gamut.

#include <cstdint>

namespace hct {

class Hct
{
public:
    static Hct fromArgb(std::uint32_t argb);
    // The closest sRGB colour to (hue, chroma, tone); see solveToArgb.
    static Hct from(double hue, double chroma, double tone);

    // Hues whose palettes get the softened T99 (see TonalPalette::tone).
    static constexpr bool isYellow(double hue) { return hue >= 105.0 && hue < 125.0; }

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    std::uint32_t toArgb() const { return m_argb; }

private:
    explicit Hct(std::uint32_t argb);

    double m_hue = 0.0;
    double m_chroma = 0.0;
    double m_tone = 0.0;
    std::uint32_t m_argb = 0xFF000000u;
};

} // namespace hct
