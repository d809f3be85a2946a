// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Colour themes: the text-to-colour rule, the six themes, the choice by stored name and the
// application theme each one builds.

#include "ex/ex_string.h"
#include "theme/my_theme.h"
#include "theme/ui_theme.h"

#include <QtTest>

// Checks how colour text becomes a colour, how the theme list is ordered and searched by name, and
// what theme() builds from an entry. The last test also applies themes to the shared UiTheme
// instance and reads the primary colour back through its static accessor.
class TestThemes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        // The six digits are red, green and blue, and alpha is filled in as FF: "#feeac7" gives
        // 0xFFFEEAC7, with or without the #.
        QTest::newRow("with #") << QStringLiteral("#feeac7") << 0xFFFEEAC7u;
        QTest::newRow("without #") << QStringLiteral("feeac7") << 0xFFFEEAC7u;
        QTest::newRow("grey") << QStringLiteral("#eeeeee") << 0xFFEEEEEEu;
        QTest::newRow("upper case") << QStringLiteral("#516BFA") << 0xFF516BFAu;
    }
    void toColor()
    {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        QCOMPARE(ExString::toColor(text).rgba(), argb);
    }

    void toColorRejectsNonHexText()
    {
        // Six characters are not enough: "0x1234" and "+12345" have that length, and a lenient
        // hexadecimal number parser could accept the prefix or the sign. What follows the optional
        // # has to be hex digits alone.
        for (const char *bad : { "", "#", "#12345g", "0x1234", "+12345", "#-12345" })
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                     ExString::toColor(QString::fromLatin1(bad)));
    }

    void themeListHoldsTheSixThemesInOrder()
    {
        QStringList names;
        for (const auto &theme : themeList())
            names.append(theme->name());
        QCOMPARE(names,
                 (QStringList { QStringLiteral("亮色"), QStringLiteral("红色"),
                                QStringLiteral("咖啡色"), QStringLiteral("深色"),
                                QStringLiteral("黄色"), QStringLiteral("青色") }));
        // Light themes label tabs black, dark themes white.
        for (const auto &theme : themeList()) {
            const AppTheme built = theme->theme();
            const bool dark = theme->brightness() == Brightness::Dark;
            QCOMPARE(built.tabLabel.rgba(), dark ? 0xFFFFFFFFu : 0xFF000000u);
            QCOMPARE(built.tabIndicator, theme->primary());
            QCOMPARE(built.scrollThumb, theme->primary());
        }
    }

    void choiceByStoredName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("none") << QString() << QStringLiteral("亮色");
        QTest::newRow("dark") << QStringLiteral("深色") << QStringLiteral("深色");
        QTest::newRow("yellow") << QStringLiteral("黄色") << QStringLiteral("黄色");
        // Names match exactly, without trimming. The extra space makes this an unknown name, which
        // falls back to 亮色, the first theme in the list.
        QTest::newRow("trailing space") << QStringLiteral("深色 ") << QStringLiteral("亮色");
        QTest::newRow("unknown") << QStringLiteral("Dark") << QStringLiteral("亮色");
    }
    void choiceByStoredName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QCOMPARE(themeNamed(stored).name(), chosen);
    }

    void schemeKeepsGeneratedRolesAndOverridesFour()
    {
        const Dark2 theme;
        const AppTheme built = theme.theme();
        QCOMPARE(built.background.rgba(), 0xFF222831u);
        // The four overridden roles are primary, onPrimary, surface and onSurface; surface has the
        // same value as the background, 0xFF222831.
        QCOMPARE(built.role(QStringLiteral("primary")).rgba(), 0xFF18ADB4u);
        QCOMPARE(built.role(QStringLiteral("onPrimary")).rgba(), 0xFFEEEEEEu);
        QCOMPARE(built.role(QStringLiteral("surface")).rgba(), 0xFF222831u);
        QCOMPARE(built.role(QStringLiteral("onSurface")).rgba(), 0xFFFFFFFFu);
        // Roles that are not overridden come from the dark tonal-spot scheme of the seed.
        QVERIFY(built.scheme.size() >= 49);
        // primaryContainer is not one of the four, so its value comes from the generated scheme; a
        // lightness below 0.5 fits a dark scheme.
        const QColor container = built.role(QStringLiteral("primaryContainer"));
        QVERIFY(container.isValid());
        QVERIFY(container.lightnessF() < 0.5);

        UiTheme::instance().apply(built);
        QCOMPARE(UiTheme::primaryColor().rgba(), 0xFF18ADB4u);
        // With no stored name the choice is 亮色. The second apply() shows that primaryColor()
        // follows the current theme instead of keeping the first one applied.
        UiTheme::instance().apply(themeNamed(QString()).theme());
        QCOMPARE(UiTheme::primaryColor().rgba(), 0xFF516BFAu);
    }
};

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
