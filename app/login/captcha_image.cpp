// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "captcha_image.h"

#include "captcha_picture.h"
#include "core/console.h"
#include "core/task.h"
#include "data/http_util.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <memory>

namespace {
// Matched in full and by case: a data URL of another image type fails this test, is no http
// address either, and ends as Error.
const QString dataUrlPrefix = QStringLiteral("data:image/png;base64,");

// A reply must not be deleted inside a handler of its own finished signal, so its deletion is left
// to the event loop.
struct LaterDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
} // namespace

CaptchaImage::CaptchaImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// Sorts the source by its form: empty, inline PNG decoded at once, web address loaded in the
// background, or an error. Setting the same source again does nothing, so it does not reload.
void CaptchaImage::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Raised for each new source, not only for addresses. If a download started as number 3 and
    // the source is then cleared, the number becomes 4 and load() drops its late result.
    ++m_generation;
    Q_EMIT sourceChanged();

    if (source.isEmpty()) {
        show(Empty);
    } else if (source.startsWith(dataUrlPrefix)) {
        const QImage image = QImage::fromData(base64ToImage(source));
        show(image.isNull() ? Error : Ready, image);
    } else {
        const QUrl url(source);
        const QString scheme = url.scheme().toLower();
        if (url.isValid()
            && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))) {
            // Passing no picture clears the previous one while the new one loads.
            show(Loading);
            detach(load(source, m_generation), QStringLiteral("Loading the captcha picture"));
        } else {
            show(Error);
        }
    }
}

// The picture and implicit size are set before statusChanged, so its handlers see the new state.
// The repaint is requested even when the status stays the same, as one Ready picture may follow
// another.
void CaptchaImage::show(Status status, const QImage &image)
{
    m_image = image;
    setImplicitSize(image.width(), image.height());
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged();
    }
    update();
}

// Both parameters are copies because the coroutine outlives the call, and the source may change
// while it waits.
QCoro::Task<> CaptchaImage::load(QString address, quint64 generation)
{
    const QPointer<CaptchaImage> self(this);
    QNetworkRequest request { QUrl(address) };
    request.setTransferTimeout(loadTimeoutMs);
    HttpUtil::applyTrust(request);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(HttpUtil::client().get(request));
    co_await ReplyFinished(reply.get());
    // The object is tested first, since m_generation can be read only while it exists.
    if (!self || generation != m_generation)
        co_return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP status the attribute converts to 0, which also counts as a failure.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        Console::print(QStringLiteral("Captcha picture not loaded from ") + address
                       + QStringLiteral(": ") + reply->errorString());
        show(Error);
        co_return;
    }
    const QImage image = QImage::fromData(reply->readAll());
    show(image.isNull() ? Error : Ready, image);
}

void CaptchaImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the item's size, without keeping the picture's proportions.
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}
