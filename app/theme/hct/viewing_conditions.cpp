// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

namespace {

double lerp(double from, double to, double amount)
{
    return (1.0 - amount) * from + amount * to;
}

} // namespace

// Later steps read earlier ones: aw needs fl, rgbD and nbb, so it comes last. backgroundLstar must
// be above 0, since n = 0 would make nbb infinite.
ViewingConditions ViewingConditions::make(const Vec3 &whitePointXyz, double adaptingLuminance,
                                          double backgroundLstar, double surround,
                                          bool discountingIlluminant)
{
    ViewingConditions vc;
    const Vec3 rgbW = multiply(kCat16, whitePointXyz);

    const double f = 0.8 + surround / 10.0;
    // The two ramps meet at c = 0.59 where f is 0.9; surround 2 gives f = 1.0 and c = 0.69.
    vc.c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    vc.nc = f;

    double d = discountingIlluminant
        ? 1.0
        : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    // With d = 1 each channel's white is scaled to 100; with d = 0 the factor is 1 and nothing
    // adapts.
    for (std::size_t i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    vc.fLRoot = std::pow(vc.fl, 0.25);

    vc.n = yFromLstar(backgroundLstar) / whitePointXyz[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;

    // White goes through the same compression as a colour, so its response serves as the reference
    // for lightness.
    Vec3 rgbA {};
    for (std::size_t i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    return vc;
}

double ViewingConditions::standardAdaptingLuminance()
{
    // L* 50 has Y of about 18.4, giving roughly 11.7.
    return 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
}

const ViewingConditions &ViewingConditions::standard()
{
    // Built on first call, so other static initialisers can use it safely in any order.
    static const ViewingConditions conditions
        = make(kWhitePointD65, standardAdaptingLuminance(), 50.0, 2.0, false);
    return conditions;
}

} // namespace hct
