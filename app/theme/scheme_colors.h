// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QVariantMap>

// Every colour role of the Material 3 tonal-spot scheme (standard contrast) generated from
// `seed`, by role name, as QColor values.
QVariantMap schemeColors(const QColor &seed, bool dark);
