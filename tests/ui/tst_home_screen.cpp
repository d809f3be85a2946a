// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The home screen, drawn offscreen against the practice server and the student simulator, timing
// on the virtual clock: its lifecycle (the first connection a second after the stored record is
// read; removal letting go of the countdown, the list controllers and the channel), the action
// buttons with their prompt, the connection block, the student card and the system log, the
// timer column and the question list.

#include "../integration/server_access_support.h"
#include "app_driver.h"
#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/settings.h"
#include "ex/picture_provider.h"
#include "home/countdown_logic.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "main.h"
#include "practice_server_process.h"
#include "services/desktop_services.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
// Drives the teacher's home screen through real clicks, keys and pointer moves, and checks what it
// draws, what its logic objects hold, what the server received and which frames the student
// simulator got. One server process serves the whole run, while settings, engine, app driver and
// simulator are built afresh around each test row. A test usually calls openHome, then
// pairStudent, then practiseFirstStudent, each relying on the state the one before it left.
// Countdown and heartbeat time moves by advancing the virtual clock; processes and drawing run in
// real time, so their results are polled with QTRY checks.
const QByteArray k1 = QByteArray(32, 'q');
// The server is started with both values, but the settings written in init carry k1 alone, in
// Base64. A change to k1 therefore reaches both sides through this one constant.
const QByteArray k2 = QByteArray(32, 'Z');
const QString completePath = QStringLiteral("/teacher/unit/complete");
const QString examPath = QStringLiteral("/teacher/exam/pull");

// The clock line as drawn: a transparent space inside each digit pair.
QString clockLine(int seconds)
{
    // The gap is part of the expected string because textOf results are compared with it character
    // by character. For 795 seconds the pairs are "13" and "15", each split by one gap, with a
    // plain " : " between them.
    const QString gap = QStringLiteral("<font color=\"transparent\"> </font>");
    // Padded to two digits because at(0) and at(1) are both read below: 59 seconds gives "00"
    // here. Two digits hold up to 99 minutes, well above the 900 seconds of a full countdown.
    const QString minutes = QStringLiteral("%1").arg(seconds / 60, 2, 10, QLatin1Char('0'));
    const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return minutes.at(0) + gap + minutes.at(1) + QStringLiteral(" : ") + rest.at(0) + gap
        + rest.at(1);
}
} // namespace

