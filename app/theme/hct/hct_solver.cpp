// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "hct_solver.h"

#include "cam16.h"
#include "color_utils.h"
#include "viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

// Inverts HCT in two stages. First a Newton iteration on CAM16 lightness J, which lands on the
// exact colour whenever it is inside the sRGB gamut. If it is not, the target chroma is out of
// reach, and the answer is the most chromatic in-gamut colour of that hue and luminance: a point
// on the boundary of the polygon the plane of constant luminance cuts through the linear RGB
// cube, found by bisection.

namespace hct {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kCriticalPlaneCount = 255;

struct SolverTables
{
    // Linear RGB to cone responses after adaptation, scaled so the non-linear compression
    // needs no further factor; and its inverse.
    Mat3 scaledDiscountFromLinearRgb {};
    Mat3 linearRgbFromScaledDiscount {};
    // Linear channel values at which the 8-bit sRGB code of a channel changes (code i + 0.5).
    std::array<double, kCriticalPlaneCount> criticalPlanes {};
};

const SolverTables &tables()
{
    static const SolverTables solverTables = [] {
        const ViewingConditions &vc = ViewingConditions::standard();
        Mat3 discount {};
        for (std::size_t i = 0; i < 3; ++i)
            discount[i][i] = vc.rgbD[i] * vc.fl / 100.0;
        SolverTables result;
        result.scaledDiscountFromLinearRgb = multiply(discount, multiply(kCat16, kSrgbToXyz));
        result.linearRgbFromScaledDiscount = inverse(result.scaledDiscountFromLinearRgb);
        for (int i = 0; i < kCriticalPlaneCount; ++i)
            result.criticalPlanes[std::size_t(i)] = linearized(i + 0.5);
        return result;
    }();
    return solverTables;
}

double luminance(const Vec3 &linearRgb)
{
    const Vec3 &weights = kSrgbToXyz[1];
    return weights[0] * linearRgb[0] + weights[1] * linearRgb[1] + weights[2] * linearRgb[2];
}

double sanitizeRadians(double angle)
{
    return std::fmod(angle + 4.0 * kTwoPi, kTwoPi);
}

// True when, turning anticlockwise from a, one meets b before c.
bool areInCyclicOrder(double a, double b, double c)
{
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

// CAM16 hue angle (radians) of a linear RGB colour; cheaper than a full CAM16 conversion.
double hueOfLinearRgb(const Vec3 &linearRgb)
{
    const Vec3 scaled = multiply(tables().scaledDiscountFromLinearRgb, linearRgb);
    const double rA = compressResponse(scaled[0]);
    const double gA = compressResponse(scaled[1]);
    const double bA = compressResponse(scaled[2]);
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

std::optional<std::uint32_t> solveExactly(double hueRadians, double chroma, double y)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const double tInnerCoefficient = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eccentricity = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eccentricity * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hueSin = std::sin(hueRadians);
    const double hueCos = std::cos(hueRadians);

    constexpr int kRounds = 5;
    double j = std::sqrt(y) * 11.0;
    for (int round = 0; round < kRounds; ++round) {
        // Inverse CAM16 from (J, C, h) to linear RGB.
        const double jNormalized = j / 100.0;
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoefficient, 1.0 / 0.9);
        const double achromatic = vc.aw * std::pow(jNormalized, 1.0 / (vc.c * vc.z));
        const double p2 = achromatic / vc.nbb;
        const double gamma
            = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hueCos + 108.0 * t * hueSin);
        const double a = gamma * hueCos;
        const double b = gamma * hueSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 linearRgb
            = multiply(tables().linearRgbFromScaledDiscount,
                       Vec3 { expandResponse(rA), expandResponse(gA), expandResponse(bA) });
        // The negated comparisons also reject NaN.
        if (!std::ranges::all_of(linearRgb, [](double c) { return c >= 0.0; }))
            return std::nullopt;
        const double achievedY = luminance(linearRgb);
        if (!(achievedY > 0.0))
            return std::nullopt;
        if (round == kRounds - 1 || std::abs(achievedY - y) < 0.002) {
            if (!std::ranges::all_of(linearRgb, [](double c) { return c <= 100.01; }))
                return std::nullopt;
            return argbFromLinearRgb(linearRgb);
        }
        // Newton step, taking 2Y/J as the slope of Y over J.
        j -= (achievedY - y) * j / (2.0 * achievedY);
    }
    return std::nullopt;
}

