// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "contrast.h"

#include "color_utils.h"

#include <algorithm>
#include <cmath>

namespace hct::contrast {

namespace {

// Rounding slack allowed when checking a computed luminance still gives the wanted ratio.
constexpr double kRatioSlack = 0.04;
// Keeps the ratio after the tone is turned into an 8-bit colour.
constexpr double kToneMargin = 0.4;

// The order of the arguments does not matter. The result runs from 1 for equal luminances to 105 /
// 5 = 21 for white against black.
double ratioOfYs(double y1, double y2)
{
    const double light = std::max(y1, y2);
    const double dark = std::min(y1, y2);
    return (light + 5.0) / (dark + 5.0);
}

bool outOfRange(double tone)
{
    // Written as a negated range test so that NaN also counts as out of range.
    return !(tone >= 0.0 && tone <= 100.0);
}

} // namespace

double ratioOfTones(double toneA, double toneB)
{
    return ratioOfYs(yFromLstar(std::clamp(toneA, 0.0, 100.0)),
                     yFromLstar(std::clamp(toneB, 0.0, 100.0)));
}

double lighter(double tone, double ratio)
{
    if (outOfRange(tone))
        return -1.0;
    const double darkY = yFromLstar(tone);
    // The ratio formula solved for the lighter Y. For tone 0 and ratio 4.5 this gives 4.5 * 5 - 5
    // = 17.5, about L* 48.9, or 49.3 with the margin.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double achieved = ratioOfYs(lightY, darkY);
    if (achieved < ratio && std::abs(achieved - ratio) > kRatioSlack)
        return -1.0;
    const double result = lstarFromY(lightY) + kToneMargin;
    return outOfRange(result) ? -1.0 : result;
}

double darker(double tone, double ratio)
{
    if (outOfRange(tone))
        return -1.0;
    const double lightY = yFromLstar(tone);
    // An unreachable ratio makes this negative: tone 50 has Y 18.4, and 23.4 / 7 - 5 = -1.7.
    // lstarFromY turns that into a negative tone, which the final range check rejects.
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double achieved = ratioOfYs(lightY, darkY);
    if (achieved < ratio && std::abs(achieved - ratio) > kRatioSlack)
        return -1.0;
    const double result = lstarFromY(darkY) - kToneMargin;
    return outOfRange(result) ? -1.0 : result;
}

double lighterUnsafe(double tone, double ratio)
{
    const double result = lighter(tone, ratio);
    // Valid tones are at least 0, so a negative result can only be the -1 marker.
    return result < 0.0 ? 100.0 : result;
}

double darkerUnsafe(double tone, double ratio)
{
    const double result = darker(tone, ratio);
    return result < 0.0 ? 0.0 : result;
}

} // namespace hct::contrast
