// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The tonal-spot scheme generator and the colour science under it, against reference vectors:
// every role of every scheme must match exactly, intermediate values to the vectors' 4 decimals
// (12 significant digits for the viewing conditions and L*/Y pairs).

#include "theme/hct/cam16.h"
#include "theme/hct/color_utils.h"
#include "theme/hct/contrast.h"
#include "theme/hct/dynamic_scheme.h"
#include "theme/hct/hct.h"
#include "theme/hct/material_scheme.h"
#include "theme/hct/tonal_palette.h"
#include "theme/hct/viewing_conditions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Values given to 4 decimals.
constexpr double kFourDecimals = 0.5e-4 + 1e-9;
// The hue of a near-grey colour hangs on tiny differences of nearly equal responses, so the
// last bits of every intermediate value move it; compare it loosely.
constexpr double kNearGreyHue = 1e-3;
// Below this expected chroma a colour counts as near-grey and its hue gets the looser tolerance.
constexpr double kNearGreyChroma = 5.0;

// A macro and not a function, because QVERIFY2 returns from the function it stands in; inside a
// helper it would leave only the helper and the test would go on. A NaN fails, since no comparison
// with it is true. Don't pass arguments that use variables called actualValue or expectedValue, as
// the macro's own locals would hide them.
#define COMPARE_NEAR(actual, expected, tolerance)                                                  \
    do {                                                                                           \
        const double actualValue = (actual);                                                       \
        const double expectedValue = (expected);                                                   \
        QVERIFY2(std::abs(actualValue - expectedValue) <= (tolerance),                             \
                 qPrintable(u"%1 is %2, expected %3"_s.arg(QString::fromLatin1(#actual))           \
                                .arg(actualValue, 0, 'g', 17)                                      \
                                .arg(expectedValue, 0, 'g', 17)));                                 \
    } while (false)

// Given to 12 significant digits.
double twelveDigits(double expected)
{
    // Rounding to 12 significant digits moves a value by at most 5e-12 of its size, so 1e-11
    // leaves a factor of two for arithmetic noise: 100 may be off by about 1e-9. The small fixed
    // part keeps the tolerance above zero when the expected value is 0.
    return std::abs(expected) * 1e-11 + 1e-15;
}

// Reads the "0x..." spelling used in the vectors. Text without the prefix, with other characters
// or too large for 32 bits gives 0.
std::uint32_t argbOf(const QJsonValue &value)
{
    const QString text = value.toString();
    bool ok = false;
    const std::uint32_t argb = text.startsWith("0x"_L1) ? text.mid(2).toUInt(&ok, 16) : 0;
    return ok ? argb : 0;
}

// Writes colours in the vectors' own spelling, because they are compared as strings: 0xFF becomes
// "0x000000FF". Only the digits are put in upper case; the prefix is added afterwards and stays
// small.
QString hex(std::uint32_t argb)
{
    return u"0x"_s + QString::number(argb, 16).toUpper().rightJustified(8, u'0');
}

// Takes the expected chroma, not the computed one, so a wrong result can't loosen its own check.
// An expected chroma of 4.9 allows 1e-3 of hue error, one of 5.0 about 5e-5.
double hueTolerance(double expectedChroma)
{
    return expectedChroma < kNearGreyChroma ? kNearGreyHue : kFourDecimals;
}

// Compares an HCT colour with a {argb?, hue, chroma, tone} object; empty when they agree.
QStringList hctMismatches(const hct::Hct &actual, const QJsonObject &expected)
{
    // Gathers all differences, so one failing row shows at once whether hue, chroma, tone or the
    // final colour is off.
    QStringList problems;
    if (expected.contains("argb"_L1) && hex(actual.toArgb()) != expected["argb"_L1].toString())
        problems << u"argb %1, expected %2"_s.arg(hex(actual.toArgb()),
                                                  expected["argb"_L1].toString());
    const double chroma = expected["chroma"_L1].toDouble();
    const auto check = [&](const char *name, double value, double wanted, double tolerance) {
        // Written as "not within" so that a NaN is reported; with a plain "greater than" it would
        // pass unnoticed.
        if (!(std::abs(value - wanted) <= tolerance))
            problems << u"%1 %2, expected %3"_s.arg(QString::fromLatin1(name))
                            .arg(value, 0, 'g', 12)
                            .arg(wanted, 0, 'g', 12);
    };
    check("hue", actual.hue(), expected["hue"_L1].toDouble(), hueTolerance(chroma));
    check("chroma", actual.chroma(), chroma, kFourDecimals);
    check("tone", actual.tone(), expected["tone"_L1].toDouble(), kFourDecimals);
    return problems;
}

// These names are the keys of the palettes in the vectors, so they must match the JSON exactly.
// Error shares the last return, which also covers a value outside the enum. Without a default
// case, compilers can warn when a new kind isn't handled.
const char *paletteName(hct::PaletteKind kind)
{
    switch (kind) {
    case hct::PaletteKind::Primary:
        return "primary";
    case hct::PaletteKind::Secondary:
        return "secondary";
    case hct::PaletteKind::Tertiary:
        return "tertiary";
    case hct::PaletteKind::Neutral:
        return "neutral";
    case hct::PaletteKind::NeutralVariant:
        return "neutralVariant";
    case hct::PaletteKind::Error:
        break;
    }
    return "error";
}

// The palette checks loop over this list, so a kind that isn't listed here is not compared.
constexpr hct::PaletteKind kPaletteKinds[] = {
    hct::PaletteKind::Primary, hct::PaletteKind::Secondary,      hct::PaletteKind::Tertiary,
    hct::PaletteKind::Neutral, hct::PaletteKind::NeutralVariant, hct::PaletteKind::Error,
};

} // namespace

// Compares the colour code with one JSON file of reference vectors, from the single conversions up
// to whole schemes. initTestCase loads the file once, the _data slots turn its entries into rows,
// and the tests recompute each entry. Many rows carry the whole JSON object of an entry, so a test
// can compare intermediate values along with the final colour.
class TestMaterialScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void viewingConditionsAreTheStandardOnes();
    void lstarAndLuminanceConvert_data();
    void lstarAndLuminanceConvert();
    void argbConvertsToHct_data();
    void argbConvertsToHct();
    void solverFindsClosestInGamutColour_data();
    void solverFindsClosestInGamutColour();
    void outOfRangeRequestsGiveRealColours_data();
    void outOfRangeRequestsGiveRealColours();
    void contrastHelpersPickTones_data();
    void contrastHelpersPickTones();
    void seedPalettesHoldEveryTone_data();
    void seedPalettesHoldEveryTone();
    void keyColorIsNearestToneHoldingChroma_data();
    void keyColorIsNearestToneHoldingChroma();
    void rolesResolveToTheirTones_data();
    void rolesResolveToTheirTones();
    void schemeMatchesEveryRole_data();
    void schemeMatchesEveryRole();

private:
    // An unknown key gives an undefined value, which reads as an empty array or object, so a
    // misspelt key shows up as missing rows or values and not as an error here.
    QJsonValue vectors(QLatin1StringView key) const { return m_vectors.value(key); }

    // Filled by initTestCase and only read after that.
    QJsonObject m_vectors;
};

