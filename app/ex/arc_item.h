// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// An open circular arc with round caps, drawn with QPainter: the spinner's ring. Plain Qt Quick,
// so the first screen needs neither the controls nor the shapes module to draw one.
class ArcItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(qreal sweepAngle READ sweepAngle WRITE setSweepAngle NOTIFY sweepAngleChanged)

public:
    explicit ArcItem(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    // Degrees, clockwise from three o'clock.
    qreal sweepAngle() const { return m_sweepAngle; }
    void setSweepAngle(qreal angle);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();
    void lineWidthChanged();
    void sweepAngleChanged();

private:
    QColor m_color = Qt::black;
    qreal m_lineWidth = 4;
    qreal m_sweepAngle = 270;
};
