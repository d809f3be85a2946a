// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The design names three font families; this machine's stand-ins for them, set in one place.
// "PingFang SC" and "OPPOSans" → Noto Sans CJK SC (simplified Chinese glyph forms);
// "Anton-Regular" → Bebas Neue (a condensed display face). Also makes the Chinese face the
// application's default so no text falls back to Japanese forms or empty boxes.
void installFontSubstitutions();
