// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <cstddef>
#include <vector>

enum class Brightness { Light, Dark };

// The application theme a MyTheme builds: what every view and control takes its colours from.
struct AppTheme
{
    Brightness brightness = Brightness::Light;
    QColor background; // screen background
    QColor tabIndicator;
    QColor tabLabel;
    QColor scrollThumb; // in every interaction state
    QVariantMap scheme; // every Material colour role by name ("primary", "surfaceContainer", …)

    QColor role(const QString &name) const { return scheme.value(name).value<QColor>(); }
};

// A colour theme: one row of the theme table (its name, brightness and four colours). Themes
// have no state beyond their row.
class MyTheme
{
public:
    // `name` is viewed, not copied: the table's rows name themselves with string literals.
    constexpr MyTheme(QStringView name, Brightness brightness, QRgb primary, QRgb onPrimary,
                      QRgb background, QRgb onBackground)
        : m_name(name),
          m_brightness(brightness),
          m_primary(primary),
          m_onPrimary(onPrimary),
          m_background(background),
          m_onBackground(onBackground)
    { }

    QString name() const { return m_name.toString(); }
    QColor primary() const { return QColor::fromRgba(m_primary); }
    QColor onPrimary() const { return QColor::fromRgba(m_onPrimary); }
    QColor background() const { return QColor::fromRgba(m_background); }
    QColor onBackground() const { return QColor::fromRgba(m_onBackground); }
    Brightness brightness() const { return m_brightness; }

    // The scheme generated from `primary` by the tonal-spot rules, then overridden in four roles.
    AppTheme theme() const;

private:
    QStringView m_name;
    Brightness m_brightness;
    QRgb m_primary;
    QRgb m_onPrimary;
    QRgb m_background;
    QRgb m_onBackground;
};

inline constexpr std::size_t themeCount = 6;

// The rows of the theme table in order: 亮色, 红色, 咖啡色 (light), 深色, 黄色, 青色 (dark).
const std::vector<const MyTheme *> &themeList();

// The first theme of themeList whose name equals `name` exactly, else the first theme (亮色).
const MyTheme &themeNamed(const QString &name);

// A theme by its row, for code that names one.
template<std::size_t Row> class TableTheme : public MyTheme
{
    static_assert(Row < themeCount);

public:
    TableTheme() : MyTheme(*themeList()[Row]) { }
};

using Light = TableTheme<0>;
using Light1 = TableTheme<1>;
using Light2 = TableTheme<2>;
using Dark = TableTheme<3>;
using Dark1 = TableTheme<4>;
using Dark2 = TableTheme<5>;
