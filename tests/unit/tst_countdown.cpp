// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The countdown on the virtual clock, with no channel: its states, ticks, segments and log entries
// for scripted actions, its three streams, and the segment texts. Each mirrored action shows as
// one "WebSocket is not connected" line; the frames themselves are checked in
// tst_countdown_channel.

#include "channel/web_socket_service.h"
#include "core/console.h"
#include "home/countdown_logic.h"
#include "home/log_model.h"
#include "test_environment.h"
#include "test_util.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString notConnected = QStringLiteral("WebSocket is not connected");

// What one listener heard, in order, as "tick 899", "running true", "segments 0:00|1:15",
// and "<name> ended".
struct Heard
{
    QStringList events;

    void listenTo(Countdown &countdown, QObject *owner)
    {
        note(
            countdown.tickStream().listen(
                owner, [this](qint64 seconds) { events << u"tick "_s + QString::number(seconds); }),
            QStringLiteral("tick"));
        note(countdown.runningStream().listen(owner,
                                              [this](bool running) {
                                                  events << (running ? u"running true"_s
                                                                     : u"running false"_s);
                                              }),
             QStringLiteral("running"));
        note(countdown.segmentsStream().listen(
                 owner,
                 [this](const QStringList &texts) { events << u"segments "_s + texts.join(u'|'); }),
             QStringLiteral("segments"));
    }
    void note(BroadcastSubscription *subscription, const QString &name)
    {
        QObject::connect(subscription, &BroadcastSubscription::ended,
                         [this, name] { events << name + u" ended"_s; });
    }
};
} // namespace