// Qt Test calls this before any other slot and runs none of the tests if it fails, so the _data
// slots can count on loaded vectors.
void TestMaterialScheme::initTestCase()
{
    // QStringLiteral needs M3_VECTORS to be a string literal, not a variable.
    QFile file(QStringLiteral(M3_VECTORS));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    QVERIFY2(document.isObject(), qPrintable(error.errorString()));
    m_vectors = document.object();
}

void TestMaterialScheme::viewingConditionsAreTheStandardOnes()
{
    const QJsonObject expected = vectors("viewingConditionsDefault"_L1).toObject();
    const hct::ViewingConditions &vc = hct::ViewingConditions::standard();
    const auto value = [&](const char *name) { return expected[QLatin1String(name)].toDouble(); };

    COMPARE_NEAR(vc.n, value("n"), twelveDigits(value("n")));
    COMPARE_NEAR(vc.aw, value("aw"), twelveDigits(value("aw")));
    COMPARE_NEAR(vc.nbb, value("nbb"), twelveDigits(value("nbb")));
    COMPARE_NEAR(vc.ncb, value("ncb"), twelveDigits(value("ncb")));
    COMPARE_NEAR(vc.c, value("c"), twelveDigits(value("c")));
    COMPARE_NEAR(vc.nc, value("nc"), twelveDigits(value("nc")));
    COMPARE_NEAR(vc.fl, value("fl"), twelveDigits(value("fl")));
    COMPARE_NEAR(vc.fLRoot, value("fLRoot"), twelveDigits(value("fLRoot")));
    COMPARE_NEAR(vc.z, value("z"), twelveDigits(value("z")));
    const QJsonArray rgbD = expected["rgbD"_L1].toArray();
    // Reading past the end of a QJsonArray gives an undefined value, which counts as 0.0, so the
    // length is checked first.
    QCOMPARE(rgbD.size(), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        const double wanted = rgbD[qsizetype(i)].toDouble();
        COMPARE_NEAR(vc.rgbD[i], wanted, twelveDigits(wanted));
    }

    const QJsonObject inputs = expected["inputs"_L1].toObject();
    const double luminance = inputs["adaptingLuminance"_L1].toDouble();
    COMPARE_NEAR(hct::ViewingConditions::standardAdaptingLuminance(), luminance,
                 twelveDigits(luminance));
    // For doubles QCOMPARE allows a relative difference of about 1e-12, so the white point is held
    // more tightly than the derived values above.
    const QJsonArray white = inputs["whitePointXyz"_L1].toArray();
    for (std::size_t i = 0; i < 3; ++i)
        QCOMPARE(hct::kWhitePointD65[i], white[qsizetype(i)].toDouble());
}

