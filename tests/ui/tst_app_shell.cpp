// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Start-up and the application root, rendered offscreen: the launch screen in its fixed window,
// centred on its screen, the stored theme, start-up stopping on a broken translation table,
// legible Chinese text, and hints and plain toasts drawn over the screens, where they belong and
// with their entrance.

#include "app_driver.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/settings.h"
#include "core/task.h"
#include "ex/ex_hint.h"
#include "ex/picture_provider.h"
#include "ex/svg_image_provider.h"
#include "home/exam_logic.h"
#include "home/home_page_state.h"
#include "home/student_data_source.h"
#include "main.h"
#include "services/desktop_services.h"
#include "test_environment.h"
#include "test_util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>
#include <cmath>

namespace {
// The lightness (0 black to 255 white) drawn at `point` (in the window's units) of `shot`, a
// picture of the whole window.
int grayAt(const QImage &shot, const QQuickWindow *window, QPointF point)
{
    return qGray(colourAt(shot, window, point).rgb());
}

// `over` with alpha `alpha` (0 to 255) drawn over the opaque `under`.
QColor blended(QRgb over, int alpha, const QColor &under)
{
    // Adding 127 before dividing by 255 rounds to the nearest level instead of cutting down. A
    // blue of 0 at alpha 224 over 255 gives (0 + 7905 + 127) / 255 = 31.
    const auto mix = [alpha](int top, int bottom) {
        return (top * alpha + bottom * (255 - alpha) + 127) / 255;
    };
    // The alpha byte of `over` plays no part: the caller gives the alpha separately, and the
    // result is opaque.
    return QColor(mix(qRed(over), under.red()), mix(qGreen(over), under.green()),
                  mix(qBlue(over), under.blue()));
}

// Equal to within 3 levels in each of red, green and blue, so rounding in the drawing does not
// fail a check. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3
        && qAbs(a.blue() - b.blue()) <= 3;
}
} // namespace

// Each test, and each data row of one, runs between its own init() and cleanup(), so settings,
// engine and driver start afresh. Only the silent server lasts for the whole run.
class TestAppShell : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // A server that takes connections and never answers: the launch screen's checks stay pending,
    // so the launch screen stays on screen.
    QTcpServer m_silentServer;
    // Built from the engine and the environment's clock, so it is made last and taken down first.
    std::optional<AppDriver> m_app;