// Where the plane of luminance y crosses edge n (0..11) of the linear RGB cube, if it does.
// Edges 0-3 run along red, 4-7 along green, 8-11 along blue.
std::optional<Vec3> edgeCrossing(double y, int n)
{
    const Vec3 &weights = kSrgbToXyz[1];
    const std::size_t free = std::size_t(n / 4);
    const std::size_t first = (free + 1) % 3;
    const std::size_t second = (free + 2) % 3;
    Vec3 point {};
    point[first] = n % 4 <= 1 ? 0.0 : 100.0;
    point[second] = n % 2 == 0 ? 0.0 : 100.0;
    point[free]
        = (y - weights[first] * point[first] - weights[second] * point[second]) / weights[free];
    if (point[free] < 0.0 || point[free] > 100.0)
        return std::nullopt;
    return point;
}

// The edge of the constant-luminance polygon whose ends bracket the target hue: keep an arc of
// hues known to hold the target and cut it at every corner that falls inside it.
std::array<Vec3, 2> bracketingEdge(double y, double targetHue)
{
    Vec3 left {};
    Vec3 right {};
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool seeded = false;
    bool cut = false;
    for (int n = 0; n < 12; ++n) {
        const std::optional<Vec3> corner = edgeCrossing(y, n);
        if (!corner)
            continue;
        const double hue = hueOfLinearRgb(*corner);
        if (!seeded) {
            left = right = *corner;
            leftHue = rightHue = hue;
            seeded = true;
            continue;
        }
        // Until the first cut the arc is the whole circle.
        if (cut && !areInCyclicOrder(leftHue, hue, rightHue))
            continue;
        cut = true;
        if (areInCyclicOrder(leftHue, targetHue, hue)) {
            right = *corner;
            rightHue = hue;
        } else {
            left = *corner;
            leftHue = hue;
        }
    }
    return { left, right };
}

int criticalPlaneBelow(double code)
{
    return int(std::floor(code - 0.5));
}

int criticalPlaneAbove(double code)
{
    return int(std::ceil(code - 0.5));
}

// The point of segment [from, to] whose coordinate on `axis` is `value`.
Vec3 pointOnSegment(const Vec3 &from, const Vec3 &to, std::size_t axis, double value)
{
    const double t = (value - from[axis]) / (to[axis] - from[axis]);
    return { from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
             from[2] + (to[2] - from[2]) * t };
}

// Narrows the bracketing edge down to where the target hue crosses it, one channel at a time,
// bisecting over the critical planes of that channel (no finer step can change the result).
Vec3 solveOnGamutBoundary(double y, double targetHue)
{
    auto [left, right] = bracketingEdge(y, targetHue);
    double leftHue = hueOfLinearRgb(left);
    const auto &planes = tables().criticalPlanes;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int leftPlane = 0;
        int rightPlane = 0;
        if (left[axis] < right[axis]) {
            leftPlane = criticalPlaneBelow(delinearizedExact(left[axis]));
            rightPlane = criticalPlaneAbove(delinearizedExact(right[axis]));
        } else {
            leftPlane = criticalPlaneAbove(delinearizedExact(left[axis]));
            rightPlane = criticalPlaneBelow(delinearizedExact(right[axis]));
        }
        for (int step = 0; step < 8 && std::abs(rightPlane - leftPlane) > 1; ++step) {
            const int midPlane = std::clamp(int(std::floor((leftPlane + rightPlane) / 2.0)), 0,
                                            kCriticalPlaneCount - 1);
            const Vec3 mid = pointOnSegment(left, right, axis, planes[std::size_t(midPlane)]);
            const double midHue = hueOfLinearRgb(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightPlane = midPlane;
            } else {
                left = mid;
                leftHue = midHue;
                leftPlane = midPlane;
            }
        }
    }
    return { (left[0] + right[0]) / 2.0, (left[1] + right[1]) / 2.0, (left[2] + right[2]) / 2.0 };
}

} // namespace

std::uint32_t solveToArgb(double hueDegrees, double chroma, double tone)
{
    // Written so that a NaN chroma or tone also takes the grey path.
    if (!(chroma >= 0.0001) || !(tone >= 0.0001) || !(tone <= 99.9999))
        return argbFromLstar(tone);
    if (!std::isfinite(hueDegrees))
        hueDegrees = 0.0;
    const double hueRadians = sanitizeDegrees(hueDegrees) / 180.0 * std::numbers::pi;
    const double y = yFromLstar(tone);
    if (const std::optional<std::uint32_t> exact = solveExactly(hueRadians, chroma, y))
        return *exact;
    return argbFromLinearRgb(solveOnGamutBoundary(y, hueRadians));
}

} // namespace hct
