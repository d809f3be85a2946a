#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

// A picture clipped to the circle that fits the item, scaled to cover it. Drawn with QPainter so
// the clipping also works with the software renderer.
class CircleImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit CircleImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();

private:
    QUrl m_source;
    QImage m_image;
    QImage m_scaled; // m_image at the size last drawn
};
