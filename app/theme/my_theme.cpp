#include "my_theme.h"

#include "ex/ex_string.h"
#include "theme/scheme_colors.h"

AppTheme MyTheme::theme() const
{
    AppTheme result;
    result.brightness = brightness();
    result.background = background();
    result.tabIndicator = primary();
    result.tabLabel = onBackground();
    result.scrollThumb = primary();
    result.scheme = schemeColors(primary(), brightness() == Brightness::Dark);
    result.scheme.insert(QStringLiteral("primary"), primary());
    result.scheme.insert(QStringLiteral("onPrimary"), onPrimary());
    result.scheme.insert(QStringLiteral("surface"), background());
    result.scheme.insert(QStringLiteral("onSurface"), onBackground());
    return result;
}

namespace {
const QColor white = QColor::fromRgba(0xFFFFFFFF);
const QColor black = QColor::fromRgba(0xFF000000);
const QColor paleBlue = QColor::fromRgba(0xFFE5E9FF);
const QColor slate = QColor::fromRgba(0xFF1B262C);
} // namespace

QString Light::name() const
{
    return QStringLiteral("亮色");
}
QColor Light::primary() const
{
    return ExString::toColor(u"#516bfa");
}
QColor Light::onPrimary() const
{
    return paleBlue;
}
QColor Light::background() const
{
    return white;
}
QColor Light::onBackground() const
{
    return black;
}

QString Light1::name() const
{
    return QStringLiteral("红色");
}
QColor Light1::primary() const
{
    return ExString::toColor(u"#fd5b5f");
}
QColor Light1::onPrimary() const
{
    return paleBlue;
}
QColor Light1::background() const
{
    return white;
}
QColor Light1::onBackground() const
{
    return black;
}

QString Light2::name() const
{
    return QStringLiteral("咖啡色");
}
QColor Light2::primary() const
{
    return ExString::toColor(u"#5f3f28");
}
QColor Light2::onPrimary() const
{
    return white;
}
QColor Light2::background() const
{
    return ExString::toColor(u"#feeac7");
}
QColor Light2::onBackground() const
{
    return black;
}

QString Dark::name() const
{
    return QStringLiteral("深色");
}
QColor Dark::primary() const
{
    return ExString::toColor(u"#516bfa");
}
QColor Dark::onPrimary() const
{
    return paleBlue;
}
QColor Dark::background() const
{
    return slate;
}
QColor Dark::onBackground() const
{
    return white;
}

QString Dark1::name() const
{
    return QStringLiteral("黄色");
}
QColor Dark1::primary() const
{
    return ExString::toColor(u"#febc45");
}
QColor Dark1::onPrimary() const
{
    return black;
}
QColor Dark1::background() const
{
    return slate;
}
QColor Dark1::onBackground() const
{
    return white;
}

QString Dark2::name() const
{
    return QStringLiteral("青色");
}
QColor Dark2::primary() const
{
    return ExString::toColor(u"#18adb4");
}
QColor Dark2::onPrimary() const
{
    return ExString::toColor(u"#eeeeee");
}
QColor Dark2::background() const
{
    return ExString::toColor(u"#222831");
}
QColor Dark2::onBackground() const
{
    return white;
}

const std::vector<std::unique_ptr<MyTheme>> &themeList()
{
    static const auto list = [] {
        std::vector<std::unique_ptr<MyTheme>> themes;
        themes.push_back(std::make_unique<Light>());
        themes.push_back(std::make_unique<Light1>());
        themes.push_back(std::make_unique<Light2>());
        themes.push_back(std::make_unique<Dark>());
        themes.push_back(std::make_unique<Dark1>());
        themes.push_back(std::make_unique<Dark2>());
        return themes;
    }();
    return list;
}

const MyTheme &themeNamed(const QString &name)
{
    for (const auto &theme : themeList()) {
        if (theme->name() == name)
            return *theme;
    }
    static const Light fallback;
    return fallback;
}