// Holds one server for the run and optional or owned pointers for the rest, so that init can
// rebuild them and cleanup can drop them in a chosen order. The app driver is given the engine and
// the environment's clock, so both must exist before it is built.
class TestHomeScreen : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<StudentSimProcess> m_student;
    // The simulator's frame count at the moment pairing was complete. Tests compare later counts
    // with it to see what the home screen sent afterwards.
    int m_framesBefore = 0;
    std::optional<AppDriver> m_app;

    // Looked up through the driver at each call instead of being stored, as the objects behind
    // these accessors go away with the home screen. They need m_app to be set.
    HomeLogic *home() const { return m_app->home(); }
    ExamLogic *exam() const { return m_app->exam(); }
    Countdown *countdown() const { return m_app->homeState()->countdownLogic(); }

    // Moves the clock in one-second steps instead of one jump, so work that falls due each second
    // gets its own advance. Zero seconds moves nothing.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            m_env->clock.advanceMs(1000);
    }

    // From a stored sign-in to the home screen, its record read.
    void openHome()
    {
        // The sign-in has to be stored before launch, since the app is expected to reach the home
        // screen from it without a login step. A non-empty exam code is the sign that the record
        // was read. The clock is not advanced here, which leaves the first connection to the
        // caller.
        signIn();
        m_app->launch();
        QTRY_VERIFY(m_app->homeState());
        QTRY_VERIFY(!home()->examCode().isEmpty());
    }
    // The home screen's first connection, then a student simulator paired with it.
    void pairStudent(const QStringList &options = {})
    {
        // Advances by the full delay whatever the caller has already spent, so the connection is
        // due even if the clock stood one millisecond short of it.
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(home()->connectionStatus(), QStringLiteral("教师端已连接"));
        m_student = std::make_unique<StudentSimProcess>();
        // The simulator needs the exam code and class id from the loaded record to join the same
        // session, so openHome must have run first.
        QVERIFY2(
            m_student->start(m_server.baseUrl(), home()->examCode(), home()->classId(), options),
            qPrintable(m_student->errorString()));
        QTRY_COMPARE(home()->connectionStatus(), QStringLiteral("匹配成功"));
        // The screen may show the pairing before the simulator has its own status frame. Waiting
        // for that frame keeps it from arriving after the count below and passing for a new one.
        QTRY_VERIFY(m_student->frames().contains(QByteArray("{\"type\":\"status\",\"status\":3}")));
        m_framesBefore = int(m_student->frames().size());
    }
    // Pulls the exam with button 1, starts the first student's practice from the roster and
    // waits for the simulator's choice to bring the questions.
    void practiseFirstStudent()
    {
        m_app->click("pullButton");
        QTRY_VERIFY(m_app->item("startButton0"));
        // The button existing is not enough: it is clicked once it is enabled too, as a click on a
        // disabled button would do nothing.
        QTRY_VERIFY(m_app->item("startButton0")->isEnabled());
        m_app->screenshotPerScale(QStringLiteral("home-roster"));
        m_app->click("startButton0");
        QTRY_VERIFY(!exam()->questions().isEmpty());
        // A positive id means that a unit is open; the tests read 0 as none.
        QTRY_VERIFY(home()->unitId() > 0);
        // The questions are the last frame of the start; later frames are the test's own.
        QTRY_VERIFY(!m_student->frames().isEmpty()
                    && m_student->frames().last().startsWith("{\"type\":\"question\""));
    }
    int served(const QString &method, const QString &path)
    {
        m_server.control(QStringLiteral("faults"), {});
        return m_server.requests(method, path);
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test, while init and cleanup run around each test
    // function, and around each row of a data-driven one.
    void initTestCase()
    {
        QVERIFY2(m_server.start(practiceServerOptions(k1, k2)), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), QString::fromLatin1(k1.toBase64()), {} });
        // The server process outlives a test, so its state is reset before the app of the next one
        // can talk to it.
        m_server.control(QStringLiteral("reset"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The window control works on this engine, so it is registered anew for each test, before
        // the driver launches anything.
        Platform::registerWindowControl(std::make_unique<QuickWindowControl>(*m_engine));
        m_app.emplace(*m_engine, m_env->clock);
    }
    void cleanup()
    {
        // Users go before what they use: the driver before its engine, and the environment with
        // its clock last.
        m_student.reset();
        m_app.reset();
        m_engine.reset();
        m_env.reset();
    }

    void firstConnectionASecondAfterLoadAndEverythingReleasedOnRemoval()
    {
        openHome();
        // The pictures prepared while the launch screen checked the login are the ones drawn.
        const PictureProvider *pictures = PictureProvider::on(*m_engine);
        QVERIFY(pictures);
        // Every picture on the page's list was taken by an item, and the check below shows that
        // none is left prepared but undrawn.
        QTRY_COMPARE(pictures->takenCount(), HomePageState::pictures().size());
        QCOMPARE(pictures->preparedCount(), 0);
        // A QPointer turns null when its object is deleted, so these let the test watch the
        // deletion without keeping anything alive.
        const QPointer<HomePageState> state = m_app->homeState();
        const QPointer<Countdown> timer = countdown();
        // Without this check a countdown that was null from the start would satisfy the later test
        // for its deletion.
        QVERIFY(timer);
        QCOMPARE(m_app->textOf("examCodeText"), home()->examCode());
        QCOMPARE(m_app->textOf("connectionStatusText"), QStringLiteral("未连接"));
        m_app->screenshotPerScale(QStringLiteral("home-empty"));

        // One millisecond short of the delay, the connection must not have begun. The real wait
        // gives the event loop time to show a connection made too early.
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs - 1);
        QTest::qWait(50);
        QCOMPARE(home()->connectionStatus(), QStringLiteral("未连接"));
        QVERIFY(!WebSocketService::instance().isConnected());
        pairStudent();
        QCOMPARE(m_app->textOf("connectionStatusText"), QStringLiteral("匹配成功"));
        m_app->screenshotPerScale(QStringLiteral("home-paired"));

        const QPointer<HomeLogic> homeLogic = home();
        const QPointer<ExamLogic> examLogic = exam();
        Navigator::instance().replaceAll(Route::page(RouteKind::loginPage));
        QTRY_VERIFY(!state);
        // Checked without retrying: once the page state is gone, its countdown must be gone and
        // the channel closed. The two logic objects may take a little longer, hence the polling
        // below.
        QVERIFY(!timer);
        QVERIFY(!WebSocketService::instance().isConnected());
        QTRY_VERIFY(!homeLogic && !examLogic);
        // The student is told its teacher went away; no heartbeat follows.
        QVERIFY(m_student->waitForFrames(m_framesBefore + 1));
        const int frames = int(m_student->frames().size());
        // Integer division rounds down, so one second is added to be sure of passing a whole
        // heartbeat period: 2500 ms would give 3 steps. The real wait after it lets a stray frame
        // reach the simulator before the counts are compared.
        advanceSeconds(int(HomeLogic::heartbeatMs / 1000) + 1);
        QTest::qWait(200);
        QCOMPARE(m_student->frames().size(), frames);
    }

    // Covers the status numbers a frame may carry, including one outside the usual set. In this
    // table 0 alone leaves the button enabled; the failed connection has its own test.
    void connectButtonOnlyWhenUnpairedOrFailed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("not connected") << 0 << true;
        QTest::newRow("teacher connected") << 1 << false;
        QTest::newRow("teacher away") << 2 << false;
        QTest::newRow("paired") << 3 << false;
        QTest::newRow("odd status") << 9 << false;
    }
    void connectButtonOnlyWhenUnpairedOrFailed()
    {
        QFETCH(int, status);
        QFETCH(bool, enabled);
        openHome();
        // The frame is handed straight to the service, so no channel is needed. The clock has not
        // reached the first connection, so no status from the server competes with it. The button
        // is compared without polling, which requires it to follow at once.
        WebSocketService::instance().receive(
            QStringLiteral(R"({"type":"status","status":%1})").arg(status));
        QCOMPARE(m_app->item("connectButton")->isEnabled(), enabled);
    }

    void connectButtonReconnectsAfterAFailure()
    {
        openHome();
        // The server cuts the teacher's channel shortly after it opens.
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("drop_teacher_after_ms"), 300 } });
        m_env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(m_app->textOf("connectionStatusText"), QStringLiteral("教师端已连接"));
        QVERIFY(!m_app->item("connectButton")->isEnabled());
        QTRY_VERIFY(!WebSocketService::instance().isConnected());
        // The channel is already down here; moving the clock by one heartbeat period is what
        // brings the screen to notice it and show the failure.
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QTRY_COMPARE(m_app->textOf("connectionStatusText"), QStringLiteral("连接失败"));
        QVERIFY(m_app->item("connectButton")->isEnabled());

        // Done before the click, so that the new channel is not cut as the first one was.
        m_server.control(QStringLiteral("reset"));
        m_app->click("connectButton");
        QTRY_COMPARE(m_app->textOf("connectionStatusText"), QStringLiteral("教师端已连接"));
        QVERIFY(!m_app->item("connectButton")->isEnabled());
    }

    void actionButtonsRaiseOnHoverAndActWithoutAnOpenUnit()
    {
        openHome();
        QQuickWindow *window = m_app->window();
        QQuickItem *pull = m_app->item("pullButton");
        QCOMPARE(QSizeF(pull->width(), pull->height()), QSizeF(405, 110));
        // The pointer starts over the banner, away from every button.
        QTest::mouseMove(window, QPoint(600, 40));
        // One flag per action button in their order on the screen, so the first belongs to
        // pullButton and the last to moreButton.
        QTRY_COMPARE(m_app->homeState()->hoverStates(), QList<bool>(4, false));
        // A point three units under the button's lower edge, where its shadow falls when raised.
        // Grabbing the window before and after the hover gives two colours for the same spot.
        const QPointF below = pull->mapToScene(QPointF(pull->width() / 2, pull->height() + 3));
        const QImage flat = m_app->grab();
        QTest::mouseMove(window, pull->mapToScene(QPointF(100, 50)).toPoint());
        QTRY_COMPARE(m_app->homeState()->hoverStates(),
                     (QList<bool> { true, false, false, false }));
        QTRY_VERIFY(findItem(pull, QStringLiteral("shadow"))->isVisible());
        const QImage raised = m_app->grab();
        // The grabbed image can hold more pixels than the window has units: 3840 pixels for a
        // window 1920 wide give a scale of 2, and the scene point is multiplied by it.
        const qreal scale = raised.width() / qreal(window->width());
        // The spot must darken by more than 8 grey levels out of 255, so a flat value of 240 needs
        // a raised one below 232. The margin keeps small drawing differences from counting as a
        // shadow.
        QVERIFY(qGray(raised.pixel((below * scale).toPoint()))
                < qGray(flat.pixel((below * scale).toPoint())) - 8);
        QTest::mouseMove(window, m_app->item("moreButton")->mapToScene(QPointF(100, 50)).toPoint());
        QTRY_COMPARE(m_app->homeState()->hoverStates(),
                     (QList<bool> { false, false, false, true }));
        QVERIFY(!findItem(pull, QStringLiteral("shadow"))->isVisible());

        // Button 4 says so and opens the records, Escape closes them; button 3 with no open unit
        // does nothing at all.
        const int reports = served(QStringLiteral("POST"), completePath);
        ConsoleCapture console;
        const int logs = home()->logs()->rowCount();
        m_app->click("moreButton");
        // The printed number counts from zero, so the fourth button reports 3.
        QTRY_COMPARE(console.lines(), QStringList { QStringLiteral("Button 3 clicked!") });
        QTRY_COMPARE(AppDriver::kinds().constLast(), RouteKind::recordsPage);
        m_app->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(AppDriver::kinds().constLast(), RouteKind::homePage);
        m_app->click("stopButton");
        // There is no event to wait for when nothing should happen, so a short real wait gives an
        // unwanted report or log line the chance to show up.
        QTest::qWait(100);
        QCOMPARE(home()->logs()->rowCount(), logs);
        QCOMPARE(home()->unitId(), 0);
        QCOMPARE(served(QStringLiteral("POST"), completePath), reports);

        // Button 2's face follows the countdown: running, paused, running, reset.
        QQuickItem *timerButton = m_app->item("timerButton");
        // Reads the file name alone, so the checks do not depend on where the pictures are stored.
        const auto face = [&] { return timerButton->property("face").toUrl().fileName(); };
        // A pixel of the picture drawn as the face, near its lower left corner.
        const auto facePixel = [&] {
            return colourAt(m_app->grab(), window,
                            timerButton->mapToScene({ 12, timerButton->height() - 12 }));
        };
        QCOMPARE(face(), QStringLiteral("exam_btn_bg2_1.png"));
        // Sampled before the countdown has been started. The bg2_1 picture is shown while the
        // clock is idle, paused or reset, and bg2_2 while it runs, when the label offers to pause.
        const QColor runningFace = facePixel();
        m_app->click(timerButton);
        QTRY_COMPARE(face(), QStringLiteral("exam_btn_bg2_2.png"));
        QTRY_VERIFY(facePixel() != runningFace); // the new picture is read and drawn
        QCOMPARE(timerButton->property("label").toString(), QStringLiteral("暂停计时"));
        m_app->click(timerButton);
        QTRY_COMPARE(face(), QStringLiteral("exam_btn_bg2_1.png"));
        // Reached with Tab from the button before it, and pressed with Space.
        m_app->item("pullButton")->forceActiveFocus();
        m_app->pressKey(Qt::Key_Tab);
        QTRY_VERIFY(timerButton->hasActiveFocus());
        m_app->pressKey(Qt::Key_Space);
        QTRY_COMPARE(face(), QStringLiteral("exam_btn_bg2_2.png"));
        countdown()->reset();
        QTRY_COMPARE(face(), QStringLiteral("exam_btn_bg2_1.png"));

        // Button 1 with no open unit pulls at once and resets the countdown; no prompt.
        m_app->click(timerButton);
        // Lets the clock run off its full value first; otherwise the comparison with fullSeconds
        // below would hold even without a reset.
        advanceSeconds(3);
        m_app->click("pullButton");
        QTRY_VERIFY(Navigator::instance().kinds().contains(RouteKind::studentsDialog));
        QVERIFY(!Navigator::instance().kinds().contains(RouteKind::promptDialog));
        QCOMPARE(countdown()->remainingSeconds(), Countdown::fullSeconds);
        QVERIFY(!countdown()->isRunning());
    }

    // Each row gives an answer and its expected outcome. "Yes" reports the unit, pulls and closes
    // it; "no" pulls but keeps the unit open; a click outside the prompt does neither. An empty
    // answer stands for that click.
    void buttonOneAsksWhetherTheStudentHasFinished_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("reportFails");
        QTest::addColumn<bool>("pulled");
        QTest::addColumn<bool>("unitClosed");
        QTest::newRow("yes") << QStringLiteral("promptYes") << false << true << true;
        QTest::newRow("no") << QStringLiteral("promptNo") << false << true << false;
        QTest::newRow("yes, report fails") << QStringLiteral("promptYes") << true << false << false;
        QTest::newRow("closed outside") << QString() << false << false << false;
    }
    void buttonOneAsksWhetherTheStudentHasFinished()
    {
        QFETCH(QString, answer);
        QFETCH(bool, reportFails);
        QFETCH(bool, pulled);
        QFETCH(bool, unitClosed);
        openHome();
        pairStudent({ QStringLiteral("--select-delay-ms"), QStringLiteral("0") });
        practiseFirstStudent();
        // Kept so that the rows which leave the unit open can check that it is still the same
        // unit, not just some open one.
        const qint64 unit = home()->unitId();
        m_app->click("timerButton");
        // After a minute 840 of the 900 seconds remain, so a reset can be told from a countdown
        // that was never touched.
        advanceSeconds(60);
        if (reportFails)
            m_server.control(QStringLiteral("faults"),
                             { { QStringLiteral("fail_paths"), QJsonArray { completePath } } });
        const int pulls = served(QStringLiteral("GET"), examPath);
        const int reports = served(QStringLiteral("POST"), completePath);

        m_app->click("pullButton");
        QTRY_VERIFY(m_app->item("promptDialog"));
        QCOMPARE(m_app->textOf("promptTitle"), QStringLiteral("提示"));
        QCOMPARE(m_app->textOf("promptMessage"), QStringLiteral("考生是否已完成当前答题？"));
        if (QTest::currentDataTag() == QByteArray("yes"))
            m_app->screenshotPerScale(QStringLiteral("home-prompt"));
        if (answer.isEmpty()) {
            m_app->clickTopBarrier();
        } else {
            m_app->click(m_app->item(answer));
        }
        QTRY_VERIFY(!m_app->item("promptDialog"));
        const bool yes = answer == QStringLiteral("promptYes");
        // The expected totals are the counts from before the click plus 0 or 1. For "no" that
        // means the same number of reports and one more pull.
        QTRY_COMPARE(served(QStringLiteral("POST"), completePath), reports + (yes ? 1 : 0));
        QTRY_COMPARE(served(QStringLiteral("GET"), examPath), pulls + (pulled ? 1 : 0));
        QTRY_COMPARE(home()->unitId(), unitClosed ? 0 : unit);
        // Stopped with its summary while the report failed; reset after a pull.
        QCOMPARE(countdown()->isStopped(), yes && !pulled);
        QCOMPARE(m_app->item("usedTimeText")->isVisible(), yes && !pulled);
        if (pulled) {
            QTRY_COMPARE(countdown()->remainingSeconds(), Countdown::fullSeconds);
            QTRY_VERIFY(Navigator::instance().kinds().contains(RouteKind::studentsDialog));
            QTRY_VERIFY(m_app->item("startButton0"));
            // The new pull shows the finished unit in the student's counts only after "是".
            QCOMPARE(home()->dataSource()->students().at(0).practiced.toInt(), yes ? 1 : 0);
            if (!yes)
                m_app->screenshotPerScale(QStringLiteral("home-practice-roster"));
        }
    }

    void timerColumnShowsClockSummaryAndSegments()
    {
        // Follows one practice from a full clock through two segments, a pause, a stop and a
        // reset, checking the drawn column at each stage.
        openHome();
        QQuickWindow *window = m_app->window();
        pairStudent({ QStringLiteral("--select-delay-ms"), QStringLiteral("0") });
        practiseFirstStudent();
        QCOMPARE(m_app->textOf("clockText"), clockLine(900));
        QVERIFY(!m_app->item("usedTimeText")->isVisible());
        QCOMPARE(m_app->item("segmentList")->property("count").toInt(), 0);

        m_app->click("timerButton");
        advanceSeconds(75);
        m_app->click("segmentButton");
        advanceSeconds(30);
        m_app->click("segmentButton");
        QTRY_COMPARE(m_app->item("segmentList")->property("count").toInt(), 2);
        QQuickItem *list = m_app->item("segmentList");
        // Each segment holds the time since the previous mark, not since the start: 75 seconds
        // read 1:15, and the next 30 read 0:30. Together they take 105 from 900, which leaves the
        // 795 expected on the clock.
        QCOMPARE(countdown()->segments()->texts(),
                 (QStringList { QStringLiteral("1:15"), QStringLiteral("0:30") }));
        // The count comes from the list's property; finding the second row shows that it was also
        // created as an item.
        QVERIFY(findItem(list, QStringLiteral("segmentRow1")));
        QCOMPARE(m_app->textOf("clockText"), clockLine(795));

        // Paused: no summary. Stopped: the used time, without leading zeros.
        m_app->click("timerButton");
        QVERIFY(!m_app->item("usedTimeText")->isVisible());
        m_app->click("stopButton");
        // The unit closes after a round trip to the server, so the id is polled before the summary
        // is checked. The 105 seconds used appear as 1 minute 45.
        QTRY_COMPARE(home()->unitId(), 0);
        QVERIFY(m_app->item("usedTimeText")->isVisible());
        QCOMPARE(m_app->textOf("usedTimeText"), QStringLiteral("本次共用时1分45秒"));
        m_app->screenshotPerScale(QStringLiteral("home-stopped"));
        // Everything of the right panel lies inside the window.
        QQuickItem *right = m_app->item("rightPanel");
        // childrenRect is in the panel's own coordinates, so it is mapped to the scene before
        // being compared with the window. The failure message prints the mapped rectangle.
        const QRectF inWindow = right->mapRectToScene(right->childrenRect());
        QVERIFY2(QRectF(0, 0, window->width(), window->height()).contains(inWindow),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(inWindow.x())
                                .arg(inWindow.y())
                                .arg(inWindow.width())
                                .arg(inWindow.height())));
        for (const char *name : { "timerBox", "segmentList", "questionList" }) {
            QQuickItem *part = m_app->item(name);
            const QRectF rect = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
            // Each part must end at least 16 units above the window's lower edge; the name passed
            // as the message tells which one did not.
            QVERIFY2(rect.bottom() <= window->height() - 16, name);
        }

        countdown()->reset();
        QTRY_COMPARE(m_app->item("segmentList")->property("count").toInt(), 0);
        QVERIFY(!m_app->item("usedTimeText")->isVisible());
        QCOMPARE(m_app->textOf("clockText"), clockLine(900));
    }

    // 841 seconds off 900 leave 59, which checks the padded "00" minutes. 901 is one second past
    // the end, and the clock must stay at 0 instead of going below it.
    void clockReadsItsDigitPairs_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("remaining");
        QTest::newRow("full") << 0 << 900;
        QTest::newRow("59 left") << 841 << 59;
        QTest::newRow("run out") << 901 << 0;
    }
    void clockReadsItsDigitPairs()
    {
        QFETCH(int, elapsed);
        QFETCH(int, remaining);
        openHome();
        // Started directly on the countdown, as the digits can be checked without a student or an
        // open unit.
        countdown()->startOrResume();
        advanceSeconds(elapsed);
        // The cast is there because QCOMPARE wants both sides to have the same type.
        QTRY_COMPARE(countdown()->remainingSeconds(), qint64(remaining));
        QCOMPARE(m_app->textOf("clockText"), clockLine(remaining));
        // Run out is not a stop: no summary.
        QVERIFY(!m_app->item("usedTimeText")->isVisible());
    }

    void questionCardsFollowTheCurrentQuestion()
    {
        openHome();
        QVERIFY(m_app->item("questionPlaceholder")->isVisible());
        QVERIFY(!m_app->item("questionList")->isVisible());
        pairStudent({ QStringLiteral("--select-delay-ms"), QStringLiteral("0") });
        practiseFirstStudent();
        QTRY_VERIFY(m_app->item("questionList")->isVisible());
        QVERIFY(!m_app->item("questionPlaceholder")->isVisible());
        QQuickItem *list = m_app->item("questionList");
        // The test goes on to click the card at index 3, which needs at least four questions.
        QVERIFY(list->property("count").toInt() >= 4);

        // The student block shows the student; a long value wraps instead of being cut.
        QCOMPARE(m_app->textOf("studentNameValue"), exam()->studentName());
        QQuickItem *desc = m_app->item("jobDescValue");
        QVERIFY(desc->property("lineCount").toInt() > 1);
        QVERIFY(desc->property("truncated").toBool() == false);

        const QString code = home()->examCode();
        // Taken before the click, so that mid(before) below holds just the frames the clicks
        // caused.
        const int before = int(m_student->frames().size());
        QQuickItem *card = nullptr;
        // Brought into view by hand first (ListView.Beginning), so a click can reach it.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 3), Q_ARG(int, 0));
        // A ListView creates items for the rows in or near its view, so card 3 may not exist until
        // the list has moved. The extra parentheses mark the assignment inside the check as
        // intended.
        QTRY_VERIFY((card = findItem(list, QStringLiteral("questionCard3"))));
        m_app->click(card);
        QTRY_COMPARE(exam()->currentIndex(), 3);
        QCOMPARE(exam()->highlightedIndexes(), QList<int> { 3 });
        // Compared byte for byte with the received frame, so field order and spacing count as well
        // as the values. Comparing the whole tail of the list also shows that the click sent
        // nothing else.
        const QByteArray animate = "{\"type\":\"animate\",\"code\":\"" + code.toUtf8()
            + "\",\"user_type\":\"teacher\",\"status\":3,\"message\":\"3\"}";
        QVERIFY(m_student->waitForFrames(before + 1));
        QCOMPARE(m_student->frames().mid(before), QByteArrayList { animate });
        // The card comes to the middle of the list, and its ground turns light blue.
        QTRY_VERIFY(exam()->hasScrolledToSelection());
        // The card counts as centred when its middle is within 2 units of the list's middle. Near
        // the end the list cannot scroll that far, so resting at the bottom is accepted: content
        // 2000 high in a list of 600 gives a maxY of 1400, and 1399 is enough.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QRectF rect
                    = card->mapRectToItem(list, QRectF(0, 0, card->width(), card->height()));
                const qreal maxY = list->property("contentHeight").toReal() - list->height();
                const bool atEnd = list->property("contentY").toReal() >= maxY - 1;
                return atEnd || qAbs(rect.center().y() - list->height() / 2) < 2;
            }(),
            3000);
        QQuickItem *face = findItem(card, QStringLiteral("questionFace"));
        // The value is in alpha, red, green, blue order: fully opaque, then EA, F7, FE.
        QCOMPARE(face->property("color").value<QColor>().rgba(), 0xFFEAF7FEu);
        m_app->screenshotPerScale(QStringLiteral("home-practice"));

        // The same card again: told again.
        m_app->click(card);
        // The current index does not change with this click, so a second identical frame shows
        // that sending follows the click and not a change of index.
        QVERIFY(m_student->waitForFrames(before + 2));
        QCOMPARE(m_student->frames().mid(before), (QByteArrayList { animate, animate }));
    }
};

// Supplies the main function that creates the application and runs the slots. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
