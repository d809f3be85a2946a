// The cross-cutting mechanisms: the virtual clock, detached tasks, the service registry and the
// navigator's stack rules.

#include "core/clock.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/task.h"
#include "test_util.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {
QCoro::Task<> waitThenRecord(qint64 ms, QStringList &log, QString name)
{
    co_await Clock::instance().delay(ms);
    log.append(name + u'@' + QString::number(Clock::instance().nowMs() % 100000));
}

QCoro::Task<int> failAfter(qint64 ms)
{
    co_await Clock::instance().delay(ms);
    throw AppError(QStringLiteral("boom"));
}

class Probe : public Controller
{
    Q_OBJECT
public:
    explicit Probe(QStringList &log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    QString name() const { return m_name; }

protected:
    void onInit() override { m_log.append(QStringLiteral("init ") + m_name); }
    void onClose() override { m_log.append(QStringLiteral("close ") + m_name); }

private:
    QStringList &m_log;
    QString m_name;
};
} // namespace

class TestCore : public QObject
{
    Q_OBJECT
    std::unique_ptr<VirtualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<VirtualClock>(QDateTime::fromMSecsSinceEpoch(0));
        Clock::install(m_clock.get());
    }
    void cleanup()
    {
        Clock::install(nullptr);
        ServiceRegistry::instance().clear();
        Navigator::instance().replaceAll(Route::page(QStringLiteral("Blank")));
    }

    void delaysResumeInTimeOrderOnlyWhenTheClockAdvances()
    {
        QStringList log;
        waitThenRecord(1000, log, QStringLiteral("b"));
        waitThenRecord(10, log, QStringLiteral("a"));
        waitThenRecord(60'000, log, QStringLiteral("c"));
        QVERIFY(log.isEmpty());
        m_clock->advanceMs(999);
        QCOMPARE(log, QStringList{QStringLiteral("a@10")});
        m_clock->advanceMs(60'000);
        QCOMPARE(log, (QStringList{QStringLiteral("a@10"), QStringLiteral("b@1000"), QStringLiteral("c@60000")}));
        QCOMPARE(m_clock->nowMs(), 60'999);
    }

    void periodicTimerTicksEveryIntervalUntilStopped()
    {
        PeriodicTimer timer;
        QList<qint64> ticks;
        connect(&timer, &PeriodicTimer::timeout, this, [&] { ticks.append(m_clock->nowMs()); });
        timer.start(10'000);
        m_clock->advanceMs(35'000);
        QCOMPARE(ticks, (QList<qint64>{10'000, 20'000, 30'000}));
        timer.stop();
        m_clock->advanceMs(60'000);
        QCOMPARE(ticks.size(), 3);
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    void detachedFailureIsPrintedNotLost()
    {
        ConsoleCapture console;
        detach(failAfter(5), QStringLiteral("Background job"));
        m_clock->advanceMs(5);
        QCOMPARE(console.lines(), QStringList{QStringLiteral("Background job failed: boom")});
    }

    void registryKeepsTheFirstInstanceAndRunsHooks()
    {
        QStringList log;
        auto &registry = ServiceRegistry::instance();
        Probe *first = registry.put(std::make_unique<Probe>(log, QStringLiteral("first")));
        Probe *again = registry.put(std::make_unique<Probe>(log, QStringLiteral("second")));
        QCOMPARE(again, first);
        QCOMPARE(registry.find<Probe>()->name(), QStringLiteral("first"));
        QCOMPARE(log, QStringList{QStringLiteral("init first")});

        QPointer<Probe> guard(first);
        QVERIFY(registry.remove<Probe>());
        QCOMPARE(log.last(), QStringLiteral("close first"));
        QCOMPARE(registry.find<Probe>(), nullptr);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!registry.remove<Probe>());
    }

    void navigatorStackRules()
    {
        Navigator &nav = Navigator::instance();
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto page = [](const char *kind) { return Route::page(QString::fromLatin1(kind)); };

        nav.replaceAll(page("LaunchPage"));
        nav.replace(page("LaunchPage")); // already current: nothing happens
        QCOMPARE(nav.kinds(), QStringList{QStringLiteral("LaunchPage")});
        nav.replace(page("HomePage"));
        nav.push(page("LoginPage"));
        nav.push(page("LoginPage"));
        QCOMPARE(nav.kinds(), (QStringList{QStringLiteral("HomePage"), QStringLiteral("LoginPage")}));
        QCOMPARE(nav.topPageIndex(), 1);

        // A dialog over the screens; replacing the topmost entry replaces the dialog itself.
        bool closed = false;
        [](bool &flag) -> QCoro::Task<> {
            co_await Navigator::instance().showDialog(Route::modal(QStringLiteral("HeadPanel")));
            flag = true;
        }(closed);
        QCOMPARE(nav.currentKind(), QStringLiteral("HeadPanel"));
        QCOMPARE(nav.topPageIndex(), 1);
        nav.replace(page("LoginPage2"));
        QVERIFY(closed);
        QCOMPARE(nav.kinds(),
                 (QStringList{QStringLiteral("HomePage"), QStringLiteral("LoginPage"), QStringLiteral("LoginPage2")}));

        nav.close();
        nav.replaceAll(page("LoginPage"));
        QCOMPARE(nav.kinds(), QStringList{QStringLiteral("LoginPage")});
    }

    void dialogsHonourBackAndBarrierRules()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(Route::page(QStringLiteral("LaunchPage")));
        Route locked = Route::modal(QStringLiteral("UpdateDialog"));
        locked.barrierDismissible = false;
        locked.refusesBack = true;
        nav.showDialog(locked);
        const quint64 id = nav.data(nav.index(1), Navigator::RouteIdRole).toULongLong();
        nav.back();
        nav.barrierClicked(id);
        QCOMPARE(nav.currentKind(), QStringLiteral("UpdateDialog"));

        nav.replaceAll(Route::page(QStringLiteral("HomePage")));
        nav.showDialog(Route::modal(QStringLiteral("HeadPanel")));
        nav.back();
        QCOMPARE(nav.kinds(), QStringList{QStringLiteral("HomePage")});
        nav.back(); // a screen is never closed by going back
        QCOMPARE(nav.kinds(), QStringList{QStringLiteral("HomePage")});
    }
};

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
