// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDateTime>
#include <QList>
#include <QQuickPaintedItem>

// A student's time used per practice, oldest at the left, as a line with a dot for each practice
// and the limit drawn across as a dashed red line; a practice over the limit has a red dot. The
// practices stand evenly apart (the dates beneath say when), so a week of daily practices and two
// on one afternoon read alike. Drawn with QPainter into the item's texture; only the records
// screen makes one.
class PracticeChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // Each point: x the practice's start in ms since the epoch, y its time used in ms.
    Q_PROPERTY(QList<QPointF> points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(qint64 limitMs READ limitMs WRITE setLimitMs NOTIFY limitMsChanged)

public:
    explicit PracticeChart(QQuickItem *parent = nullptr);

    const QList<QPointF> &points() const { return m_points; }
    void setPoints(const QList<QPointF> &points);
    qint64 limitMs() const { return m_limitMs; }
    void setLimitMs(qint64 limitMs);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void pointsChanged();
    void limitMsChanged();

private:
    QList<QPointF> m_points;
    qint64 m_limitMs = 15 * 60 * 1000;
};
