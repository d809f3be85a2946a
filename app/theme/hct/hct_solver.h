// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>

namespace hct {

// The sRGB colour with the given HCT hue (degrees, any angle) and tone (L*, 0..100) and the given
// chroma, or, when sRGB cannot reach that chroma at that hue and tone, the most chromatic colour
// it can. Tones at or beyond the ends of the range give black or white; a non-finite hue counts
// as 0 and a NaN tone gives black.
std::uint32_t solveToArgb(double hueDegrees, double chroma, double tone);

} // namespace hct
