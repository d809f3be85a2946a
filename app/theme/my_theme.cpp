// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "my_theme.h"

#include "theme/scheme_colors.h"

#include <iterator>

namespace {

// Keeps the themes as rows of a constexpr table and builds an AppTheme from a row on request. The
// lookups hand out pointers and references into that table, which has static storage, so they stay
// valid for the whole run. theme() generates a full scheme from the row's primary colour, then
// lays the row's own colours over four of its roles.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;
constexpr QRgb paleBlue = 0xFFE5E9FF;
constexpr QRgb slate = 0xFF1B262C;

// clang-format off
constexpr MyTheme table[] = {
    // name     brightness          primary     onPrimary   background  onBackground
    { u"亮色",   Brightness::Light, 0xFF516BFA, paleBlue,   white,      black },
    { u"红色",   Brightness::Light, 0xFFFD5B5F, paleBlue,   white,      black },
    { u"咖啡色", Brightness::Light, 0xFF5F3F28, white,      0xFFFEEAC7, black },
    { u"深色",   Brightness::Dark,  0xFF516BFA, paleBlue,   slate,      white },
    { u"黄色",   Brightness::Dark,  0xFFFEBC45, black,      slate,      white },
    { u"青色",   Brightness::Dark,  0xFF18ADB4, 0xFFEEEEEE, 0xFF222831, white },
};
// clang-format on
static_assert(std::size(table) == themeCount);

} // namespace

AppTheme MyTheme::theme() const
{
    AppTheme result;
    result.brightness = brightness();
    result.background = background();
    result.tabIndicator = primary();
    result.tabLabel = onBackground();
    result.scrollThumb = primary();
    // Has to come before the inserts, because this assignment replaces the whole map.
    result.scheme = schemeColors(primary(), brightness() == Brightness::Dark);
    // Inserting under an existing key overwrites it: for 亮色, primary ends up as exactly
    // 0xFF516BFA, whatever tone was generated.
    result.scheme.insert(QStringLiteral("primary"), primary());
    result.scheme.insert(QStringLiteral("onPrimary"), onPrimary());
    // The row's background pair goes in under the surface names.
    result.scheme.insert(QStringLiteral("surface"), background());
    result.scheme.insert(QStringLiteral("onSurface"), onBackground());
    return result;
}

const std::vector<const MyTheme *> &themeList()
{
    static const auto list = [] {
        std::vector<const MyTheme *> themes;
        for (const MyTheme &theme : table)
            themes.push_back(&theme);
        return themes;
    }();
    return list;
}

const MyTheme &themeNamed(const QString &name)
{
    for (const MyTheme *theme : themeList()) {
        if (theme->name() == name)
            return *theme;
    }
    return table[0];
}