private Q_SLOTS:
    // Port 0 lets the system pick a free port, which init() reads back with serverPort(); runs
    // side by side do not compete for one number.
    void initTestCase() { QVERIFY(m_silentServer.listen(QHostAddress::LocalHost, 0)); }
    void init()
    {
        m_env.emplace();
        // Set before any test starts the app, so that start-up already finds the silent server's
        // address.
        m_env->useSettings(
            { QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_silentServer.serverPort())),
              {},
              {} });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The control is built on this test's engine, so it has to be registered again whenever
        // init() makes a new one.
        Platform::registerWindowControl(std::make_unique<QuickWindowControl>(*m_engine));
        m_app.emplace(*m_engine, m_env->clock);
    }
    void cleanup()
    {
        // The reverse of init(): the driver goes before the engine and clock it was built from,
        // and the environment goes last.
        m_app.reset();
        m_engine.reset();
        m_env.reset();
    }

    // Start-up gets a folder that holds cn.json but no en.json, and has to fail with a text that
    // names the absent table.
    void brokenTranslationTableStopsStartUp()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("assets/messages")));
        QFile cn(dir.filePath(QStringLiteral("assets/messages/cn.json")));
        QVERIFY(cn.open(QIODevice::WriteOnly));
        cn.write("{}");
        // QFile buffers what is written; closing puts the two bytes on disk before appMain() looks
        // for them.
        cn.close();

        ConsoleCapture console;
        // appMain() is run directly rather than through the driver, so that its failure comes back
        // as text. Had start-up succeeded, the null string would fail the check that follows.
        const QString failure = failureOf(appMain(*m_engine, StartupOptions { dir.path() }));
        QVERIFY2(failure.contains(QStringLiteral("assets/messages/en.json")), qPrintable(failure));
        // The record and the theme were read; the root was never shown.
        QVERIFY(console.contains(QStringLiteral("Data is null or invalid")));
        QVERIFY(m_engine->rootObjects().isEmpty());
    }

    void emptyKeyringShowsTheLaunchScreenInItsFixedWindow()
    {
        // Made before the launch, so that first() below is the first line start-up writes and not
        // merely one of them.
        ConsoleCapture console;
        m_app->launch();
        QCOMPARE(console.lines().first(), QStringLiteral("Stored login data: none"));
        QVERIFY(console.contains(QStringLiteral("Data is null or invalid")));

        QQuickWindow *w = m_app->window();
        QCOMPARE(w->title(), QStringLiteral("Dovrane"));
        QCOMPARE(w->size(), QSize(1728, 972));
        // Equal minimum and maximum sizes leave no room for resizing; that is what makes the
        // window fixed.
        QCOMPARE(w->minimumSize(), QSize(1728, 972));
        QCOMPARE(w->maximumSize(), QSize(1728, 972));
        QCOMPARE(Navigator::instance().kinds(), QStringList { QStringLiteral("LaunchPage") });
        // The navigator knows the route at once, but the screen's item may take a few turns of the
        // event loop to appear, so this one is polled.
        QTRY_VERIFY(m_app->item("launchPage"));

        const QImage shot = m_app->screenshotPerScale(QStringLiteral("launch"));
        QCOMPARE(shot.pixelColor(5, 5).rgba(), 0xFFFFFFFFu); // Light background

        // The logo is on the first frame: its drawing's blue gradient, not the background.
        QQuickItem *logo = m_app->item("logoMark");
        QVERIFY(logo);
        QCOMPARE(logo->property("status").toInt(), 1); // Image.Ready
        // Drawn ahead while the root compiled, at the size the screen asked for.
        QCOMPARE(SvgImageProvider::on(*m_engine)->preparedCount(), 0);
        // The point is in the logo's own coordinates: mapToScene() turns it into window units, and
        // colourAt() scales those to the shot's pixels.
        const QColor edge = colourAt(shot, w, logo->mapToScene(QPointF(8, 50)));
        // The white background fails this by its red of 255, so a logo that was not yet painted is
        // noticed.
        QVERIFY2(edge.blue() > 180 && edge.red() < 140, qPrintable(edge.name()));
    }

    // An empty `drawn` marks the rows that must give no picture at all.
    void svgImagesAreDrawnAtTheAskedSize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("drawn");
        const QString logo = QStringLiteral("assets/images/logo.svg");
        QTest::newRow("both sides") << logo << QSize(24, 24) << QSize(24, 24);
        // A side of 0 counts as not asked for and follows from the other one. The logo is square,
        // so 48 by 0 comes out as 48 by 48.
        QTest::newRow("width only") << logo << QSize(48, 0) << QSize(48, 48);
        QTest::newRow("height only") << logo << QSize(0, 30) << QSize(30, 30);
        // A default QSize is -1 by -1, which asks for neither side, so the drawing keeps its own
        // 100 by 100.
        QTest::newRow("own size") << logo << QSize() << QSize(100, 100);
        // The expected size is written 0 by 0 and not QSize(), because that is what a null QImage
        // reports.
        QTest::newRow("missing") << QStringLiteral("assets/images/none.svg") << QSize()
                                 << QSize(0, 0);
        QTest::newRow("not SVG") << QStringLiteral("assets/images/cat.jpeg") << QSize()
                                 << QSize(0, 0);
        // An id that climbs out of the resource folder must give a null image, just as an unknown
        // name does.
        QTest::newRow("outside the resources")
            << QStringLiteral("../../etc/passwd") << QSize() << QSize(0, 0);
    }

    void svgImagesAreDrawnAtTheAskedSize()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, drawn);
        SvgImageProvider provider;
        QSize reported;
        const QImage image = provider.requestImage(id, &reported, requested);
        QCOMPARE(image.size(), drawn);
        // Rows without a picture end here: a null image has no pixels to read.
        if (!drawn.isEmpty()) {
            QCOMPARE(reported, drawn);
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // outside the rounded corner
            QVERIFY(qAlpha(image.pixel(drawn.width() / 2, drawn.height() / 2)) == 255);
        }
    }

    // Follows one prepared drawing through the provider. Images that share their data have the
    // same cacheKey(), so the key tells the kept drawing from a new one, even where the pixels are
    // equal.
    void preparedSvgImageIsHandedOverOnceAtItsSize()
    {
        SvgImageProvider provider;
        const QString logo = QStringLiteral("assets/images/logo.svg");
        QVERIFY(
            provider.prepare(QStringLiteral("assets/images/none.svg"), QSize(100, 100)).isNull());
        const QImage kept = provider.prepare(logo, QSize(100, 100));
        QCOMPARE(kept.size(), QSize(100, 100));

        QSize reported;
        // A request for another size must be drawn anew and must also leave the kept drawing in
        // place, since the next request still expects to receive it.
        QVERIFY(provider.requestImage(logo, &reported, QSize(50, 50)).cacheKey()
                != kept.cacheKey());
        QCOMPARE(reported, QSize(50, 50));
        const QImage first = provider.requestImage(logo, &reported, QSize(100, 100));
        QCOMPARE(first.cacheKey(), kept.cacheKey());
        QCOMPARE(reported, QSize(100, 100));
        // The kept drawing was given away by the request before, so the same request now has to
        // draw again.
        const QImage again = provider.requestImage(logo, &reported, QSize(100, 100));
        QVERIFY(again.cacheKey() != kept.cacheKey());
        QCOMPARE(again, kept); // drawn afresh, the same picture
    }

    // The home screen's pictures read as Qt Quick reads them from the resources (all opaque, so
    // no alpha channel to drop); a prepared one is handed over once, then read afresh.
    void picturesAreReadAsFromTheResourcesAndHandedOverOnce()
    {
        PictureProvider provider;
        const QStringList &ids = HomePageState::pictures();
        for (const QString &id : ids) {
            QSize reported;
            // The size asked for is deliberately not the pictures' own: the provider must ignore
            // it and return the whole picture, which the comparison with the resource shows.
            const QImage image = provider.requestImage(id, &reported, QSize(10, 10));
            QCOMPARE(image, QImage(QStringLiteral(":/Corvasse/") + id));
            QVERIFY(!image.hasAlphaChannel());
            QCOMPARE(reported, image.size());
        }
        // These calls pass no place for the size, so the provider has to cope with a null pointer
        // there.
        QVERIFY(
            provider.requestImage(QStringLiteral("assets/images/none.png"), nullptr, {}).isNull());
        QVERIFY(provider.requestImage(QStringLiteral("../../etc/passwd"), nullptr, {}).isNull());

        provider.prepare(ids);
        provider.prepare(ids); // once each
        QCOMPARE(provider.preparedCount(), ids.size());
        const QImage first = provider.requestImage(ids.first(), nullptr, {});
        // takenCount() rises only when a prepared picture is handed over. The second request for
        // the same id reads the resource, so the count stays at 1.
        QCOMPARE(provider.takenCount(), 1);
        QCOMPARE(provider.preparedCount(), ids.size() - 1);
        QCOMPARE(provider.requestImage(ids.first(), nullptr, {}), first);
        QCOMPARE(provider.takenCount(), 1);
        // Empties what was prepared but not asked for, here every picture except the first.
        provider.dropPrepared();
        QCOMPARE(provider.preparedCount(), 0);
    }

    void storedDarkThemeColoursTheScreens()
    {
        // The record has to be in the store before the launch, because start-up reads the theme
        // from it.
        m_env->platform.secureStore->entries.insert(
            QStringLiteral("teacher_data"),
            QStringLiteral(
                R"({"token":"t","themeName":"深色","expiryDate":"2999-01-01 00:00:00"})"));
        m_app->launch();
        QTRY_VERIFY(m_app->item("launchPage"));
        // The same pixel is opaque white under the light theme, so this tells the two themes
        // apart.
        QCOMPARE(m_app->grab().pixelColor(5, 5).rgba(), 0xFF1B262Cu);
    }

    void chineseTextUsesAChineseFace()
    {
        // Launched first, so that QGuiApplication::font() is the font start-up has set and not the
        // platform's default.
        m_app->launch();
        QTextLayout layout(QStringLiteral("正在启动...你好，老师"), QGuiApplication::font());
        layout.beginLayout();
        // No width is set on the line, so it takes the whole text and no character is left out of
        // the glyph runs.
        layout.createLine();
        layout.endLayout();
        // A run holds the glyphs of one font, so a character drawn from a fallback face shows up
        // as a run of its own.
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            // Of the CJK families only the SC one passes: "Noto Sans CJK JP", for one, would draw
            // some characters in their Japanese forms. Families without CJK in the name pass here
            // and are left to the glyph check below.
            QVERIFY2(font.familyName().contains(QStringLiteral("CJK SC"))
                         || !font.familyName().contains(QStringLiteral("CJK")),
                     qPrintable(font.familyName()));
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY(glyph != 0); // 0 is the "missing glyph" box
        }
    }

    void hintsAreDrawnOverTheScreenAndCutAfterTwoLines()
    {
        m_app->launch();
        // Twelve characters twelve times over make 144, more than the two lines can hold, so the
        // text has to be cut.
        const QString longText = QStringLiteral("这是一条很长的提示信息，").repeated(12);
        ExHint::toHint(longText);
        QQuickItem *text = nullptr;
        // The assignment is repeated at each poll, so `text` holds the item as soon as it exists.
        QTRY_VERIFY((text = m_app->item("hintText")));
        QCOMPARE(text->property("lineCount").toInt(), 2);
        QVERIFY(text->property("truncated").toBool());
        // The entrance runs on the virtual clock, so the hint would stay transparent until this
        // moves time on by the full length.
        m_env->clock.advanceMs(ToastOverlayModel::animationMs);
        // The opacity belongs to the toast, two levels above the item named "hint": its parent is
        // the box, which carries the scale.
        QTRY_COMPARE(m_app->item("hint")->parentItem()->parentItem()->opacity(), 1.0);

        // The hint stays when the screen underneath changes.
        Navigator::instance().replaceAll(Route::page(QStringLiteral("LaunchPage")));
        // Checked at once and not polled: the hint must survive the change of route, not come back
        // after it.
        QVERIFY(m_app->item("hintText"));
        m_app->screenshot(QStringLiteral("hint"));
    }

    void selectionDialogShowsItsTextOverTheVisibleScreen()
    {
        m_app->launch();
        // The undimmed screen, kept as the reference for the two checks on the dimming below.
        const QImage before = m_app->grab();
        // Made by hand, since the home screen is not open: the dialog appears over the launch
        // screen.
        HomePageState home;
        ExamLogic *exam = home.examLogic();
        exam->beginSelection();
        QQuickItem *text = nullptr;
        // The item is looked up before isVisible() is asked, so a poll that finds nothing does not
        // follow a null pointer.
        QTRY_VERIFY((text = m_app->item("selectingText")) && text->isVisible());
        QCOMPARE(text->property("text").toString(), QStringLiteral("考生正在选取题目..."));
        QCOMPARE(text->property("color").value<QColor>(), QColor(Qt::white));
        QVERIFY(m_app->item("selectionDialog"));
        // Centred, on a transparent ground over the screen dimmed as under any modal dialog, so
        // the white text stands out: at least 4.5:1 against the ground on both sides of it.
        const QPointF centre = text->mapToScene(QPointF(text->width() / 2, 0));
        QVERIFY(qAbs(centre.x() - m_app->window()->width() / 2.0) < 1);
        // The corner lies far from the text, so a change there comes from the dimming. It is
        // waited for because the dialog's item can exist before the dimming is drawn.
        QTRY_VERIFY(m_app->grab().pixel(2, 2) != before.pixel(2, 2));
        const QImage shot = m_app->screenshot(QStringLiteral("selection-dialog"));
        // Relative luminance as WCAG defines it: each channel is made linear, then weighted. The
        // weights add up to 1, so black gives 0 and white gives 1.
        const auto luminance = [](QColor colour) {
            const auto linear = [](double c) {
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
                + 0.0722 * linear(colour.blueF());
        };
        const qreal ratio = shot.devicePixelRatio();
        // Half-way up the text and 12 units clear of it on either side, so that the ground is read
        // and not a glyph.
        for (const QPointF &beside : { QPointF(-12, text->height() / 2),
                                       QPointF(text->width() + 12, text->height() / 2) }) {
            const QPointF at = text->mapToScene(beside) * ratio;
            const QColor ground = shot.pixelColor(at.toPoint());
            // The text is white with luminance 1, hence 1 + 0.05 on top. A ratio of 4.5 allows the
            // ground a luminance of about 0.183 at most; black would give 21.
            const double contrast = 1.05 / (luminance(ground) + 0.05);
            QVERIFY2(contrast >= 4.5,
                     qPrintable(QStringLiteral("%1:1 on %2").arg(contrast).arg(ground.name())));
            // Darker than the screen beneath it was.
            QVERIFY(ground.lightness() < before.pixelColor(at.toPoint()).lightness());
        }

        // Neither a click outside nor Escape closes it; the controller does.
        Navigator::instance().back();
        QCOMPARE(Navigator::instance().currentKind(), RouteKind::selectionDialog);
        exam->endSelection();
        QTRY_VERIFY(!m_app->item("selectionDialog"));
        QVERIFY(!exam->isSelecting());
        QCOMPARE(Navigator::instance().currentKind(), QStringLiteral("LaunchPage"));
    }

    void rosterDialogDrawsItsGrid()
    {
        m_app->launch();
        // The first student has nothing left to practise and the second has three, so the first
        // start button must be disabled and the second enabled. The first also has no job name,
        // which the roster has to accept.
        const QJsonArray students {
            QJsonObject { { QStringLiteral("student_id"), 1 },
                          { QStringLiteral("student_name"), QStringLiteral("张伟") },
                          { QStringLiteral("job_code"), QStringLiteral("300110001001") },
                          { QStringLiteral("practiced_count"), 4 },
                          { QStringLiteral("not_practiced_count"), 0 } },
            QJsonObject { { QStringLiteral("student_id"), 2 },
                          { QStringLiteral("student_name"), QStringLiteral("李娜") },
                          { QStringLiteral("job_code"), QStringLiteral("300110002003") },
                          { QStringLiteral("job_name"), QStringLiteral("综合业务科员") },
                          { QStringLiteral("practiced_count"), 1 },
                          { QStringLiteral("not_practiced_count"), 3 } },
        };
        const std::optional<ExamRecord> exam = ExamRecord::fromJson(
            QJsonObject { { QStringLiteral("id"), 3001 },
                          { QStringLiteral("name"), QStringLiteral("模拟考试") },
                          { QStringLiteral("students"), students } });
        // The route below carries only a pointer to this local, so it must stay alive for as long
        // as the dialog uses it.
        StudentDataSource source(exam->students, exam->id, nullptr, nullptr);
        // The dialog's task is not waited for, so the test goes on while the dialog is open.
        detach(Navigator::instance().showDialog(Route::modal(
                   RouteKind::studentsDialog,
                   { { QStringLiteral("title"), QStringLiteral("模拟考试") },
                     { QStringLiteral("dataSource"), QVariant::fromValue(&source) } })),
               QStringLiteral("The roster"));
        QQuickWindow *window = m_app->window();
        QQuickItem *box = nullptr;
        QQuickItem *startButton = nullptr;
        QTRY_VERIFY((box = m_app->item("studentsBox"))
                    && (startButton = m_app->item("startButton1")));
        QCOMPARE(QSizeF(box->width(), box->height()), QSizeF(1000, 600));
        QQuickItem *title = m_app->item("studentsTitle");
        QCOMPARE(title->property("text").toString(), QStringLiteral("模拟考试"));
        QVERIFY(qAbs(title->mapToScene(QPointF(title->width() / 2, 0)).x() - window->width() / 2.0)
                < 1);
        QVERIFY(!m_app->item("startButton0")->isEnabled());
        QVERIFY(startButton->isEnabled());

        QQuickItem *header = m_app->item("studentsHeader");
        QQuickItem *table = m_app->item("studentsTable");
        // The table's item can exist before its rows do, and the shot below needs both of them
        // drawn.
        QTRY_VERIFY(table->property("rows").toInt() == 2);
        QCOMPARE(header->height() > 0, true);
        const QImage shot = m_app->screenshot(QStringLiteral("roster-dialog"));
        // The card's own ground, just inside its corner, is what the grid draws over.
        const QPointF boxCorner = box->mapToScene(QPointF(0, 0));
        const QColor card = colourAt(shot, window, boxCorner - QPointF(12, 12));
        const QPointF headerCorner = header->mapToScene(QPointF(3, 3));
        // The expected colour is worked out from the card's measured ground, so the check does not
        // depend on what that ground is. An alpha of 0xE0 is 224 of 255, about 88 %.
        QVERIFY2(near(colourAt(shot, window, headerCorner), blended(0xFFFB8C00, 0xE0, card)),
                 qPrintable(colourAt(shot, window, headerCorner).name()));
        const QPointF firstRow = table->mapToScene(QPointF(3, 3));
        QVERIFY2(near(colourAt(shot, window, firstRow), blended(0xFFFFFFFF, 0xB0, card)),
                 qPrintable(colourAt(shot, window, firstRow).name()));
        // 60 units below the first sample, at the same distance from the left edge, which lands in
        // the second row with its own tint.
        const QPointF secondRow = table->mapToScene(QPointF(3, 63));
        QVERIFY2(near(colourAt(shot, window, secondRow), blended(0xFFFFECB3, 0x20, card)),
                 qPrintable(colourAt(shot, window, secondRow).name()));

        // A click outside closes it.
        m_app->clickTopBarrier();
        QTRY_VERIFY(!m_app->item("studentsBox"));
    }

    // The tests' offscreen screen lies to the right of the origin (see shell.cmake), so only a
    // window placed by its own screen's geometry passes.
    void windowComesUpCentredOnItsScreen()
    {
        m_app->launch();
        QQuickWindow *window = m_app->window();
        const QRect area = window->screen()->availableGeometry();
        // A precondition: with the screen at the origin, a window placed without regard to the
        // screen's position would pass as well.
        QVERIFY2(area.x() > 0, "the tests' screen is not configured");
        const QPoint offset = window->geometry().center() - area.center();
        // QRect::center() rounds to whole units, so one unit of difference on each axis is let
        // through.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QDebug::toString(window->geometry()) + QStringLiteral(" on ")
                            + QDebug::toString(area)));
    }

    // A hint grows and fades in over 256 ms on the clock: half-way through time it is seven
    // eighths opaque at 99 % of its size and drawn lighter than when it has arrived.
    void hintsFadeAndGrowIn()
    {
        m_app->launch();
        QQuickWindow *window = m_app->window();
        VirtualClock &clock = m_env->clock;
        ExHint::toHint(QStringLiteral("学生端已连接"));
        QQuickItem *hint = nullptr;
        QTRY_VERIFY((hint = m_app->item("hint")));
        QQuickItem *box = hint->parentItem();
        QQuickItem *toast = box->parentItem();
        // The clock stands still until the test moves it, so the starting values can be compared
        // exactly.
        QCOMPARE(toast->opacity(), 0.0);
        QCOMPARE(box->scale(), 0.92);

        clock.advanceMs(ToastOverlayModel::animationMs / 2);
        // The entrance slows towards its end: at half time 1 - 0.5³ = 0.875. The scale follows the
        // same curve from 0.92 to 1, so it is 0.92 + 0.08 × 0.875 = 0.99.
        QTRY_COMPARE(toast->opacity(), 0.875);
        QCOMPARE(box->scale(), 0.99);
        const QImage entering = m_app->screenshot(QStringLiteral("hint-entering"));

        clock.advanceMs(ToastOverlayModel::animationMs / 2);
        QTRY_COMPARE(toast->opacity(), 1.0);
        QCOMPARE(box->scale(), 1.0);
        const QImage shown = m_app->grab();
        const QPointF inBox = hint->mapToScene(QPointF(8, hint->height() / 2));
        // The box is dark on a white screen, so while it is partly transparent the white shines
        // through. The margin of 10 levels keeps a rounding difference from passing as a fade.
        QVERIFY2(grayAt(entering, window, inBox) > grayAt(shown, window, inBox) + 10,
                 qPrintable(QStringLiteral("%1 then %2")
                                .arg(grayAt(entering, window, inBox))
                                .arg(grayAt(shown, window, inBox))));
    }

    void hintsSitAtTheCentreAndPlainToastsLow_data()
    {
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<double>("verticalAlignment"); // −1 top, 0 centre, 1 bottom
        QTest::newRow("hint") << true << QStringLiteral("hint") << 0.0;
        QTest::newRow("plain toast") << false << QStringLiteral("plainToast") << 0.8;
    }
    void hintsSitAtTheCentreAndPlainToastsLow()
    {
        QFETCH(bool, hint);
        QFETCH(QString, itemName);
        QFETCH(double, verticalAlignment);
        m_app->launch();
        QQuickWindow *window = m_app->window();
        VirtualClock &clock = m_env->clock;
        const QString text = QStringLiteral("版本检查失败，请稍后重试");
        hint ? ExHint::toHint(text) : ExHint::toToast(text);
        // Past the entrance the box has its full size; measured earlier, the shrunken box would
        // give a wrong position.
        clock.advanceMs(ToastOverlayModel::animationMs);

        QQuickItem *box = nullptr;
        QTRY_VERIFY((box = m_app->item(itemName)) && box->isVisible());
        const QRectF rect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        const QSizeF area = window->size();
        QVERIFY2(qAbs(rect.center().x() - area.width() / 2) <= 1,
                 qPrintable(QString::number(rect.center().x())));
        // Puts the top edge on a scale over the free height. In a window 972 high, a box 72 high
        // leaves 900: a top of 450 gives 0, and 810 gives 2 × 810 / 900 - 1 = 0.8.
        const double alignment = 2 * rect.top() / (area.height() - rect.height()) - 1;
        QVERIFY2(qAbs(alignment - verticalAlignment) < 0.005,
                 qPrintable(QString::number(alignment)));

        // It is drawn there: dark inside its left padding, the launch screen's white beside it.
        const QImage shot = m_app->screenshot(itemName + QStringLiteral("-position"));
        // Five units in from the left is padding, so the check meets the box's ground and no
        // glyph; 20 units outside, the white must be untouched.
        QVERIFY(grayAt(shot, window, QPointF(rect.left() + 5, rect.center().y())) < 140);
        QCOMPARE(grayAt(shot, window, QPointF(rect.left() - 20, rect.center().y())), 255);
    }
};

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
