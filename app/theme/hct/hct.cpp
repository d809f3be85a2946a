// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "hct.h"

#include "cam16.h"
#include "color_utils.h"
#include "hct_solver.h"

namespace hct {

// Both factories end here, where hue, chroma and tone are measured from the opaque 8-bit colour;
// after from() they describe the solved colour, not the values requested.
Hct::Hct(std::uint32_t argb) : m_argb(argb | 0xFF000000u)
{
    const Cam16 cam = Cam16::fromArgb(m_argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(m_argb);
}

Hct Hct::fromArgb(std::uint32_t argb)
{
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(solveToArgb(hue, chroma, tone));
}

} // namespace hct