void TestMaterialScheme::lstarAndLuminanceConvert_data()
{
    QTest::addColumn<double>("lstar");
    QTest::addColumn<double>("y");
    // The way back has a recorded value of its own, so it isn't assumed to land exactly on the L*
    // it started from.
    QTest::addColumn<double>("roundTrip");
    for (const QJsonValue &entry : vectors("lstarY"_L1).toArray()) {
        const QJsonObject row = entry.toObject();
        QTest::addRow("L* %g", row["lstar"_L1].toDouble())
            << row["lstar"_L1].toDouble() << row["y"_L1].toDouble()
            << row["roundTripLstar"_L1].toDouble();
    }
}

void TestMaterialScheme::lstarAndLuminanceConvert()
{
    QFETCH(double, lstar);
    QFETCH(double, y);
    QFETCH(double, roundTrip);
    COMPARE_NEAR(hct::yFromLstar(lstar), y, twelveDigits(y));
    // Converts the computed Y back, not the rounded one from the vectors, so the pair of functions
    // is tested as callers would chain it.
    COMPARE_NEAR(hct::lstarFromY(hct::yFromLstar(lstar)), roundTrip, twelveDigits(roundTrip));
}

void TestMaterialScheme::argbConvertsToHct_data()
{
    QTest::addColumn<QJsonObject>("vector");
    for (const QJsonValue &entry : vectors("hctFromArgb"_L1).toArray())
        QTest::addRow("%s", qPrintable(entry["argb"_L1].toString())) << entry.toObject();
}