class TestCountdown : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    std::optional<LogModel> m_log;

    // Runs a script of actions separated by ", ": "start" (the start/pause toggle), "mark",
    // "reset", "stop ID" (waits for the report, which fails with no server), and "+S" (S seconds,
    // fractions allowed, on the virtual clock).
    void run(Countdown &countdown, const QString &script)
    {
        for (const QString &step : script.split(QStringLiteral(", "))) {
            if (step == u"start")
                countdown.startOrResume();
            else if (step == u"mark")
                countdown.markSegment();
            else if (step == u"reset")
                countdown.reset();
            else if (step.startsWith(u"stop "))
                failureOf(countdown.stop(step.mid(5).toLongLong()));
            else if (step.startsWith(u'+'))
                m_env->clock.advanceMs(qRound64(step.mid(1).toDouble() * 1000));
            else
                QFAIL(qPrintable(u"unknown step "_s + step));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_env.emplace();
        m_log.emplace();
    }
    void cleanup()
    {
        m_log.reset();
        m_env.reset();
    }

    void scriptedActions_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("state"); // running, paused/ready/run out (idle), stopped
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("logs"); // oldest first
        QTest::addColumn<int>("sent"); // mirrored actions
        const QString started = QStringLiteral("开始计时");
        const QString paused = QStringLiteral("暂停计时");
        const QString marked = QStringLiteral("标记分段计时");
        const QString stopped7 = QStringLiteral("停止计时 - 单元ID: 7");
        const QStringList none;
        // clang-format off
        QTest::newRow("marking at once records 0:00") << "start, mark" << qint64(900) << "running"
            << QStringList { u"0:00"_s } << QStringList { started, marked } << 2;
        QTest::newRow("75 s then 30 s") << "start, +75, mark, +30, mark" << qint64(795) << "running"
            << QStringList { u"1:15"_s, u"0:30"_s } << QStringList { started, marked, marked } << 3;
        QTest::newRow("pausing and resuming keep time and segments")
            << "start, +10, mark, start, +60, start, +20, mark" << qint64(870) << "running"
            << QStringList { u"0:10"_s, u"0:20"_s } << QStringList { started, marked, paused, started, marked } << 5;
        QTest::newRow("a resumed start counts a fresh second") << "start, +1.5, start, start, +0.7"
            << qint64(899) << "running" << none << QStringList { started, paused, started } << 3;
        QTest::newRow("the fresh second ends") << "start, +1.5, start, start, +1" << qint64(898)
            << "running" << none << QStringList { started, paused, started } << 3;
        QTest::newRow("marking while paused") << "start, +10, start, mark" << qint64(890) << "idle"
            << none << QStringList { started, paused, marked } << 3;
        QTest::newRow("0 after 900 s, still running") << "start, +900" << qint64(0) << "running"
            << none << QStringList { started } << 1;
        QTest::newRow("runs out one tick later") << "start, +901" << qint64(0) << "idle"
            << none << QStringList { started } << 1;
        QTest::newRow("marking when run out") << "start, +901, mark" << qint64(0) << "idle"
            << none << QStringList { started, marked } << 2;
        QTest::newRow("starting when run out runs one tick") << "start, +901, start, +1" << qint64(0)
            << "idle" << none << QStringList { started, started } << 2;
        QTest::newRow("stop") << "start, +60, mark, stop 7" << qint64(840) << "stopped"
            << QStringList { u"1:00"_s } << QStringList { started, marked, stopped7 } << 3;
        QTest::newRow("start refused when stopped") << "start, +60, stop 7, start, +5" << qint64(840)
            << "stopped" << none << QStringList { started, stopped7 } << 2;
        QTest::newRow("stopping when paused") << "start, +60, start, stop 7" << qint64(840)
            << "stopped" << none << QStringList { started, paused, stopped7 } << 3;
        QTest::newRow("marking when stopped") << "start, +3, stop 7, mark" << qint64(897) << "stopped"
            << none << QStringList { started, stopped7, marked } << 3;
        QTest::newRow("stop 0 and below are ignored") << "start, +3, stop 0, stop -2" << qint64(897)
            << "running" << none << QStringList { started } << 1;
        QTest::newRow("reset when ready") << "reset" << qint64(900) << "idle" << none << none << 1;
        QTest::newRow("reset when running") << "start, +30, mark, reset, +5" << qint64(900) << "idle"
            << none << QStringList { started, marked } << 3;
        QTest::newRow("reset when paused") << "start, +30, mark, start, reset" << qint64(900) << "idle"
            << none << QStringList { started, marked, paused } << 4;
        QTest::newRow("reset when run out") << "start, +901, reset" << qint64(900) << "idle"
            << none << QStringList { started } << 2;
        QTest::newRow("reset when stopped, then start again")
            << "start, +30, mark, stop 7, reset, start, +2, mark" << qint64(898) << "running"
            << QStringList { u"0:02"_s } << QStringList { started, marked, stopped7, started, marked } << 6;
        // clang-format on
    }
    void scriptedActions()
    {
        QFETCH(QString, script);
        QFETCH(qint64, remaining);
        QFETCH(QString, state);
        QFETCH(QStringList, segments);
        QFETCH(QStringList, logs);
        QFETCH(int, sent);

        Countdown countdown(WebSocketService::instance(), *m_log);
        QAbstractItemModelTester tester(countdown.segments(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        ConsoleCapture console;
        run(countdown, script);

        QCOMPARE(countdown.remainingSeconds(), remaining);
        QCOMPARE(countdown.isRunning(), state == u"running");
        QCOMPARE(countdown.isStopped(), state == u"stopped");
        QCOMPARE(countdown.isFinished(), state == u"stopped");
        QTRY_COMPARE(countdown.segments()->texts(), segments);
        QCOMPARE(countdown.segments()->rowCount(), segments.size());
        QCOMPARE(loggedMessages(*m_log), logs);
        QCOMPARE(console.lines().count(notConnected), sent);
        QCOMPARE(countdown.totalSeconds(), qint64(900));
    }

    // Every tick comes late, as on a busy UI thread: the countdown still follows the clock, so 900
    // late ticks end at 0:00 exactly 900 s after the start (plus the one tick's lateness), with the
    // segments and the used time right; no second is shown twice or lost.
    void lateTicksKeepTheTime_data()
    {
        QTest::addColumn<qint64>("lateMs");
        QTest::newRow("on time") << qint64(0);
        QTest::newRow("300 ms late") << qint64(300);
        QTest::newRow("900 ms late") << qint64(900);
    }
    void lateTicksKeepTheTime()
    {
        QFETCH(qint64, lateMs);
        m_env->clock.setLateness(lateMs);
        Countdown countdown(WebSocketService::instance(), *m_log);
        QList<qint64> shown;
        connect(&countdown, &Countdown::stateChanged, this, [&] {
            if (shown.isEmpty() || shown.last() != countdown.remainingSeconds())
                shown.append(countdown.remainingSeconds());
        });
        const qint64 start = m_env->clock.steadyMs();
        countdown.startOrResume();
        m_env->clock.advanceMs(75'000 + lateMs);
        countdown.markSegment();
        QCOMPARE(countdown.remainingSeconds(), qint64(825));
        m_env->clock.advanceMs(825'000 - 1 - lateMs);
        QCOMPARE(countdown.remainingSeconds(), qint64(1)); // not yet: 900 s less a millisecond
        m_env->clock.advanceMs(1 + lateMs);
        QCOMPARE(countdown.remainingSeconds(), qint64(0));
        QCOMPARE(m_env->clock.steadyMs() - start, 900'000 + lateMs);
        countdown.markSegment();
        QCOMPARE(countdown.segmentDurations(), (QList<qint64> { 75, 825 }));
        QVERIFY(countdown.isRunning());
        m_env->clock.advanceMs(1000);
        QVERIFY(!countdown.isRunning()); // run out one second later
        // Every second from 900 down to 0 shown once, in order.
        QCOMPARE(shown.size(), 901);
        QCOMPARE(shown.first(), qint64(900));
        QCOMPARE(shown.last(), qint64(0));
    }

    // A tick more than a second late shows the time as it is; the next ones are on their
    // seconds again, and paused time never counts.
    void aVeryLateTickShowsTheTimeAsItIs()
    {
        Countdown countdown(WebSocketService::instance(), *m_log);
        countdown.startOrResume();
        m_env->clock.advanceMs(1500);
        QCOMPARE(countdown.remainingSeconds(), qint64(899));
        // The tick of second 2 comes on time; the one it arms, of second 3, comes 2.5 s late.
        m_env->clock.setLateness(2500);
        m_env->clock.advanceMs(500);
        QCOMPARE(countdown.remainingSeconds(), qint64(898));
        m_env->clock.setLateness(0);
        m_env->clock.advanceMs(3499);
        QCOMPARE(countdown.remainingSeconds(), qint64(898)); // still waiting at 5.499 s
        m_env->clock.advanceMs(1); // it comes at 5.5 s, showing the time as it is
        QCOMPARE(countdown.remainingSeconds(), qint64(895));
        m_env->clock.advanceMs(500); // the tick of second 6, on time again
        QCOMPARE(countdown.remainingSeconds(), qint64(894));
        countdown.startOrResume(); // paused at 6 s
        m_env->clock.advanceMs(60'000);
        countdown.startOrResume();
        m_env->clock.advanceMs(1000);
        QCOMPARE(countdown.remainingSeconds(), qint64(893));
    }

    void streamsReachThePresentListenersLaterAndInOrder()
    {
        Countdown countdown(WebSocketService::instance(), *m_log);
        QObject owner;
        Heard early;
        early.listenTo(countdown, &owner);

        countdown.startOrResume();
        m_env->clock.advanceMs(2000);
        countdown.markSegment();
        QVERIFY(early.events.isEmpty()); // not while the adding call runs
        Heard late;
        late.listenTo(countdown, &owner);
        countdown.startOrResume();
        countdown.reset();

        const QStringList expected { u"running true"_s,  u"tick 899"_s,      u"tick 898"_s,
                                     u"segments 0:02"_s, u"running false"_s, u"running false"_s,
                                     u"tick 900"_s,      u"segments "_s,     u"tick ended"_s,
                                     u"running ended"_s, u"segments ended"_s };
        countdown.release();
        QTRY_COMPARE(early.events, expected);
        QCOMPARE(late.events, expected.mid(4));
        // Released: no ticks any more, and nothing is heard.
        QCOMPARE(m_env->clock.pendingCount(), 0);
        countdown.startOrResume();
        m_env->clock.advanceMs(3000);
        QCoreApplication::processEvents();
        QCOMPARE(early.events, expected);
    }

    void withoutItsLogNothingIsLogged()
    {
        auto *log = new LogModel;
        Countdown countdown(WebSocketService::instance(), *log);
        delete log;
        countdown.startOrResume();
        countdown.markSegment();
        QVERIFY(countdown.isRunning());
    }

    void segmentTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0:00";
        QTest::newRow("5") << qint64(5) << "0:05";
        QTest::newRow("59") << qint64(59) << "0:59";
        QTest::newRow("60") << qint64(60) << "1:00";
        QTest::newRow("75") << qint64(75) << "1:15";
        QTest::newRow("600") << qint64(600) << "10:00";
        QTest::newRow("900") << qint64(900) << "15:00";
    }
    void segmentTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(Countdown::formatSegment(seconds), text);
    }
};

QTEST_MAIN(TestCountdown)
#include "tst_countdown.moc"
