// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The cross-cutting mechanisms: the virtual clock, detached tasks, the service registry, the
// navigator's stack rules and the main window's size on screens of every size.

#include "core/clock.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/task.h"
#include "core/window_fit.h"
#include "test_environment.h"
#include "test_util.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {
// The task runs at once up to its delay and goes on even when the caller drops the returned task.
// The name is taken by value so that it lives in the coroutine, while the log is a reference and
// must outlive the wait.
QCoro::Task<> waitThenRecord(qint64 ms, QStringList &log, QString name)
{
    co_await Clock::instance().delay(ms);
    // The time is read on resuming, so it shows the moment the delay ended, not where the whole
    // advance ends: a 10 ms delay within an advance of 999 gives "a@10".
    log.append(name + u'@' + QString::number(Clock::instance().nowMs() % 100000));
}

// Since this is a coroutine, the exception is kept in the task and comes out where the task is
// awaited, not at the call.
QCoro::Task<int> failAfter(qint64 ms)
{
    co_await Clock::instance().delay(ms);
    throw AppError(QStringLiteral("boom"));
}

// Awaiting the failing task rethrows its AppError here, which turns it into the failure of a task
// that has no value.
QCoro::Task<> failWithoutValueAfter(qint64 ms)
{
    co_await failAfter(ms);
}

// Shows a dialog, and when it closes notes the stack it finds and pushes the login screen.
QCoro::Task<> awaitTheDialogThenPushLogin(QStringList &seenOnResume)
{
    co_await Navigator::instance().showDialog(Route::modal(RouteKind::headPanel));
    // The stack is noted before the push, or the list would hold this coroutine's own screen too.
    seenOnResume = Navigator::instance().kinds();
    Navigator::instance().push(Route::page(RouteKind::loginPage));
}

// Writes its lifecycle hooks to a list shared by several probes, so that a test can tell which
// instance was initialised or closed, and in what order.
class Probe : public Controller
{
    Q_OBJECT
public:
    explicit Probe(QStringList &log, QString name) : m_log(log), m_name(std::move(name)) { }
    QString name() const { return m_name; }

protected:
    void onInit() override { m_log.append(QStringLiteral("init ") + m_name); }
    void onClose() override { m_log.append(QStringLiteral("close ") + m_name); }

private:
    // Held by reference and written to in onClose, so the list must outlive the probe's removal
    // from the registry.
    QStringList &m_log;
    QString m_name;
};
} // namespace

class TestCore : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;