void TestMaterialScheme::argbConvertsToHct()
{
    QFETCH(QJsonObject, vector);
    const std::uint32_t argb = argbOf(vector["argb"_L1]);

    // Returns a bool because a QVERIFY inside the lambda would leave only the lambda. A list that
    // doesn't have exactly three numbers counts as different.
    const auto compareTriple = [](const hct::Vec3 &actual, const QJsonValue &expected) {
        const QJsonArray wanted = expected.toArray();
        bool same = wanted.size() == 3;
        for (std::size_t i = 0; same && i < 3; ++i)
            same = std::abs(actual[i] - wanted[qsizetype(i)].toDouble()) <= kFourDecimals;
        return same;
    };
    // Checked in the order of the conversion, from linear RGB through XYZ to Lab and CAM16, so the
    // first failure points at the earliest step that went wrong.
    QVERIFY(compareTriple(hct::linearRgbFromArgb(argb), vector["linearRgb"_L1]));
    QVERIFY(compareTriple(hct::xyzFromArgb(argb), vector["xyz"_L1]));
    QVERIFY(compareTriple(hct::labFromArgb(argb), vector["lab"_L1]));

    const QJsonObject cam = vector["cam16"_L1].toObject();
    const hct::Cam16 actual = hct::Cam16::fromArgb(argb);
    const auto wanted = [&](const char *name) { return cam[QLatin1String(name)].toDouble(); };
    COMPARE_NEAR(actual.hue, wanted("hue"), hueTolerance(wanted("chroma")));
    COMPARE_NEAR(actual.chroma, wanted("chroma"), kFourDecimals);
    COMPARE_NEAR(actual.j, wanted("j"), kFourDecimals);
    COMPARE_NEAR(actual.q, wanted("q"), kFourDecimals);
    COMPARE_NEAR(actual.m, wanted("m"), kFourDecimals);
    COMPARE_NEAR(actual.s, wanted("s"), kFourDecimals);
    COMPARE_NEAR(actual.jstar, wanted("jstar"), kFourDecimals);
    COMPARE_NEAR(actual.astar, wanted("astar"), kFourDecimals);
    COMPARE_NEAR(actual.bstar, wanted("bstar"), kFourDecimals);

    const hct::Hct color = hct::Hct::fromArgb(argb);
    // A colour taken from an ARGB value has to give back that very value, with no tolerance.
    QCOMPARE(color.toArgb(), argb);
    const QStringList problems = hctMismatches(color, vector["hct"_L1].toObject());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
}

void TestMaterialScheme::solverFindsClosestInGamutColour_data()
{
    QTest::addColumn<QJsonObject>("vector");
    for (const QJsonValue &entry : vectors("hctSolver"_L1).toArray()) {
        const QJsonObject input = entry["input"_L1].toObject();
        // The label shows the request; the row itself carries the whole entry, with the expected
        // colour and its real HCT values.
        QTest::addRow("h %g c %g t %g", input["hue"_L1].toDouble(), input["chroma"_L1].toDouble(),
                      input["tone"_L1].toDouble())
            << entry.toObject();
    }
}

void TestMaterialScheme::solverFindsClosestInGamutColour()
{
    QFETCH(QJsonObject, vector);
    const QJsonObject input = vector["input"_L1].toObject();
    const hct::Hct color = hct::Hct::from(input["hue"_L1].toDouble(), input["chroma"_L1].toDouble(),
                                          input["tone"_L1].toDouble());
    QCOMPARE(hex(color.toArgb()), vector["argb"_L1].toString());
    // resultHct describes the colour that was found, not the one asked for. A request with more
    // chroma than sRGB can show ends up with less.
    const QStringList problems = hctMismatches(color, vector["resultHct"_L1].toObject());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
}

