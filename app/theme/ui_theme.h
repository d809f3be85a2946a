// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "theme/my_theme.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// The application theme in force, for QML: every view and control takes its colours from here.
// Start-up applies it once; nothing switches it while the process runs.
class UiTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor tabIndicator READ tabIndicator NOTIFY changed)
    Q_PROPERTY(QColor tabLabel READ tabLabel NOTIFY changed)
    Q_PROPERTY(QColor scrollThumb READ scrollThumb NOTIFY changed)
    // Every generated role by name: UiTheme.scheme.secondaryContainer
    Q_PROPERTY(QVariantMap scheme READ scheme NOTIFY changed)

public:
    static UiTheme &instance();
    static UiTheme *create(QQmlEngine *, QJSEngine *);

    // Makes `theme` the application theme, also for the controls' palette.
    void apply(const AppTheme &theme);
    const AppTheme &current() const { return m_theme; }

    bool dark() const { return m_theme.brightness == Brightness::Dark; }
    // The primary colour of the colour scheme in force.
    static QColor primaryColor() { return instance().primary(); }
    QColor primary() const { return m_theme.role(QStringLiteral("primary")); }
    QColor onPrimary() const { return m_theme.role(QStringLiteral("onPrimary")); }
    QColor background() const { return m_theme.background; }
    QColor onBackground() const { return m_theme.role(QStringLiteral("onSurface")); }
    QColor surface() const { return m_theme.role(QStringLiteral("surface")); }
    QColor onSurface() const { return m_theme.role(QStringLiteral("onSurface")); }
    QColor tabIndicator() const { return m_theme.tabIndicator; }
    QColor tabLabel() const { return m_theme.tabLabel; }
    QColor scrollThumb() const { return m_theme.scrollThumb; }
    QVariantMap scheme() const { return m_theme.scheme; }

Q_SIGNALS:
    void changed();

private:
    UiTheme();
    AppTheme m_theme;
};

// The standard gaps of the design.
class ThemeUtil : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int height READ height CONSTANT)
public:
    using QObject::QObject;
    // The standard vertical gap.
    static int height() { return 12; }
};
