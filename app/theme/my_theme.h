#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <memory>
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
    bool useMaterial3 = true;

    QColor role(const QString &name) const { return scheme.value(name).value<QColor>(); }
};

// A colour theme. Themes have no state: any instance of a class behaves like any other.
class MyTheme
{
public:
    virtual ~MyTheme() = default;
    virtual QString name() const = 0;
    virtual QColor primary() const = 0;
    virtual QColor onPrimary() const = 0;
    virtual QColor background() const = 0;
    virtual QColor onBackground() const = 0;
    virtual Brightness brightness() const { return Brightness::Light; }

    // The scheme generated from `primary` by the tonal-spot rules, then overridden in four roles.
    AppTheme theme() const;
};

class MyDark : public MyTheme
{
public:
    Brightness brightness() const override { return Brightness::Dark; }
};

class Light : public MyTheme
{
public:
    QString name() const override;
    QColor primary() const override;
    QColor onPrimary() const override;
    QColor background() const override;
    QColor onBackground() const override;
};

class Light1 : public MyTheme
{
public:
    QString name() const override;
    QColor primary() const override;
    QColor onPrimary() const override;
    QColor background() const override;
    QColor onBackground() const override;
};

class Light2 : public MyTheme
{
public:
    QString name() const override;
    QColor primary() const override;
    QColor onPrimary() const override;
    QColor background() const override;
    QColor onBackground() const override;
};

class Dark : public MyDark
{
public:
    QString name() const override;
    QColor primary() const override;
    QColor onPrimary() const override;
    QColor background() const override;
    QColor onBackground() const override;
};

class Dark1 : public MyDark
{
public:
    QString name() const override;
    QColor primary() const override;
    QColor onPrimary() const override;
    QColor background() const override;
    QColor onBackground() const override;
};

class Dark2 : public MyDark
{
public:
    QString name() const override;
    QColor primary() const override;
    QColor onPrimary() const override;
    QColor background() const override;
    QColor onBackground() const override;
};

// Light, Light1, Light2, Dark, Dark1, Dark2 — created on first use, never changed.
const std::vector<std::unique_ptr<MyTheme>> &themeList();

// The first theme of themeList whose name equals `name` exactly, else a Light.
const MyTheme &themeNamed(const QString &name);