void TestMaterialScheme::outOfRangeRequestsGiveRealColours_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");
    // Qt Test wants each cell to have exactly the column's type, hence the u suffix on the
    // literals and the cast in `solved`.
    QTest::addColumn<quint32>("expected");
    // Works out the expected colour with the same solver from an ordinary request. These rows
    // therefore show that an odd request equals an ordinary one; whether the ordinary result is
    // right is left to the solver vectors.
    const auto solved = [](double hue, double chroma, double tone) {
        return quint32(hct::Hct::from(hue, chroma, tone).toArgb());
    };
    QTest::newRow("tone above 100 is white") << 30.0 << 40.0 << 140.0 << 0xFFFFFFFFu;
    QTest::newRow("negative tone is black") << 30.0 << 40.0 << -3.0 << 0xFF000000u;
    QTest::newRow("NaN tone is black") << 30.0 << 40.0 << nan << 0xFF000000u;
    // The expected request uses hue 0 although the row asks for 30: without chroma the hue must
    // make no difference.
    QTest::newRow("negative chroma is grey") << 30.0 << -5.0 << 50.0 << solved(0.0, 0.0, 50.0);
    QTest::newRow("NaN chroma is grey") << 30.0 << nan << 50.0 << solved(0.0, 0.0, 50.0);
    // Relies on chroma 150 being out of gamut at this hue and tone, so that both requests end at
    // the same limit.
    QTest::newRow("infinite chroma is the gamut limit")
        << 30.0 << infinity << 50.0 << solved(30.0, 150.0, 50.0);
    QTest::newRow("NaN hue counts as 0") << nan << 40.0 << 50.0 << solved(0.0, 40.0, 50.0);
    QTest::newRow("infinite hue counts as 0")
        << -infinity << 40.0 << 50.0 << solved(0.0, 40.0, 50.0);
}

void TestMaterialScheme::outOfRangeRequestsGiveRealColours()
{
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, tone);
    QFETCH(quint32, expected);
    // Compared as hex text, so a failure shows colours and not large decimal numbers.
    QCOMPARE(hex(hct::Hct::from(hue, chroma, tone).toArgb()), hex(expected));
}

void TestMaterialScheme::contrastHelpersPickTones_data()
{
    QTest::addColumn<QString>("helper");
    // The meaning of the two numbers depends on the helper: two tones for ratioOfTones, a tone and
    // a ratio for the rest.
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<double>("expected");
    const QJsonObject contrast = vectors("contrast"_L1).toObject();
    // Adds a row for each vector of one helper. The helper's name is both the key in the JSON and
    // the word by which the test picks the function, so the two must stay the same.
    const auto rows = [&](const char *helper, const char *first, const char *second,
                          const char *result) {
        for (const QJsonValue &entry : contrast[QLatin1String(helper)].toArray()) {
            const double a = entry[QLatin1String(first)].toDouble();
            const double b = entry[QLatin1String(second)].toDouble();
            QTest::addRow("%s(%g, %g)", helper, a, b)
                << QString::fromLatin1(helper) << a << b << entry[QLatin1String(result)].toDouble();
        }
    };
    rows("ratioOfTones", "toneA", "toneB", "ratio");
    rows("lighter", "tone", "ratio", "result");
    rows("darker", "tone", "ratio", "result");
    rows("foregroundTone", "backgroundTone", "ratio", "result");
}

void TestMaterialScheme::contrastHelpersPickTones()
{
    QFETCH(QString, helper);
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(double, expected);
    double actual = 0.0;
    // Any other name ends in foregroundTone, so a new helper needs its own branch here or its
    // vectors would be held against the wrong function.
    if (helper == "ratioOfTones"_L1)
        actual = hct::contrast::ratioOfTones(first, second);
    else if (helper == "lighter"_L1)
        actual = hct::contrast::lighter(first, second);
    else if (helper == "darker"_L1)
        actual = hct::contrast::darker(first, second);
    else
        actual = hct::foregroundTone(first, second);
    COMPARE_NEAR(actual, expected, kFourDecimals);
}

