// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "captcha.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace captcha {

namespace {

// 31 characters, so valid indices run from 0 to 30.
const QString alphabet = u"ABCDEFGHJKMNPQRSTUVWXYZ23456789"_s;

int randomIn(int low, int high)
{
    // The upper bound of bounded() is exclusive; adding 1 makes both ends possible, so randomIn(4,
    // 5) gives 4 or 5.
    return QRandomGenerator::global()->bounded(low, high + 1);
}

QColor randomColor(int low, int high)
{
    return QColor(randomIn(low, high), randomIn(low, high), randomIn(low, high));
}

} // namespace

QString randomText()
{
    const int length = randomIn(4, 5);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(randomIn(0, int(alphabet.size()) - 1)));
    return text;
}

QByteArray drawPng(const QString &text)
{
    // Empty text is refused as well, since the letter spacing below divides by its length.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || text.isEmpty())
        return {};

    QImage image(width, height, QImage::Format_RGB32);
    // A pale background (225 to 250 per channel) keeps the letters, drawn at 20 to 110, readable.
    image.fill(randomColor(225, 250));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);

        for (int i = 0; i < 5; ++i) {
            painter.setPen(QPen(randomColor(120, 200), 1));
            painter.drawLine(randomIn(0, width), randomIn(0, height), randomIn(0, width),
                             randomIn(0, height));
        }

        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(24);
        font.setBold(true);
        painter.setFont(font);
        // Leaves 8 pixels free at each side. Four letters get 104 / 4 = 26 pixels each, with
        // centres at x = 21, 47, 73 and 99.
        const qreal step = qreal(width - 16) / qreal(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            painter.save();
            // Moves the origin to the middle of the letter's cell, so the rotation tilts the
            // letter in place. The save and restore around it keep one letter's shift and tilt
            // from adding to the next.
            painter.translate(8 + step * qreal(i) + step / 2, height / 2.0 + randomIn(-3, 3));
            painter.rotate(randomIn(-25, 25));
            painter.setPen(randomColor(20, 110));
            painter.drawText(QRectF(-step / 2, -height / 2.0, step, height), Qt::AlignCenter,
                             QString(text.at(i)));
            painter.restore();
        }

        // Dots and waves come after the text and so cross the letters, while the straight lines
        // above lie beneath them.
        for (int i = 0; i < 90; ++i) {
            painter.setPen(randomColor(60, 200));
            painter.drawPoint(randomIn(0, width - 1), randomIn(0, height - 1));
        }
        for (int i = 0; i < 2; ++i) {
            painter.setPen(QPen(randomColor(60, 140), 1.5));
            const int y = randomIn(8, height - 8);
            QPainterPath wave(QPointF(0, y));
            wave.cubicTo(width / 3.0, y + randomIn(-12, 12), 2 * width / 3.0, y + randomIn(-12, 12),
                         width, randomIn(8, height - 8));
            painter.drawPath(wave);
        }
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace captcha
