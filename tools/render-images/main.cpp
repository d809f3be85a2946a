// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// render-images: draws one SVG file at a whole multiple of its own size, or at a given pixel size,
// into a PNG or JPEG file.
//
//   render-images [--scale N | --size WxH] [--quality Q] SOURCE.svg OUTPUT.png|OUTPUT.jpeg|OUTPUT.jpg
//
// The SVG's width and height are its logical size; the output is N times that (default 2), or
// exactly W by H pixels with --size (icons of a theme's fixed sizes). A PNG keeps the
// transparency of the drawing; a JPEG (quality Q, default 90) is drawn on white.
// The same source always gives the same bytes, so rendering again changes nothing.

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "render-images: " << message << '\n';
    return 1;
}

bool isJpeg(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "jpeg"_L1 || suffix == "jpg"_L1;
}

bool isOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// The font families the drawing names that this machine lacks: a missing face would be replaced
// silently by another and the text would come out in the wrong shape.
QStringList missingFonts(const QString &svgPath)
{
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList installed = QFontDatabase::families();
    QStringList missing;
    static const QRegularExpression family(u"font-family=\"([^\"]+)\""_s);
    for (auto it = family.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).trimmed();
        if (!installed.contains(name, Qt::CaseInsensitive) && !missing.contains(name))
            missing.append(name);
    }
    return missing;
}

} // namespace

int main(int argc, char *argv[])
{
    // Text in the drawings needs the font database, which needs a GUI application; no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Draws an SVG file at a multiple of its size into a PNG or JPEG file."_s);
    parser.addHelpOption();
    const QCommandLineOption scaleOption(u"scale"_s, u"Output pixels per SVG unit (1-8)."_s, u"N"_s,
                                         u"2"_s);
    const QCommandLineOption qualityOption(u"quality"_s, u"JPEG quality (1-100)."_s, u"Q"_s,
                                           u"90"_s);
    const QCommandLineOption sizeOption(u"size"_s, u"Output size in pixels, instead of --scale."_s,
                                        u"WxH"_s);
    parser.addOption(scaleOption);
    parser.addOption(sizeOption);
    parser.addOption(qualityOption);
    parser.addPositionalArgument(u"source"_s, u"The SVG file."_s);
    parser.addPositionalArgument(u"output"_s, u"The .png, .jpeg or .jpg file to write."_s);
    parser.process(app);

    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 2)
        return fail(u"expected SOURCE.svg and OUTPUT (see --help)"_s);
    const QString &source = paths[0];
    const QString &output = paths[1];

    bool scaleOk = false;
    const int scale = parser.value(scaleOption).toInt(&scaleOk);
    if (!scaleOk || scale < 1 || scale > 8)
        return fail(u"--scale takes a whole number from 1 to 8"_s);
    bool qualityOk = false;
    const int quality = parser.value(qualityOption).toInt(&qualityOk);
    if (!qualityOk || quality < 1 || quality > 100)
        return fail(u"--quality takes a whole number from 1 to 100"_s);

    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return fail(source + u": not a readable SVG file"_s);
    if (const QStringList missing = missingFonts(source); !missing.isEmpty())
        return fail(source + u": font not installed: "_s + missing.join(u", "_s)
                    + u" (scripts/setup installs the project's fonts)"_s);
    const QSize logical = renderer.defaultSize();
    if (logical.isEmpty())
        return fail(source + u": the SVG has no width and height"_s);
    QSize size = logical * scale;
    if (parser.isSet(sizeOption)) {
        static const QRegularExpression form(u"^([1-9][0-9]{0,3})x([1-9][0-9]{0,3})$"_s);
        const QRegularExpressionMatch match = form.match(parser.value(sizeOption));
        if (!match.hasMatch())
            return fail(u"--size takes WIDTHxHEIGHT in pixels, for example 48x48"_s);
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }

    const bool jpeg = isJpeg(output);
    QImage image(size,
                 jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(jpeg ? Qt::white : Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
    }
    // A drawing that covers every pixel is stored without an alpha channel: a smaller file.
    if (!jpeg && isOpaque(image))
        image = image.convertToFormat(QImage::Format_RGB32);

    QImageWriter writer(output, jpeg ? "jpeg" : "png");
    writer.setQuality(jpeg ? quality : 0); // PNG: 0 is the strongest compression
    if (!writer.write(image))
        return fail(output + u": "_s + writer.errorString());
    QTextStream(stdout) << output << ' ' << image.width() << 'x' << image.height() << '\n';
    return 0;
}