void TestMaterialScheme::seedPalettesHoldEveryTone_data()
{
    // A negative kind marks a palette built directly from its hue and chroma.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("vector");
    const QJsonObject palettes = vectors("tonalPalettes"_L1).toObject();
    for (const hct::PaletteKind kind : kPaletteKinds) {
        // The palette's name is both the row label and the key of its vector.
        QTest::newRow(paletteName(kind))
            << int(kind) << palettes["palettes"_L1][QLatin1String(paletteName(kind))].toObject();
    }
    // Has no seed: the test builds this palette from the hue and chroma given in the vector
    // itself.
    QTest::newRow("yellow hue") << -1 << palettes["yellowHueTone99Case"_L1].toObject();
}

void TestMaterialScheme::seedPalettesHoldEveryTone()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, vector);
    const QJsonObject palettes = vectors("tonalPalettes"_L1).toObject();
    // The palettes below come from the tonal-spot rules, so vectors made for another variant would
    // fail for a misleading reason.
    QCOMPARE(palettes["variant"_L1].toString(), u"tonalSpot"_s);
    const double hue = vector["hue"_L1].toDouble();
    const double chroma = vector["chroma"_L1].toDouble();
    // Holds a palette of its own, not a reference, because the set returned by tonalSpotPalettes
    // is a temporary that ends with this statement.
    const hct::TonalPalette palette = kind < 0
        ? hct::TonalPalette::fromHueAndChroma(hue, chroma)
        : hct::tonalSpotPalettes(
            hct::Hct::fromArgb(argbOf(palettes["seed"_L1])))[hct::PaletteKind(kind)];

    COMPARE_NEAR(palette.hue(), hue, kFourDecimals);
    COMPARE_NEAR(palette.chroma(), chroma, kFourDecimals);
    const QStringList keyProblems
        = hctMismatches(palette.keyColor(), vector["keyColor"_L1].toObject());
    QVERIFY2(keyProblems.isEmpty(), qPrintable(keyProblems.join(u"; "_s)));

    const QJsonObject tones = vector["tones"_L1].toObject();
    // With no tones the loop below would compare nothing and the test would pass.
    QVERIFY(!tones.isEmpty());
    QStringList mismatches;
    for (auto it = tones.begin(); it != tones.end(); ++it) {
        // The JSON keys are the tones written as text, so "40" asks the palette for tone 40. The
        // colours must match exactly.
        const QString actual = hex(palette.tone(it.key().toDouble()));
        if (actual != it.value().toString())
            mismatches << u"T%1 %2, expected %3"_s.arg(it.key(), actual, it.value().toString());
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u"; "_s)));
}

void TestMaterialScheme::keyColorIsNearestToneHoldingChroma_data()
{
    QTest::addColumn<QJsonObject>("vector");
    const QJsonArray cases = vectors("tonalPalettes"_L1)["keyColorSearch"_L1].toArray();
    for (const QJsonValue &entry : cases) {
        QTest::addRow("hue %g chroma %g", entry["hue"_L1].toDouble(), entry["chroma"_L1].toDouble())
            << entry.toObject();
    }
}

// Calls the key colour search directly with a hue and chroma, so a failure here lies in the search
// and not in how a palette is built from a seed.
void TestMaterialScheme::keyColorIsNearestToneHoldingChroma()
{
    QFETCH(QJsonObject, vector);
    const hct::Hct key
        = hct::findKeyColor(vector["hue"_L1].toDouble(), vector["chroma"_L1].toDouble());
    const QStringList problems = hctMismatches(key, vector["keyColor"_L1].toObject());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
}

