// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "launch_screen.h"

#include "ex/svg_image_provider.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>

namespace {
const QString logoId = QStringLiteral("assets/images/logo.svg");
}

QUrl LaunchScreen::logoSource()
{
    return SvgImageProvider::urlOf(logoId);
}

void LaunchScreen::prepare(QQmlEngine &engine)
{
    // Font engines are kept per thread and per size: the text's own face is loaded on this
    // thread, as the screen's Text item asks for it.
    QFont font = QGuiApplication::font();
    font.setPixelSize(textPixelSize());
    QTextLayout layout(text(), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();

    // The logo is asked for at its size in the device pixels of the screen the window opens on.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal pixelRatio = screen ? screen->devicePixelRatio() : 1.0;
    if (SvgImageProvider *svg = SvgImageProvider::on(engine))
        svg->prepare(logoId, QSize(logoSize(), logoSize()) * pixelRatio);
}
