#include "fonts.h"

#include <QFont>
#include <QGuiApplication>

void installFontSubstitutions()
{
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    QFont::insertSubstitutions(QStringLiteral("PingFang SC"),
                               { cjk, QStringLiteral("Noto Sans CJK JP") });
    QFont::insertSubstitutions(QStringLiteral("OPPOSans"),
                               { cjk, QStringLiteral("Noto Sans CJK JP") });
    QFont::insertSubstitutions(
        QStringLiteral("Anton-Regular"),
        { QStringLiteral("Bebas Neue"), QStringLiteral("DejaVu Sans Condensed") });

    QFont font(QStringLiteral("PingFang SC"));
    font.setFamilies({ QStringLiteral("PingFang SC"), cjk });
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