void TestMaterialScheme::rolesResolveToTheirTones_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestMaterialScheme::rolesResolveToTheirTones()
{
    QFETCH(bool, dark);
    const QJsonObject roleTones = vectors("roleTones"_L1).toObject();
    const QJsonObject expected = roleTones[dark ? "dark"_L1 : "light"_L1].toObject();
    const QJsonObject palettes = roleTones["palette"_L1].toObject();
    // Indexed by the number of the role in its enum, so the order of this table has to follow the
    // enum.
    const auto &tones = hct::tonalSpotRoleTones(dark);

    // The loop only visits roles the code knows. The equal count is what shows a role that is in
    // the vectors but not in the code.
    QCOMPARE(qsizetype(hct::tonalSpotRoles().size()), expected.size());
    QStringList mismatches;
    for (const hct::RoleDefinition &role : hct::tonalSpotRoles()) {
        const QString name = QString::fromLatin1(role.name);
        const double tone = tones[std::size_t(role.role)];
        // A missing name would read as tone 0 and agree with a role that really has tone 0, so its
        // presence is tested separately. The tones are compared exactly.
        if (!expected.contains(name) || tone != expected[name].toDouble())
            mismatches << u"%1 T%2, expected T%3"_s.arg(name).arg(tone).arg(
                expected[name].toDouble());
        // One palette table serves both light and dark: a role may change its tone between them,
        // but not the palette it draws from.
        if (palettes[name].toString() != QLatin1String(paletteName(role.palette)))
            mismatches << u"%1 from %2, expected %3"_s.arg(
                name, QLatin1String(paletteName(role.palette)), palettes[name].toString());
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u"; "_s)));
}

void TestMaterialScheme::schemeMatchesEveryRole_data()
{
    QTest::addColumn<QJsonObject>("vector");
    // Both groups have entries of the same shape, so they share one test.
    for (const char *group : { "schemes", "extraSchemes" }) {
        for (const QJsonValue &entry : vectors(QLatin1String(group)).toArray()) {
            QTest::addRow("%s %s", qPrintable(entry["seed"_L1].toString()),
                          entry["isDark"_L1].toBool() ? "dark" : "light")
                << entry.toObject();
        }
    }
}

void TestMaterialScheme::schemeMatchesEveryRole()
{
    QFETCH(QJsonObject, vector);
    const std::uint32_t seed = argbOf(vector["seed"_L1]);
    const bool dark = vector["isDark"_L1].toBool();

    // The checks follow the path from seed to palettes to roles, so the first failure is the one
    // closest to the cause.
    const hct::Hct seedHct = hct::Hct::fromArgb(seed);
    const QStringList seedProblems = hctMismatches(seedHct, vector["seedHct"_L1].toObject());
    QVERIFY2(seedProblems.isEmpty(), qPrintable(seedProblems.join(u"; "_s)));

    const hct::SchemePalettes palettes = hct::tonalSpotPalettes(seedHct);
    const QJsonObject paletteHueChroma = vector["paletteHueChroma"_L1].toObject();
    for (const hct::PaletteKind kind : kPaletteKinds) {
        const QJsonObject expected = paletteHueChroma[QLatin1String(paletteName(kind))].toObject();
        COMPARE_NEAR(palettes[kind].hue(), expected["hue"_L1].toDouble(), kFourDecimals);
        COMPARE_NEAR(palettes[kind].chroma(), expected["chroma"_L1].toDouble(), kFourDecimals);
    }

    const QJsonObject colors = vector["colors"_L1].toObject();
    // Starts again from the plain seed and doesn't reuse the palettes above, so the colours test
    // the whole path that a caller of tonalSpotScheme takes.
    const auto roles = hct::schemeRoles(hct::tonalSpotScheme(seed, dark));
    // Finds roles that the code doesn't produce, which the loop below can't see.
    QCOMPARE(qsizetype(roles.size()), colors.size());
    QStringList mismatches;
    for (const hct::SchemeRole &role : roles) {
        const QString name = QString::fromLatin1(role.name);
        // A role the vectors don't know reads as empty text, which never equals a hex colour, so
        // it is reported too.
        if (hex(role.argb) != colors[name].toString())
            mismatches << u"%1 %2, expected %3"_s.arg(name, hex(role.argb),
                                                      colors[name].toString());
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u"; "_s)));
}

QTEST_GUILESS_MAIN(TestMaterialScheme)
#include "tst_material_scheme.moc"
