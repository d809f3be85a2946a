// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Colour-space helpers shared by the HCT code: 8-bit sRGB, linear RGB (0..100), CIE XYZ
// (0..100, D65) and L*a*b*. Tone in HCT is the L* of a colour's luminance Y.

#include <array>
#include <cstdint>

namespace hct {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Linear sRGB (0..100) to CIE XYZ (0..100).
inline constexpr Mat3 kSrgbToXyz { {
    { 0.41233895, 0.35762064, 0.18051042 },
    { 0.2126, 0.7152, 0.0722 },
    { 0.01932141, 0.11916382, 0.95034478 },
} };

// D65 reference white in XYZ, Y normalised to 100.
inline constexpr Vec3 kWhitePointD65 { 95.047, 100.0, 108.883 };

constexpr std::uint32_t argbFromRgb(int red, int green, int blue)
{
    return 0xFF000000u | (std::uint32_t(red & 0xFF) << 16) | (std::uint32_t(green & 0xFF) << 8)
        | std::uint32_t(blue & 0xFF);
}
constexpr int redFromArgb(std::uint32_t argb)
{
    return int((argb >> 16) & 0xFFu);
}
constexpr int greenFromArgb(std::uint32_t argb)
{
    return int((argb >> 8) & 0xFFu);
}
constexpr int blueFromArgb(std::uint32_t argb)
{
    return int(argb & 0xFFu);
}

Vec3 multiply(const Mat3 &matrix, const Vec3 &vector);
Mat3 multiply(const Mat3 &left, const Mat3 &right);
Mat3 inverse(const Mat3 &matrix);

// sRGB transfer function. `linearized` takes a channel on the 0..255 scale (fractions allowed)
// and returns 0..100; `delinearizedExact` is its inverse without rounding or clamping;
// `delinearized` rounds to the nearest 8-bit code and clamps to 0..255.
double linearized(double channel);
double delinearizedExact(double linear);
int delinearized(double linear);

Vec3 linearRgbFromArgb(std::uint32_t argb);
std::uint32_t argbFromLinearRgb(const Vec3 &linearRgb);
Vec3 xyzFromArgb(std::uint32_t argb);
Vec3 labFromArgb(std::uint32_t argb);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(std::uint32_t argb);
// The neutral grey whose L* is `lstar`.
std::uint32_t argbFromLstar(double lstar);

// Brings an angle in degrees into [0, 360).
double sanitizeDegrees(double degrees);

} // namespace hct
