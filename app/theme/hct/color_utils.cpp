// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "color_utils.h"

#include <cmath>

namespace hct {

namespace {

// Converts between 8-bit sRGB, linear RGB, XYZ and L*a*b* with pure functions that share no state.
// A packed colour is linearised channel by channel, multiplied by kSrgbToXyz, then passed through
// labF; the way back goes from L* to Y and through the transfer function to 8-bit codes. Rounding
// and clamping happen in `delinearized`, so values stay fractional up to that point.
constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16.0) / 116.0;
}

double labInverseF(double ft)
{
    // Cubing first lets both directions share one threshold: at ft = 6/29 the cube is exactly
    // 216/24389, where the two branches meet.
    const double cubed = ft * ft * ft;
    return cubed > kLabEpsilon ? cubed : (116.0 * ft - 16.0) / kLabKappa;
}

} // namespace

Vec3 multiply(const Mat3 &matrix, const Vec3 &vector)
{
    Vec3 result {};
    for (std::size_t row = 0; row < 3; ++row) {
        result[row]
            = matrix[row][0] * vector[0] + matrix[row][1] * vector[1] + matrix[row][2] * vector[2];
    }
    return result;
}

// In the product, `right` acts on a vector first and `left` second.
Mat3 multiply(const Mat3 &left, const Mat3 &right)
{
    Mat3 result {};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            result[row][column] = left[row][0] * right[0][column] + left[row][1] * right[1][column]
                + left[row][2] * right[2][column];
        }
    }
    return result;
}

Mat3 inverse(const Mat3 &m)
{
    // Adjugate divided by the determinant; the matrices inverted here are well conditioned.
    const Mat3 cofactors { {
        { m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
          m[1][0] * m[2][1] - m[1][1] * m[2][0] },
        { m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
          m[0][1] * m[2][0] - m[0][0] * m[2][1] },
        { m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
          m[0][0] * m[1][1] - m[0][1] * m[1][0] },
    } };
    // Expansion along the first row, reusing the cofactors above. Nothing tests for zero, so the
    // matrix must be invertible.
    const double determinant
        = m[0][0] * cofactors[0][0] + m[0][1] * cofactors[0][1] + m[0][2] * cofactors[0][2];
    Mat3 result {};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column)
            result[row][column] = cofactors[column][row] / determinant;
    }
    return result;
}

double linearized(double channel)
{
    const double normalized = channel / 255.0;
    // The straight segment near black covers codes 0 to 10 (10 / 255 = 0.0392); code 11 already
    // takes the power curve.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double delinearizedExact(double linear)
{
    // Negative input stays on the straight segment, so std::pow is not given a negative base.
    const double normalized = linear / 100.0;
    const double encoded = normalized <= 0.0031308
        ? normalized * 12.92
        : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
}

int delinearized(double linear)
{
    const double rounded = std::round(delinearizedExact(linear));
    if (!(rounded > 0.0)) // also catches NaN
        return 0;
    // Clamp while still a double: converting a value that int cannot hold is undefined behaviour.
    if (rounded > 255.0)
        return 255;
    return int(rounded);
}

Vec3 linearRgbFromArgb(std::uint32_t argb)
{
    return { linearized(redFromArgb(argb)), linearized(greenFromArgb(argb)),
             linearized(blueFromArgb(argb)) };
}

std::uint32_t argbFromLinearRgb(const Vec3 &linearRgb)
{
    return argbFromRgb(delinearized(linearRgb[0]), delinearized(linearRgb[1]),
                       delinearized(linearRgb[2]));
}

Vec3 xyzFromArgb(std::uint32_t argb)
{
    return multiply(kSrgbToXyz, linearRgbFromArgb(argb));
}

Vec3 labFromArgb(std::uint32_t argb)
{
    const Vec3 xyz = xyzFromArgb(argb);
    const double fx = labF(xyz[0] / kWhitePointD65[0]);
    const double fy = labF(xyz[1] / kWhitePointD65[1]);
    const double fz = labF(xyz[2] / kWhitePointD65[2]);
    // For a grey the three ratios to the white point agree, so a* and b* come out at about 0.
    return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
}

double yFromLstar(double lstar)
{
    return 100.0 * labInverseF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(std::uint32_t argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

std::uint32_t argbFromLstar(double lstar)
{
    // One code serves all three channels because the Y row of kSrgbToXyz sums to 1: a grey's
    // luminance equals its linear channel value.
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

double sanitizeDegrees(double degrees)
{
    // std::fmod keeps the sign of its dividend, so -30 stays -30 here and becomes 330 below.
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

} // namespace hct
