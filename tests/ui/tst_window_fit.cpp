// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The main window on screens of several sizes (window_fit.cmake runs this on each), drawn
// offscreen: on a screen that cannot hold 1728 x 972 with a frame the window opens whole on it at
// the largest size of the same proportions, still fixed, with everything inside scaled alike, so
// that a click on a button still presses it; where it fits, nothing changes.

#include "core/window_fit.h"
#include "home/countdown_logic.h"
#include "home/home_page_state.h"
#include "test_util.h"
#include "whole_app.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

namespace {
const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');

// The window's size on each screen the runs give (available area, in the screen's units), with
// room left for a title bar of 40 and borders of 4.
const QMap<QString, QSize> sizeOnScreen {
    { QStringLiteral("1366x768"), QSize(1280, 720) },
    { QStringLiteral("1280x720"), QSize(1200, 675) }, // also 1920 x 1080 at 150 %
    { QStringLiteral("1920x1080"), QSize(1728, 972) },
};

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}
} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
    WholeApp m_whole;

    AppDriver *app() { return &m_whole.driver(); }

    void openHome()
    {
        signIn();
        app()->launch();
        QTRY_VERIFY(app()->homeState());
        QTRY_VERIFY(app()->item("timerButton"));
    }
    // The size the window should take on the screen it opened on.
    QSize expectedSize()
    {
        const QString screen = sizeText(app()->window()->screen()->availableGeometry().size());
        if (!sizeOnScreen.contains(screen))
            qFatal("no window size for the screen %s", qPrintable(screen));
        return sizeOnScreen.value(screen);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_whole.startServer(k1, k2), qPrintable(m_whole.errorString()));
    }
    void init() { m_whole.openWorld(k1); }
    void cleanup() { m_whole.stop(); }

    // The window, its frame included, lies wholly on the screen, at one fixed size of the
    // designed proportions, its content drawn at the window's own scale.
    void windowOpensWholeOnItsScreen()
    {
        openHome();
        QQuickWindow *window = app()->window();
        const QRect area = window->screen()->availableGeometry();
        const QSize size = expectedSize();
        QCOMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), size);
        QCOMPARE(window->maximumSize(), size);
        QVERIFY2(area.contains(window->geometry().marginsAdded(WindowFit::typicalFrame)),
                 qPrintable(QDebug::toString(window->geometry()) + QStringLiteral(" on ")
                            + QDebug::toString(area)));
        QVERIFY(area.contains(window->frameGeometry()));
        QQuickItem *content = app()->item("windowContent");
        QCOMPARE(QSizeF(content->width(), content->height()), QSizeF(1728, 972));
        QCOMPARE(content->scale(), size.width() / 1728.0);
        // The screens and the overlay fill the window exactly.
        const QRectF drawn = content->mapRectToScene(QRectF(0, 0, 1728, 972));
        QVERIFY2(qAbs(drawn.width() - size.width()) < 0.01
                     && qAbs(drawn.height() - size.height()) < 0.01,
                 qPrintable(QDebug::toString(drawn)));

        const QImage shot
            = app()->screenshotPerScale(QStringLiteral("home-on-") + sizeText(area.size()));
        const QSizeF pixels = QSizeF(size) * window->devicePixelRatio();
        QVERIFY2(qAbs(shot.width() - pixels.width()) <= 1
                     && qAbs(shot.height() - pixels.height()) <= 1,
                 qPrintable(QDebug::toString(shot.size())));
        // The timer column's red ground reaches the right edge, 16 in from it as designed.
        QQuickItem *timer = app()->item("timerPanel");
        const QPointF inTimer = timer->mapToScene(QPointF(timer->width() - 4, timer->height() - 4));
        QVERIFY(inTimer.x() < size.width() && inTimer.y() < size.height());
        QCOMPARE(colourAt(shot, window, inTimer).name(), QStringLiteral("#e8503f"));
    }

    // A click where a scaled button is drawn presses it, up to its edges and not beside it; the
    // pointer over it raises it with its key's tip; its key still works.
    void aClickOnAScaledButtonPressesIt()
    {
        openHome();
        QQuickWindow *window = app()->window();
        Countdown *countdown = app()->homeState()->countdownLogic();
        QQuickItem *button = app()->item("timerButton");
        app()->click(button);
        QTRY_VERIFY(countdown->isRunning());
        // Just inside its lower right corner, then just right of it, in the gap before the next.
        const QPointF corner
            = button->mapToScene(QPointF(button->width() - 3, button->height() - 3));
        QTest::mouseClick(window, Qt::LeftButton, {}, corner.toPoint());
        QTRY_VERIFY(!countdown->isRunning());
        const QPointF beside
            = button->mapToScene(QPointF(button->width() + 12, button->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, beside.toPoint());
        QTest::qWait(100);
        QVERIFY(!countdown->isRunning());

        QTest::mouseMove(window, button->mapToScene(QPointF(60, 60)).toPoint());
        QTRY_COMPARE(app()->homeState()->hoverStates(),
                     (QList<bool> { false, true, false, false }));
        QTRY_VERIFY(findItem(button, QStringLiteral("keyTip"))->isVisible());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(countdown->isRunning());
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
