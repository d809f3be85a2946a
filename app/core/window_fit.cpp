// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "window_fit.h"

#include <algorithm>
#include <numeric>

namespace {
// The start that centres `length` within `areaLength` from `areaStart`, moved in as far as it
// can be so that `before` and `after` of frame also lie within the area.
int centred(int areaStart, int areaLength, int length, int before, int after)
{
    int start = areaStart + (areaLength - length) / 2;
    start = std::min(start, areaStart + areaLength - after - length);
    return std::max(start, areaStart + before);
}
} // namespace

WindowFit::Placement WindowFit::place(QRect available, QMargins frame)
{
    if (frame.isNull())
        frame = typicalFrame;
    const QSize room = available.size().shrunkBy(frame);
    // The size in steps of the design's proportions: 1728 by 972 is 108 steps of 16 by 9.
    const int steps = std::gcd(designSize.width(), designSize.height());
    const int stepWidth = designSize.width() / steps;
    const int stepHeight = designSize.height() / steps;
    const int fitting
        = std::clamp(std::min(room.width() / stepWidth, room.height() / stepHeight), 1, steps);

    Placement placement;
    placement.size = QSize(fitting * stepWidth, fitting * stepHeight);
    placement.scale = qreal(fitting) / steps;
    placement.position = QPoint(centred(available.x(), available.width(), placement.size.width(),
                                        frame.left(), frame.right()),
                                centred(available.y(), available.height(), placement.size.height(),
                                        frame.top(), frame.bottom()));
    return placement;
}

WindowFit &WindowFit::instance()
{
    static WindowFit *fit = new WindowFit; // lives as long as the process, like the engine
    return *fit;
}

WindowFit *WindowFit::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void WindowFit::setContentScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_contentScale))
        return;
    m_contentScale = scale;
    Q_EMIT contentScaleChanged();
}
