// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// CAM16 viewing conditions: the environment a colour is judged in. HCT always uses the
// standard set (D65 white, a mid-grey background at L* 50, average surround), computed once at
// full double precision.

#include "color_utils.h"

namespace hct {

// CAT16 chromatic adaptation matrix (XYZ to cone-like responses).
inline constexpr Mat3 kCat16 { {
    { 0.401288, 0.650173, -0.051461 },
    { -0.250268, 1.204414, 0.045854 },
    { -0.002079, 0.048952, 0.953127 },
} };

struct ViewingConditions
{
    double n = 0.0; // background luminance relative to white
    double aw = 0.0; // achromatic response of white
    double nbb = 0.0; // background induction factor
    double ncb = 0.0; // chromatic induction factor
    double c = 0.0; // impact of the surround
    double nc = 0.0; // chromatic induction of the surround
    Vec3 rgbD {}; // per-channel degree-of-adaptation factors
    double fl = 0.0; // luminance-level adaptation factor
    double fLRoot = 0.0; // fl^0.25
    double z = 0.0; // base exponent of lightness

    // `surround` runs from 0 (dark) through 1 (dim) to 2 (average).
    static ViewingConditions make(const Vec3 &whitePointXyz, double adaptingLuminance,
                                  double backgroundLstar, double surround,
                                  bool discountingIlluminant);

    // Luminance of the adapting field used by the standard conditions, in cd/m².
    static double standardAdaptingLuminance();
    static const ViewingConditions &standard();
};

} // namespace hct
