// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "arc_item.h"

#include <QPainter>

// Draws a round-capped arc that starts at three o'clock and runs clockwise through the sweep
// angle. Each setter ignores an unchanged value; otherwise it stores the new one, signals it and
// calls update(), so that a later paint() picks it up.
ArcItem::ArcItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArcItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void ArcItem::setLineWidth(qreal width)
{
    if (qFuzzyCompare(width, m_lineWidth))
        return;
    m_lineWidth = width;
    Q_EMIT lineWidthChanged();
    update();
}

void ArcItem::setSweepAngle(qreal angle)
{
    if (qFuzzyCompare(angle, m_sweepAngle))
        return;
    m_sweepAngle = angle;
    Q_EMIT sweepAngleChanged();
    update();
}

void ArcItem::paint(QPainter *painter)
{
    // Half the stroke falls outside the path, so the path is moved in by that half plus one pixel:
    // 3 for a width of 4.
    const qreal inset = m_lineWidth / 2 + 1;
    const QRectF ring = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // QPainter counts sixteenths of a degree, anticlockwise.
    painter->drawArc(ring, 0, int(-m_sweepAngle * 16));
}
