// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// Paints a line chart of times against a limit, in an item that QML feeds through two properties.
// The setters store a changed value, announce it and schedule a repaint; paint() then works out
// the whole layout afresh from the stored points, the limit and the item's size. Heights come from
// each point's y on a scale of whole 5-minute steps, while the horizontal place comes from the
// point's index, its x serving only for the date label. Later layers cover earlier ones: grid,
// limit, line, then dots.
const QColor ink(0, 0, 0, 170);
const QColor gridInk(0, 0, 0, 28);
const QColor lineInk(0x1E, 0x88, 0xE5);
const QColor limitInk(0xE2, 0x3D, 0x2E);
constexpr qint64 minuteMs = 60 * 1000;
} // namespace

PracticeChart::PracticeChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PracticeChart::setPoints(const QList<QPointF> &points)
{
    // An equal list causes neither a signal nor a repaint.
    if (points == m_points)
        return;
    m_points = points;
    Q_EMIT pointsChanged();
    update();
}

void PracticeChart::setLimitMs(qint64 limitMs)
{
    // The limit stays above zero, which keeps the top of the scale above zero too, so yOf() in
    // paint() never divides by zero.
    if (limitMs == m_limitMs || limitMs <= 0)
        return;
    m_limitMs = limitMs;
    Q_EMIT limitMsChanged();
    update();
}

void PracticeChart::paint(QPainter *painter)
{
    QFont font = painter->font();
    font.setPixelSize(14);
    painter->setFont(font);
    const QFontMetricsF metrics(font);

    // The plot leaves room for the minute labels at the left and the dates beneath.
    const QRectF plot(metrics.horizontalAdvance(QStringLiteral("20 分")) + 12, 12,
                      width() - metrics.horizontalAdvance(QStringLiteral("20 分")) - 36,
                      height() - 12 - metrics.height() - 14);
    // An item still without a size, or too small for its labels, has no room for a plot.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;

    // The scale reaches past the limit and the longest practice, in whole steps of 5 minutes.
    qreal highest = qreal(m_limitMs);
    for (const QPointF &point : m_points)
        highest = qMax(highest, point.y());
    const qint64 stepMs = 5 * minuteMs;
    // The extra tenth keeps the highest value below the top edge. With a limit of 15 minutes and
    // nothing longer, 16.5 minutes rounds up to 20; a longest practice of 20 minutes gives 22,
    // hence 25.
    const qint64 topMs = (qint64(std::ceil(highest * 1.1 / qreal(stepMs)))) * stepMs;
    // Item coordinates grow downwards, so 0 ms lies on the plot's bottom edge and topMs on its top
    // edge.
    const auto yOf = [&](qreal ms) { return plot.bottom() - plot.height() * ms / qreal(topMs); };

    painter->setPen(QPen(gridInk, 1));
    for (qint64 ms = 0; ms <= topMs; ms += stepMs) {
        const qreal y = yOf(qreal(ms));
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter->setPen(ink);
    for (qint64 ms = 0; ms <= topMs; ms += stepMs) {
        // Centred on its grid line and ending 8 pixels left of the plot.
        const QRectF label(0, yOf(qreal(ms)) - metrics.height() / 2, plot.left() - 8,
                           metrics.height());
        painter->drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("%1 分").arg(ms / minuteMs));
    }

    // The limit, with its name at the right end.
    const qreal limitY = yOf(qreal(m_limitMs));
    painter->setPen(QPen(limitInk, 2, Qt::DashLine));
    painter->drawLine(QPointF(plot.left(), limitY), QPointF(plot.right(), limitY));
    painter->setPen(limitInk);
    painter->drawText(
        QRectF(plot.left(), limitY - metrics.height() - 2, plot.width(), metrics.height()),
        Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1 分钟").arg(m_limitMs / minuteMs));

    // The grid and the limit are drawn even without practices; the steps below need at least one
    // point.
    if (m_points.isEmpty())
        return;
    const qsizetype count = m_points.size();
    const auto xOf = [&](qsizetype i) {
        // A single point stands in the middle, as count - 1 would be a division by zero. Several
        // are spread between insets of 12 pixels: in a plot 324 wide, four points lie at 12, 112,
        // 212 and 312 from its left edge.
        return count == 1 ? plot.center().x()
                          : plot.left() + 12 + (plot.width() - 24) * qreal(i) / qreal(count - 1);
    };

    QPainterPath line;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF at(xOf(i), yOf(m_points.at(i).y()));
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    painter->setPen(QPen(lineInk, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With a brush set, drawPath() would also fill the area the line encloses.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(line);

    // Dots, and the dates beneath: as many as fit side by side, the last one always.
    const qreal dateWidth = metrics.horizontalAdvance(QStringLiteral("12-31")) + 10;
    // With dates 50 pixels wide, 20 points and a plot of 400, 50 * 20 / 400 = 2.5 rounds up to 3,
    // so every third point gets a date.
    const qsizetype every
        = qMax<qsizetype>(1, qsizetype(std::ceil(dateWidth * qreal(count) / plot.width())));
    painter->setPen(Qt::NoPen);
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF &point = m_points.at(i);
        // A time equal to the limit still counts as within it.
        painter->setBrush(point.y() > qreal(m_limitMs) ? limitInk : lineInk);
        painter->drawEllipse(QPointF(xOf(i), yOf(point.y())), 4.5, 4.5);
    }
    painter->setPen(ink);
    for (qsizetype i = 0; i < count; ++i) {
        if (i % every != 0 && i != count - 1)
            continue;
        // With 20 points and a step of 3, point 18 would get a date but lies only one place before
        // point 19, so its date is left out.
        if (i != count - 1 && count - 1 - i < every)
            continue; // too close to the last date, which is always shown
        const QString date = QDateTime::fromMSecsSinceEpoch(qint64(m_points.at(i).x()))
                                 .toLocalTime()
                                 .toString(QStringLiteral("MM-dd"));
        painter->drawText(
            QRectF(xOf(i) - dateWidth / 2, plot.bottom() + 6, dateWidth, metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, date);
    }
}
