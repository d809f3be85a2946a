// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

namespace {

// Converts colours to CAM16 under given viewing conditions. ARGB becomes XYZ, then cone responses
// that are scaled and compressed, then opponent dimensions, from which hue, lightness, chroma and
// the remaining values follow. expandResponse inverts compressResponse.
double signum(double value)
{
    return value < 0.0 ? -1.0 : value > 0.0 ? 1.0 : 0.0;
}

} // namespace

double compressResponse(double scaled)
{
    // The power takes the magnitude, as a negative base with a fractional exponent gives NaN; the
    // sign returns afterwards.
    const double powered = std::pow(std::abs(scaled), 0.42);
    return signum(scaled) * 400.0 * powered / (powered + 27.13);
}

double expandResponse(double compressed)
{
    const double magnitude = std::abs(compressed);
    // Solves c = 400p / (p + 27.13) for p: c = 200 gives 27.13. Magnitudes above 400 would turn
    // negative, hence the clamp.
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    return signum(compressed) * std::pow(base, 1.0 / 0.42);
}

Cam16 Cam16::fromArgb(std::uint32_t argb, const ViewingConditions &vc)
{
    return fromXyz(xyzFromArgb(argb), vc);
}

Cam16 Cam16::fromXyz(const Vec3 &xyz, const ViewingConditions &vc)
{
    const Vec3 cone = multiply(kCat16, xyz);
    Vec3 adapted {};
    for (std::size_t i = 0; i < 3; ++i)
        adapted[i] = compressResponse(vc.fl * (vc.rgbD[i] * cone[i]) / 100.0);
    const auto [rA, gA, bA] = adapted;

    // Opponent dimensions, and the terms for eccentricity and achromatic response.
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    const double degrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
    double hue = degrees < 0.0 ? degrees + 360.0 : degrees;
    // A tiny negative angle plus 360 can round to exactly 360, which must read as 0.
    if (hue >= 360.0)
        hue -= 360.0;
    const double hueRadians = hue * std::numbers::pi / 180.0;

    const double achromatic = p2 * vc.nbb;
    const double j = 100.0 * std::pow(achromatic / vc.aw, vc.c * vc.z);
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;

    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eccentricity = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eccentricity * vc.nc * vc.ncb;
    // For black, a, b and u are 0; the 0.305 then keeps this from being 0 / 0.
    const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);

    Cam16 cam;
    cam.hue = hue;
    cam.chroma = alpha * std::sqrt(j / 100.0);
    cam.j = j;
    cam.q = q;
    cam.m = cam.chroma * vc.fLRoot;
    cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    // Keeps the ends 0 and 100 fixed and lifts the middle: 50 becomes about 63.
    cam.jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = std::log1p(0.0228 * cam.m) / 0.0228;
    cam.astar = mstar * std::cos(hueRadians);
    cam.bstar = mstar * std::sin(hueRadians);
    return cam;
}

} // namespace hct
