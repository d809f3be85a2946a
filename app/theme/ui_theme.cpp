// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "ui_theme.h"

#include <QGuiApplication>
#include <QPalette>

// Holds the current AppTheme in one process-wide object and mirrors it into the application
// palette. The constructor applies the Light theme, so the first call to instance() already yields
// a complete theme. A further apply() replaces it and emits changed(), the signal that tells QML
// bindings to read the colours again.
UiTheme::UiTheme()
{
    apply(Light().theme());
}

UiTheme &UiTheme::instance()
{
    static UiTheme *theme = new UiTheme; // lives as long as the process
    return *theme;
}

UiTheme *UiTheme::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the object returned here and delete it on shutdown,
    // while instance() still hands it out.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void UiTheme::apply(const AppTheme &theme)
{
    m_theme = theme;
    // The controls' own colours (text fields, buttons, menus) follow the scheme too.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Reached only when a QGuiApplication exists; otherwise the theme is stored and the
        // palette stays untouched.
        QPalette palette;
        const auto role = [&](const char *name) { return theme.role(QLatin1String(name)); };
        palette.setColor(QPalette::Window, theme.background);
        palette.setColor(QPalette::WindowText, role("onSurface"));
        palette.setColor(QPalette::Base, role("surface"));
        palette.setColor(QPalette::AlternateBase, role("surfaceContainer"));
        palette.setColor(QPalette::Text, role("onSurface"));
        palette.setColor(QPalette::PlaceholderText, role("onSurfaceVariant"));
        palette.setColor(QPalette::Button, role("primary"));
        palette.setColor(QPalette::ButtonText, role("onPrimary"));
        palette.setColor(QPalette::Highlight, role("primary"));
        palette.setColor(QPalette::HighlightedText, role("onPrimary"));
        palette.setColor(QPalette::Light, role("surfaceContainerHighest"));
        palette.setColor(QPalette::Midlight, role("outlineVariant"));
        palette.setColor(QPalette::Mid, role("outline"));
        palette.setColor(QPalette::Dark, role("onSurfaceVariant"));
        palette.setColor(QPalette::Shadow, role("shadow"));
        palette.setColor(QPalette::ToolTipBase, role("inverseSurface"));
        palette.setColor(QPalette::ToolTipText, role("inverseOnSurface"));
        palette.setColor(QPalette::Link, role("primary"));
        QGuiApplication::setPalette(palette);
    }
    // Comes last so that handlers already see the new theme and palette.
    Q_EMIT changed();
}
