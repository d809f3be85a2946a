// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// CAM16 colour appearance model, forward direction (colour to appearance correlates). HCT takes
// its hue and chroma from here; the inverse lives in the HCT solver.

#include "viewing_conditions.h"

#include <cstdint>

namespace hct {

struct Cam16
{
    double hue = 0.0; // hue angle in degrees, [0, 360)
    double chroma = 0.0; // C
    double j = 0.0; // lightness
    double q = 0.0; // brightness
    double m = 0.0; // colourfulness
    double s = 0.0; // saturation
    double jstar = 0.0; // CAM16-UCS J*
    double astar = 0.0; // CAM16-UCS a*
    double bstar = 0.0; // CAM16-UCS b*

    static Cam16 fromArgb(std::uint32_t argb,
                          const ViewingConditions &vc = ViewingConditions::standard());
    static Cam16 fromXyz(const Vec3 &xyz,
                         const ViewingConditions &vc = ViewingConditions::standard());
};

// The post-adaptation non-linear compression of one cone response, `scaled` being the response
// already multiplied by FL/100, and its inverse.
double compressResponse(double scaled);
double expandResponse(double compressed);

} // namespace hct
