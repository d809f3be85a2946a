// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Contrast ratios between tones (L*), as WCAG defines them on relative luminance.

namespace hct::contrast {

// (Y_lighter + 5) / (Y_darker + 5), Y on the 0..100 scale; tones are clamped to 0..100.
double ratioOfTones(double toneA, double toneB);

// The tone lighter (darker) than `tone` that reaches `ratio` against it, with a 0.4 margin for
// gamut mapping and rounding, or -1 when no tone in 0..100 can.
double lighter(double tone, double ratio);
double darker(double tone, double ratio);

// As above, but 100 (0) instead of -1: the best effort when the ratio is out of reach.
double lighterUnsafe(double tone, double ratio);
double darkerUnsafe(double tone, double ratio);

} // namespace hct::contrast
