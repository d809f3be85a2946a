// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// The captcha picture, drawn from the captcha text: a "data:image/png;base64," text is decoded
// locally; an http or https address is loaded over the network with the same TLS trust as the
// server requests (the settings' extra CA). Its implicit size is the picture's own size. `status`
// tells the screen when to show the error icon instead (no text, a broken picture, a failed load,
// or an address of any other kind).
class CaptchaImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Empty, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CaptchaImage(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    Status status() const { return m_status; }
    QImage image() const { return m_image; }

    void paint(QPainter *painter) override;

    // Network loads give up after this long without an answer.
    static constexpr int loadTimeoutMs = 40000;

Q_SIGNALS:
    void sourceChanged();
    void statusChanged();

private:
    void show(Status status, const QImage &image = {});
    QCoro::Task<> load(QString address, quint64 generation);

    QString m_source;
    Status m_status = Empty;
    QImage m_image;
    quint64 m_generation = 0; // a load answers only for the source it was started for
};