private Q_SLOTS:
    // Each test function, and each data row, gets a new world whose wall clock starts at 0, so the
    // times the tests expect are simply the milliseconds advanced.
    void init() { m_env.emplace(QDateTime::fromMSecsSinceEpoch(0)); }
    void cleanup() { m_env.reset(); }

    void delaysResumeInTimeOrderOnlyWhenTheClockAdvances()
    {
        QStringList log;
        // Started in an order other than that of their due times, so the order in the log can come
        // only from the clock.
        waitThenRecord(1000, log, QStringLiteral("b"));
        waitThenRecord(10, log, QStringLiteral("a"));
        waitThenRecord(60'000, log, QStringLiteral("c"));
        QVERIFY(log.isEmpty());
        // One millisecond short of the second delay: only the 10 ms one may end.
        m_env->clock.advanceMs(999);
        QCOMPARE(log, QStringList { QStringLiteral("a@10") });
        m_env->clock.advanceMs(60'000);
        QCOMPARE(log,
                 (QStringList { QStringLiteral("a@10"), QStringLiteral("b@1000"),
                                QStringLiteral("c@60000") }));
        // The clock goes on to the end of the advance, 999 + 60,000, and does not stay at the last
        // delay it ended.
        QCOMPARE(m_env->clock.nowMs(), 60'999);
    }

    void periodicTimerTicksEveryIntervalUntilStopped()
    {
        PeriodicTimer timer;
        QList<qint64> ticks;
        connect(&timer, &PeriodicTimer::timeout, this, [&] { ticks.append(m_env->clock.nowMs()); });
        timer.start(10'000);
        m_env->clock.advanceMs(35'000);
        QCOMPARE(ticks, (QList<qint64> { 10'000, 20'000, 30'000 }));
        timer.stop();
        m_env->clock.advanceMs(60'000);
        QCOMPARE(ticks.size(), 3);
        // Stopping also withdraws the wait already armed for 40 s; otherwise it would still be
        // pending on the clock.
        QCOMPARE(m_env->clock.pendingCount(), 0);
    }

    // Ticks are due at start + n intervals: a late one does not push the later ones back, and
    // those missed while one was very late are not made up for in a burst. setNow (the wall time
    // set) moves no tick.
    void periodicTimerKeepsToItsStart()
    {
        PeriodicTimer timer;
        QList<qint64> ticks;
        // Steady time is used because setNow below moves the wall time by a year, which would
        // distort differences taken from nowMs.
        const qint64 start = m_env->clock.steadyMs();
        connect(&timer, &PeriodicTimer::timeout, this,
                [&] { ticks.append(m_env->clock.steadyMs() - start); });
        m_env->clock.setLateness(300);
        // Ticks are due at 1000, 2000 and 3000 and come 300 ms late. The advance to 3200 therefore
        // shows two, with the third still to come at 3300.
        timer.start(1000);
        m_env->clock.advanceMs(3200);
        QCOMPARE(ticks, (QList<qint64> { 1300, 2300 }));
        m_env->clock.setLateness(2700); // the tick armed at 3.3 s, due at 4 s, comes at 6.7 s
        m_env->clock.advanceMs(200);
        // Lateness applies to waits armed after it is set, so the tick already armed for 4000
        // still comes at 6700. The next is then due at 7000, and those of 5000 and 6000 are left
        // out.
        m_env->clock.setLateness(0);
        m_env->clock.setNow(QDateTime::fromMSecsSinceEpoch(0).addYears(1));
        m_env->clock.advanceMs(3900);
        QCOMPARE(ticks, (QList<qint64> { 1300, 2300, 3300, 6700, 7000 }));
    }

    void detachedFailureIsPrintedNotLost()
    {
        // The capture has to exist before the clock moves, as the line is printed while the
        // advance resumes the task.
        ConsoleCapture console;
        detach(failAfter(5), QStringLiteral("Background job"));
        m_env->clock.advanceMs(5);
        QCOMPARE(console.lines(), QStringList { QStringLiteral("Background job failed: boom") });
    }

    void settleReportsTheValueOrTheFailure()
    {
        const auto record
            = [](QCoro::Task<int> task, std::optional<Outcome<int>> &end) -> QCoro::Task<> {
            // settle turns an exception into an Outcome, so this coroutine ends normally in both
            // cases and the caller can look at the result afterwards.
            end.emplace(co_await settle(std::move(task)));
        };
        const auto value = [](qint64 ms) -> QCoro::Task<int> {
            co_await Clock::instance().delay(ms);
            co_return 42;
        };
        std::optional<Outcome<int>> succeeded;
        std::optional<Outcome<int>> failed;
        record(value(5), succeeded);
        record(failAfter(5), failed);
        QVERIFY(!succeeded && !failed);
        m_env->clock.advanceMs(5);
        QVERIFY(succeeded && succeeded->succeeded());
        QCOMPARE(succeeded->value(), 42);
        QVERIFY(!failed->succeeded());
        QCOMPARE(failed->errorText(), QStringLiteral("boom"));
        // The failure keeps its exception type, not just its text.
        QVERIFY_THROWS_EXCEPTION(AppError, failed->rethrow());

        // A task without a value, and printingFailure passing the failure on after its line.
        ConsoleCapture console;
        std::optional<Outcome<>> passedOn;
        // The result is passed as a parameter and not captured: captures live in the lambda
        // object, which is gone after this statement, while the coroutine resumes only when the
        // clock advances.
        [](std::optional<Outcome<>> &end) -> QCoro::Task<> {
            QCoro::Task<> step
                = printingFailure(QStringLiteral("Step: "), failWithoutValueAfter(1));
            end.emplace(co_await settle(std::move(step)));
        }(passedOn);
        m_env->clock.advanceMs(1);
        QVERIFY(passedOn && !passedOn->succeeded());
        QCOMPARE(console.lines(), QStringList { QStringLiteral("Step: boom") });
    }

    void registryKeepsTheFirstInstanceAndRunsHooks()
    {
        QStringList log;
        auto &registry = ServiceRegistry::instance();
        Probe *first = registry.put(std::make_unique<Probe>(log, QStringLiteral("first")));
        // The second probe is dropped in favour of the first, and its onInit is not run, as the
        // log shows.
        Probe *again = registry.put(std::make_unique<Probe>(log, QStringLiteral("second")));
        QCOMPARE(again, first);
        QCOMPARE(registry.find<Probe>()->name(), QStringLiteral("first"));
        QCOMPARE(log, QStringList { QStringLiteral("init first") });

        QPointer<Probe> guard(first);
        QVERIFY(registry.remove<Probe>());
        QCOMPARE(log.last(), QStringLiteral("close first"));
        QCOMPARE(registry.find<Probe>(), nullptr);
        // The registry forgets the service at once, but the object may be deleted later from the
        // event loop, so the test waits for the guarded pointer to clear.
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!registry.remove<Probe>());
    }

    void navigatorStackRules()
    {
        Navigator &nav = Navigator::instance();
        // Checks the model's signals and indexes during every stack change below, so it must stay
        // alive for the whole test.
        QAbstractItemModelTester tester(&nav,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto page = [](const char *kind) { return Route::page(QString::fromLatin1(kind)); };

        nav.replaceAll(page("LaunchPage"));
        nav.replace(page("LaunchPage")); // already current: nothing happens
        QCOMPARE(nav.kinds(), QStringList { QStringLiteral("LaunchPage") });
        nav.replace(page("HomePage"));
        nav.push(page("LoginPage"));
        // Pushing the kind that is already on top adds no second entry.
        nav.push(page("LoginPage"));
        QCOMPARE(nav.kinds(),
                 (QStringList { QStringLiteral("HomePage"), QStringLiteral("LoginPage") }));
        QCOMPARE(nav.topPageIndex(), 1);

        // A dialog over the screens; replacing the topmost entry replaces the dialog itself.
        bool closed = false;
        [](bool &flag) -> QCoro::Task<> {
            co_await Navigator::instance().showDialog(Route::modal(QStringLiteral("HeadPanel")));
            flag = true;
        }(closed);
        QCOMPARE(nav.currentKind(), QStringLiteral("HeadPanel"));
        // The dialog is the current entry, yet the top page index still points at the screen
        // beneath it.
        QCOMPARE(nav.topPageIndex(), 1);
        nav.replace(page("LoginPage2"));
        // Replacing the dialog also ends the wait of whoever showed it, before replace returns.
        QVERIFY(closed);
        QCOMPARE(nav.kinds(),
                 (QStringList { QStringLiteral("HomePage"), QStringLiteral("LoginPage"),
                                QStringLiteral("LoginPage2") }));

        nav.close();
        nav.replaceAll(page("LoginPage"));
        QCOMPARE(nav.kinds(), QStringList { QStringLiteral("LoginPage") });
    }

    void aDialogWaiterResumesOnTheFinishedStack()
    {
        // The natural "await the dialog, then go on": the waiter navigates as it resumes, and its
        // screen lands above the one that replaced the dialog.
        Navigator &nav = Navigator::instance();
        nav.replaceAll(Route::page(RouteKind::homePage));
        QStringList seenOnResume;
        // Runs up to the await, so the dialog is already on the stack when the call returns.
        awaitTheDialogThenPushLogin(seenOnResume);
        nav.replace(Route::page(RouteKind::launchPage));
        // The waiter must find the new screen in place and the dialog gone. If it resumed halfway
        // through the change, its push could land below the replacement.
        QCOMPARE(seenOnResume, (QStringList { RouteKind::homePage, RouteKind::launchPage }));
        QCOMPARE(
            nav.kinds(),
            (QStringList { RouteKind::homePage, RouteKind::launchPage, RouteKind::loginPage }));

        // The same when every entry is replaced.
        nav.replaceAll(Route::page(RouteKind::homePage));
        awaitTheDialogThenPushLogin(seenOnResume);
        nav.replaceAll(Route::page(RouteKind::launchPage));
        QCOMPARE(seenOnResume, QStringList { RouteKind::launchPage });
        QCOMPARE(nav.kinds(), (QStringList { RouteKind::launchPage, RouteKind::loginPage }));
    }

    void dialogsHonourBackAndBarrierRules()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(Route::page(QStringLiteral("LaunchPage")));
        Route locked = Route::modal(QStringLiteral("UpdateDialog"));
        locked.barrierDismissible = false;
        locked.refusesBack = true;
        nav.showDialog(locked);
        // A barrier click names its dialog by route id, not by row, so the id is read from the
        // model; row 1 is the dialog above the launch screen.
        const int id = nav.data(nav.index(1), Navigator::RouteIdRole).toInt();
        nav.back();
        nav.barrierClicked(id);
        QCOMPARE(nav.currentKind(), QStringLiteral("UpdateDialog"));

        // Refusing back and barrier clicks does not protect a dialog from replaceAll.
        nav.replaceAll(Route::page(QStringLiteral("HomePage")));
        nav.showDialog(Route::modal(QStringLiteral("HeadPanel")));
        nav.back();
        QCOMPARE(nav.kinds(), QStringList { QStringLiteral("HomePage") });
        nav.back(); // a screen is never closed by going back
        QCOMPARE(nav.kinds(), QStringList { QStringLiteral("HomePage") });
    }

    void windowKeepsItsSizeWhereItFitsElseTheLargestOfItsProportions_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("position");
        // Null margins stand for a frame not yet reported, for which the typical one is used.
        const QMargins none;
        // Room for the typical frame (4, 40, 4, 4) or the one reported.
        QTest::newRow("1920 x 1080, centred as designed")
            << QRect(0, 0, 1920, 1080) << none << QSize(1728, 972) << QPoint(96, 54);
        QTest::newRow("a second screen to the right")
            << QRect(1920, 0, 2560, 1440) << none << QSize(1728, 972) << QPoint(2336, 234);
        // Centring would give y = (1032 - 972) / 2 = 30, less than the title bar needs, so the
        // window moves down to 40.
        QTest::newRow("1920 x 1080 with a 48 px task bar")
            << QRect(0, 0, 1920, 1032) << none << QSize(1728, 972) << QPoint(96, 40);
        QTest::newRow("1366 x 768 laptop")
            << QRect(0, 0, 1366, 768) << none << QSize(1280, 720) << QPoint(43, 40);
        // The height left is 864 - 44 = 820. Sizes go in steps of 16 x 9, so 91 steps give 1456 x
        // 819.
        QTest::newRow("1920 x 1080 at 125 %")
            << QRect(0, 0, 1536, 864) << none << QSize(1456, 819) << QPoint(40, 40);
        QTest::newRow("1920 x 1080 at 150 %")
            << QRect(0, 0, 1280, 720) << none << QSize(1200, 675) << QPoint(40, 40);
        // The thinner frame leaves 768 - 31 = 737, enough for 81 steps instead of the 80 of the
        // typical frame.
        QTest::newRow("a frame the window system reports")
            << QRect(0, 0, 1366, 768) << QMargins(1, 30, 1, 1) << QSize(1296, 729)
            << QPoint(35, 30);
        QTest::newRow("a tiny screen keeps one step")
            << QRect(0, 0, 10, 10) << none << QSize(16, 9) << QPoint(4, 40);
    }
    void windowKeepsItsSizeWhereItFitsElseTheLargestOfItsProportions()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);
        const WindowFit::Placement placement = WindowFit::place(available, frame);
        QCOMPARE(placement.size, size);
        QCOMPARE(placement.position, position);
        // The proportions stay exact, and the content is scaled by the window's own factor.
        QCOMPARE(placement.size.width() * 972, placement.size.height() * 1728);
        QCOMPARE(placement.scale, size.width() / 1728.0);
        // Leaves out the one-step window of the tiny screen, which cannot fit there with its
        // frame.
        if (size.width() >= 16 * 2) {
            const QMargins around = frame.isNull() ? WindowFit::typicalFrame : frame;
            QVERIFY(
                available.contains(QRect(placement.position, placement.size).marginsAdded(around)));
        }
    }
};

// No GUI application is needed, as nothing is drawn; the core application still provides the event
// loop the registry test waits on.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
