// Start-up and the application root, rendered offscreen: the launch screen in its fixed window,
// the stored theme, start-up stopping on a broken translation table, legible Chinese text, and
// hints drawn over the screens.

#include "core/clock.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "ex/ex_hint.h"
#include "main.h"
#include "services/desktop_services.h"
#include "test_environment.h"
#include "test_util.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

class TestAppShell : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // A server that takes connections and never answers: the launch screen's checks stay pending,
    // so the launch screen stays on screen.
    QTcpServer m_silentServer;

    QQuickWindow *window() const
    {
        const auto roots = m_engine->rootObjects();
        return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    }

    QQuickItem *item(const char *name) const
    {
        return findItem(window(), QString::fromLatin1(name));
    }

    void start(StartupOptions options = {})
    {
        runTask(appMain(*m_engine, std::move(options)));
        QTRY_VERIFY(window()->isExposed());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_silentServer.listen(QHostAddress::LocalHost, 0)); }
    void init()
    {
        m_env.emplace();
        m_env->useSettings(
            { QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_silentServer.serverPort())), {}, {} });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        Platform::registerWindowControl(std::make_unique<QuickWindowControl>(*m_engine));
    }
    void cleanup()
    {
        m_engine.reset();
        m_env.reset();
    }

    void brokenTranslationTableStopsStartUp()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("assets/messages")));
        QFile cn(dir.filePath(QStringLiteral("assets/messages/cn.json")));
        QVERIFY(cn.open(QIODevice::WriteOnly));
        cn.write("{}");
        cn.close();

        ConsoleCapture console;
        const QString failure = failureOf(appMain(*m_engine, StartupOptions{dir.path()}));
        QVERIFY2(failure.contains(QStringLiteral("assets/messages/en.json")), qPrintable(failure));
        // The record and the theme were read; the root was never shown.
        QVERIFY(console.contains(QStringLiteral("Data is null or invalid")));
        QVERIFY(m_engine->rootObjects().isEmpty());
    }

    void emptyKeyringShowsTheLaunchScreenInItsFixedWindow()
    {
        ConsoleCapture console;
        start();
        QCOMPARE(console.lines().first(), QStringLiteral("Stored login data: none"));
        QVERIFY(console.contains(QStringLiteral("Data is null or invalid")));

        QQuickWindow *w = window();
        QCOMPARE(w->title(), QStringLiteral("Dovrane"));
        QCOMPARE(w->size(), QSize(1728, 972));
        QCOMPARE(w->minimumSize(), QSize(1728, 972));
        QCOMPARE(w->maximumSize(), QSize(1728, 972));
        QCOMPARE(Navigator::instance().kinds(), QStringList{QStringLiteral("LaunchPage")});
        QTRY_VERIFY(item("launchPage"));

        const QImage shot = w->grabWindow();
        QVERIFY(shot.save(artifactPath(QStringLiteral("launch%1.png").arg(qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("-scaled") : QString()))));
        QCOMPARE(shot.pixelColor(5, 5).rgba(), 0xFFFFFFFFu); // Light background
    }

    void storedDarkThemeColoursTheScreens()
    {
        m_env->platform.secureStore->entries.insert(QStringLiteral("teacher_data"),
            QStringLiteral(R"({"token":"t","themeName":"深色","expiryDate":"2999-01-01 00:00:00"})"));
        start();
        QTRY_VERIFY(item("launchPage"));
        QCOMPARE(window()->grabWindow().pixelColor(5, 5).rgba(), 0xFF1B262Cu);
    }

    void chineseTextUsesAChineseFace()
    {
        start();
        QTextLayout layout(QStringLiteral("正在启动...你好，老师"), QGuiApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            QVERIFY2(font.familyName().contains(QStringLiteral("CJK SC")) || !font.familyName().contains(QStringLiteral("CJK")),
                     qPrintable(font.familyName()));
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY(glyph != 0); // 0 is the "missing glyph" box
        }
    }

    void hintsAreDrawnOverTheScreenAndCutAfterTwoLines()
    {
        start();
        const QString longText = QStringLiteral("这是一条很长的提示信息，").repeated(12);
        ExHint::toHint(longText);
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = item("hintText")));
        QCOMPARE(text->property("lineCount").toInt(), 2);
        QVERIFY(text->property("truncated").toBool());
        QTRY_COMPARE(item("hint")->parentItem()->parentItem()->opacity(), 1.0);

        // The hint stays when the screen underneath changes.
        Navigator::instance().replaceAll(Route::page(QStringLiteral("LaunchPage")));
        QVERIFY(item("hintText"));
        QVERIFY(window()->grabWindow().save(artifactPath(QStringLiteral("hint.png"))));
    }
};

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
