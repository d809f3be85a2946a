// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The home screen from the keyboard, drawn offscreen against the practice server and the student
// simulator, timing on the virtual clock: a practice run by keys leaves the same frames, system
// log and screens as one run by clicks; no key acts while a dialog or another screen is in front
// or a text field has the typing; the overview of the keys opens with F1 or ? and closes like a
// dialog; the buttons' tips name their keys and keep their accessible names.

#include "core/console.h"
#include "core/navigator.h"
#include "home/countdown_logic.h"
#include "home/exam_logic.h"
#include "home/home_keys.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "home/log_model.h"
#include "test_util.h"
#include "whole_app.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');
const QString completePath = QStringLiteral("/teacher/unit/complete");
const QString examPath = QStringLiteral("/teacher/exam/pull");

using Action = HomeKeys::Action;

// One step of a practice: an action, the key that does it, and the virtual seconds let pass
// after it.
struct Step
{
    Action action;
    QKeyCombination key;
    int secondsAfter = 0;
};

// What a practice leaves behind, from the moment its questions are shown.
struct Trace
{
    QByteArrayList frames; // every frame the student received
    QStringList log; // the system log, oldest first
    int buttonFourPresses = 0;
    int reports = 0; // units reported as completed
    QStringList screens;
    QList<int> segments;
    bool operator==(const Trace &) const = default;
};

// The items named `name` under `root`, in the order they are drawn.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        found += itemsNamed(child, name);
    }
    return found;
}

QString describe(const Trace &trace)
{
    QString text = QStringLiteral("frames:\n");
    for (const QByteArray &frame : trace.frames)
        text += QString::fromUtf8(frame) + u'\n';
    text += QStringLiteral("log: ") + trace.log.join(QStringLiteral(" | "));
    text += QStringLiteral("\nbutton 4: %1, reports: %2, screens: %3")
                .arg(trace.buttonFourPresses)
                .arg(trace.reports)
                .arg(trace.screens.join(u' '));
    return text;
}
} // namespace

class TestHomeKeys : public QObject
{
    Q_OBJECT
    WholeApp m_whole;

    AppDriver *app() { return &m_whole.driver(); }

    HomeLogic *home() { return app()->home(); }
    ExamLogic *exam() { return app()->exam(); }
    Countdown *countdown() { return app()->homeState()->countdownLogic(); }

    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            m_whole.env->clock.advanceMs(1000);
    }
    void press(QKeyCombination key) { QTest::keySequence(app()->window(), QKeySequence(key)); }
    int served(const QString &method, const QString &path)
    {
        m_whole.server.control(QStringLiteral("faults"), {});
        return m_whole.server.requests(method, path);
    }

    // From a stored sign-in to the home screen, paired with the student simulator.
    void openPairedHome()
    {
        signIn();
        app()->launch();
        QTRY_VERIFY(app()->homeState());
        QTRY_VERIFY(!home()->examCode().isEmpty());
        m_whole.env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(home()->connectionStatus(), QStringLiteral("教师端已连接"));
        m_whole.student = std::make_unique<StudentSimProcess>();
        QVERIFY2(
            m_whole.student->start(m_whole.server.baseUrl(), home()->examCode(), home()->classId(),
                                   { QStringLiteral("--select-delay-ms"), QStringLiteral("0") }),
            qPrintable(m_whole.student->errorString()));
        QTRY_COMPARE(home()->connectionStatus(), QStringLiteral("匹配成功"));
    }
    // The roster, open, starts the first student's practice; waits for the questions to be shown
    // and sent.
    void startFirstStudentFromTheRoster()
    {
        QTRY_VERIFY(app()->item("startButton0") && app()->item("startButton0")->isEnabled());
        app()->click("startButton0");
        QTRY_VERIFY(!exam()->questions().isEmpty());
        QTRY_VERIFY(home()->unitId() > 0);
        QTRY_VERIFY(!m_whole.student->frames().isEmpty()
                    && m_whole.student->frames().last().startsWith("{\"type\":\"question\""));
    }
    // The card of question `index`, brought into the list's view by hand (as a teacher scrolls
    // to it) so that a click reaches it; null when it never shows.
    QQuickItem *cardInView(int index)
    {
        QQuickItem *list = app()->item("questionList");
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        QQuickItem *card = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (card = findItem(list, QStringLiteral("questionCard%1").arg(index))); },
            3000);
        return shown ? card : nullptr;
    }
    // Waits until the list has brought the chosen card to its middle and stopped moving.
    void waitForTheListToSettle()
    {
        QObject *scroller
            = app()->item("questionList")->findChild<QObject *>(QStringLiteral("questionScroller"));
        QVERIFY(scroller);
        QTRY_VERIFY(exam()->hasScrolledToSelection());
        QTRY_VERIFY(!scroller->property("running").toBool());
    }
    // Whether the card of the current question lies wholly inside the list's view.
    bool currentCardInView()
    {
        QQuickItem *list = app()->item("questionList");
        QQuickItem *card
            = findItem(list, QStringLiteral("questionCard%1").arg(exam()->currentIndex()));
        if (!card)
            return false;
        const QRectF rect = card->mapRectToItem(list, QRectF(0, 0, card->width(), card->height()));
        return rect.top() >= -1 && rect.bottom() <= list->height() + 1;
    }
    // Does `step` as a teacher at the mouse would: the button, the segment button, or a click
    // on the card of the question after or before the current one.
    void click(const Step &step)
    {
        switch (step.action) {
        case Action::ToggleCountdown:
            app()->click("timerButton");
            break;
        case Action::MarkSegment:
            app()->click("segmentButton");
            break;
        case Action::StopUnit:
            app()->click("stopButton");
            break;
        case Action::NextQuestion:
        case Action::PreviousQuestion: {
            const int offset = step.action == Action::NextQuestion ? 1 : -1;
            app()->click(cardInView(exam()->currentIndex() + offset));
            break;
        }
        case Action::PullExam:
            app()->click("pullButton");
            break;
        case Action::OpenRecords:
            app()->click("moreButton");
            break;
        case Action::ShowKeys:
            QFAIL("the overview has no button");
        }
    }

    // One practice, by clicks or by keys: the exam pulled, the first student's questions shown,
    // then `steps`, then the next pull; what it left in `trace`.
    void practise(bool byKeys, const QList<Step> &steps, Trace &trace)
    {
        openPairedHome();
        ConsoleCapture console;
        const int reports = served(QStringLiteral("POST"), completePath);
        byKeys ? press(Qt::ControlModifier | Qt::Key_N) : app()->click("pullButton");
        startFirstStudentFromTheRoster();
        const int framesBefore = int(m_whole.student->frames().size());
        const int logBefore = home()->logs()->rowCount();
        for (const Step &step : steps) {
            byKeys ? press(step.key) : click(step);
            if (step.action == Action::StopUnit)
                QTRY_COMPARE(home()->unitId(), 0);
            // The records open over the screen; Escape brings the practice back.
            if (step.action == Action::OpenRecords) {
                QTRY_COMPARE(app()->kinds().constLast(), RouteKind::recordsPage);
                app()->pressKey(Qt::Key_Escape);
                QTRY_COMPARE(app()->kinds().constLast(), RouteKind::homePage);
            }
            if (step.action == Action::NextQuestion || step.action == Action::PreviousQuestion) {
                waitForTheListToSettle();
                // The key brought the card into view, where a click finds it.
                QVERIFY(currentCardInView());
            }
            advanceSeconds(step.secondsAfter);
        }
        trace.segments = QList<int>(countdown()->segmentDurations().cbegin(),
                                    countdown()->segmentDurations().cend());
        byKeys ? press(Qt::ControlModifier | Qt::Key_N) : app()->click("pullButton");
        QTRY_VERIFY(app()->item("startButton0"));
        // Every frame in: the last step's, then nothing more on the way.
        QTest::qWait(200);

        trace.frames = m_whole.student->frames().mid(framesBefore);
        const QStringList log = loggedMessages(*home()->logs());
        trace.log = log.mid(log.size() - (home()->logs()->rowCount() - logBefore));
        trace.buttonFourPresses = int(console.lines().count(QStringLiteral("Button 3 clicked!")));
        trace.reports = served(QStringLiteral("POST"), completePath) - reports;
        trace.screens = app()->kinds();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_whole.startServer(k1, k2), qPrintable(m_whole.errorString()));
    }
    void init() { m_whole.openWorld(k1); }
    void cleanup() { m_whole.stop(); }

    // Each key is bound to one action only.
    void everyKeyIsBoundOnce()
    {
        QList<QKeySequence> seen;
        for (const HomeKeys::Entry &entry : HomeKeys::table()) {
            QVERIFY2(!entry.sequences.isEmpty(), qPrintable(entry.title));
            for (const QKeySequence &sequence : entry.sequences) {
                QVERIFY2(!seen.contains(sequence), qPrintable(sequence.toString()));
                seen.append(sequence);
            }
        }
    }

    // Space, S, the arrows, Ctrl+Enter (either Enter), Ctrl+H and Ctrl+N send the student the
    // same frames and write the same log as the buttons and the cards do.
    void keysDriveAPracticeAsClicksDo()
    {
        const QKeyCombination keypadEnter(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter);
        const QList<Step> steps {
            { Action::ToggleCountdown, Qt::Key_Space, 75 },
            { Action::MarkSegment, Qt::Key_S, 30 },
            { Action::NextQuestion, Qt::Key_Right },
            { Action::NextQuestion, Qt::Key_Down },
            { Action::NextQuestion, Qt::Key_Right },
            { Action::PreviousQuestion, Qt::Key_Up },
            { Action::PreviousQuestion, Qt::Key_Left },
            { Action::ToggleCountdown, Qt::Key_Space, 5 },
            { Action::ToggleCountdown, Qt::Key_Space, 10 },
            { Action::MarkSegment, Qt::Key_S },
            { Action::StopUnit, keypadEnter },
            { Action::OpenRecords, Qt::ControlModifier | Qt::Key_H },
        };
        Trace byClicks;
        practise(false, steps, byClicks);
        if (QTest::currentTestFailed())
            return;
        cleanup();
        init();
        Trace byKeys;
        practise(true, steps, byKeys);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(byKeys == byClicks,
                 qPrintable(QStringLiteral("keys:\n%1\nclicks:\n%2")
                                .arg(describe(byKeys), describe(byClicks))));

        // What the two share: the questions stepped through 1, 2, 3, 2, 1, the countdown
        // started, paused and resumed, two segments (the pause not counted), the unit reported,
        // button 4 pressed, the roster open for the next student.
        const QString code = home()->examCode();
        QByteArrayList animated;
        for (const QByteArray &frame : byKeys.frames) {
            if (frame.startsWith("{\"type\":\"animate\""))
                animated.append(frame);
        }
        QByteArrayList expected;
        for (int index : { 1, 2, 3, 2, 1 })
            expected.append("{\"type\":\"animate\",\"code\":\"" + code.toUtf8()
                            + "\",\"user_type\":\"teacher\",\"status\":3,\"message\":\""
                            + QByteArray::number(index) + "\"}");
        QCOMPARE(animated, expected);
        QCOMPARE(byKeys.segments, (QList<int> { 75, 40 }));
        QCOMPARE(byKeys.reports, 1);
        QCOMPARE(byKeys.buttonFourPresses, 1);
        QCOMPARE(byKeys.screens, (QStringList { RouteKind::homePage, RouteKind::studentsDialog }));
    }

    // At either end of the questions an arrow leaves the chosen card as it is and tells the
    // student nothing; Ctrl+Return stops as the keypad's Enter does.
    void arrowsStopAtTheEndsAndEitherEnterStops()
    {
        openPairedHome();
        press(Qt::ControlModifier | Qt::Key_N);
        startFirstStudentFromTheRoster();
        const int count = int(exam()->questions().size());
        const int before = int(m_whole.student->frames().size());
        // The roster's start chose the first question: Left and Up go nowhere and tell nothing.
        QCOMPARE(exam()->highlightedIndexes(), QList<int> { 0 });
        press(Qt::Key_Left);
        press(Qt::Key_Up);
        for (int i = 0; i < count + 1; ++i)
            press(Qt::Key_Down);
        QTRY_COMPARE(exam()->currentIndex(), count - 1);
        waitForTheListToSettle();
        QVERIFY(currentCardInView());
        QTest::qWait(200);
        // Told of each question after the first; the presses past either end told nothing.
        QCOMPARE(int(m_whole.student->frames().size()), before + count - 1);
        app()->screenshotPerScale(QStringLiteral("home-keys-last-question"));

        press(Qt::Key_Space);
        QTRY_VERIFY(countdown()->isRunning());
        advanceSeconds(3);
        const int reports = served(QStringLiteral("POST"), completePath);
        press(Qt::ControlModifier | Qt::Key_Return);
        QTRY_COMPARE(home()->unitId(), 0);
        QVERIFY(countdown()->isStopped());
        QCOMPARE(served(QStringLiteral("POST"), completePath), reports + 1);
    }

    // No key acts while a dialog or another screen is in front, or while a text field takes
    // the typing; once it has gone, the keys work again.
    void keysDoNothingWhileSomethingElseIsInFront_data()
    {
        QTest::addColumn<QString>("inFront");
        QTest::newRow("the overview of the keys") << QStringLiteral("overview");
        QTest::newRow("the login screen") << QStringLiteral("login");
        QTest::newRow("a text field with the typing") << QStringLiteral("text field");
    }
    void keysDoNothingWhileSomethingElseIsInFront()
    {
        QFETCH(QString, inFront);
        openPairedHome();
        app()->click("pullButton");
        startFirstStudentFromTheRoster();
        std::unique_ptr<QQuickItem> field;
        if (inFront == u"overview") {
            press(Qt::Key_F1);
            QTRY_VERIFY(app()->item("keysDialog"));
        } else if (inFront == u"login") {
            Navigator::instance().push(Route::page(RouteKind::loginPage));
            QTRY_VERIFY(app()->item("loginPage"));
        } else {
            QQmlComponent component(m_whole.engine.get());
            component.setData("import QtQuick.Controls.Basic\nTextField { width: 200 }", {});
            field.reset(qobject_cast<QQuickItem *>(component.create()));
            QVERIFY2(field, qPrintable(component.errorString()));
            field->setParentItem(app()->item("homePage"));
            field->forceActiveFocus();
            QTRY_VERIFY(field->hasActiveFocus());
        }
        const QStringList screens = app()->kinds();
        const int frames = int(m_whole.student->frames().size());
        const int logs = home()->logs()->rowCount();
        const int pulls = served(QStringLiteral("GET"), examPath);
        const int index = exam()->currentIndex();
        ConsoleCapture console;

        for (const HomeKeys::Entry &entry : HomeKeys::table()) {
            for (const QKeySequence &sequence : entry.sequences)
                QTest::keySequence(app()->window(), sequence);
        }
        QTest::qWait(300);
        QCOMPARE(app()->kinds(), screens);
        QVERIFY(!countdown()->isRunning());
        QVERIFY(countdown()->segmentDurations().isEmpty());
        QCOMPARE(exam()->currentIndex(), index);
        QCOMPARE(home()->unitId() > 0, true);
        QCOMPARE(m_whole.student->frames().size(), frames);
        QCOMPARE(home()->logs()->rowCount(), logs);
        QCOMPARE(served(QStringLiteral("GET"), examPath), pulls);
        QVERIFY2(!console.lines().contains(QStringLiteral("Button 3 clicked!")),
                 qPrintable(console.lines().join(u'\n')));
        if (field) { // the typing went to the field
            const QString typed = field->property("text").toString();
            QVERIFY2(typed.contains(u's') && typed.contains(u'?'), qPrintable(typed));
        }

        // Gone, and the keys work again.
        if (inFront == u"login")
            Navigator::instance().close();
        else if (field)
            field.reset();
        else
            press(Qt::Key_Escape);
        QTRY_COMPARE(app()->kinds(), QStringList { RouteKind::homePage });
        press(Qt::Key_Space);
        QTRY_VERIFY(countdown()->isRunning());
    }

    // F1 or ? opens the overview of every key, over the dimmed home screen; Escape or a click
    // outside closes it.
    void overviewListsTheKeysAndClosesLikeADialog_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("F1, Escape") << int(Qt::Key_F1) << true;
        QTest::newRow("?, a click outside") << int(Qt::Key_Question) << false;
    }
    void overviewListsTheKeysAndClosesLikeADialog()
    {
        QFETCH(int, key);
        QFETCH(bool, byEscape);
        openPairedHome();
        press(Qt::Key(key));
        QTRY_COMPARE(app()->kinds(), (QStringList { RouteKind::homePage, RouteKind::keysDialog }));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = app()->item("keysCard")));
        const QList<std::pair<QString, QStringList>> expected {
            { QStringLiteral("开始/暂停计时"), { QStringLiteral("空格") } },
            { QStringLiteral("分段计时"), { QStringLiteral("S") } },
            { QStringLiteral("停止计时"), { QStringLiteral("Ctrl+Enter") } },
            { QStringLiteral("下一题"), { QStringLiteral("→"), QStringLiteral("↓") } },
            { QStringLiteral("上一题"), { QStringLiteral("←"), QStringLiteral("↑") } },
            { QStringLiteral("抽取试题"), { QStringLiteral("Ctrl+N") } },
            { QStringLiteral("练习记录"), { QStringLiteral("Ctrl+H") } },
            { QStringLiteral("快捷键一览"), { QStringLiteral("F1"), QStringLiteral("?") } },
        };
        for (int i = 0; i < int(expected.size()); ++i) {
            QQuickItem *row = findItem(card, QStringLiteral("keysRow%1").arg(i));
            QVERIFY(row);
            QCOMPARE(findItem(row, QStringLiteral("keysRowTitle"))->property("text").toString(),
                     expected.at(i).first);
            QStringList caps;
            for (QQuickItem *cap : itemsNamed(row, QStringLiteral("keyCap")))
                caps.append(cap->childItems().constFirst()->property("text").toString());
            QCOMPARE(caps, expected.at(i).second);
        }
        QVERIFY(!findItem(card, QStringLiteral("keysRow%1").arg(expected.size())));
        // The whole card is on the window.
        const QRectF onWindow = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        QVERIFY(QRectF(QPointF(0, 0), app()->window()->size()).contains(onWindow));
        if (byEscape)
            app()->screenshotPerScale(QStringLiteral("home-keys"));

        // A click on the card keeps it; Escape or a click beside it closes it.
        app()->click(findItem(card, QStringLiteral("keysTitle")));
        QTest::qWait(100);
        QCOMPARE(app()->kinds().size(), 2);
        if (byEscape)
            press(Qt::Key_Escape);
        else
            app()->clickAt(QPointF(onWindow.left() - 40, onWindow.center().y()));
        QTRY_COMPARE(app()->kinds(), QStringList { RouteKind::homePage });
    }

    // Each button's tip, shown while the pointer is over it, names its key; the accessible name
    // stays the button's label and the description is the tip.
    void buttonTipsNameTheirKeys_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("pull") << QStringLiteral("pullButton") << QStringLiteral("抽取试题")
                              << QStringLiteral("抽取试题（Ctrl+N）");
        QTest::newRow("timer") << QStringLiteral("timerButton") << QStringLiteral("开始计时")
                               << QStringLiteral("开始/暂停计时（空格）");
        QTest::newRow("stop") << QStringLiteral("stopButton") << QStringLiteral("停止计时")
                              << QStringLiteral("停止计时（Ctrl+Enter）");
        QTest::newRow("more") << QStringLiteral("moreButton") << QStringLiteral("更多功能")
                              << QStringLiteral("练习记录（Ctrl+H）");
        QTest::newRow("segment") << QStringLiteral("segmentButton") << QStringLiteral("分段计时")
                                 << QStringLiteral("分段计时（S）");
    }
    void buttonTipsNameTheirKeys()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, tip);
        signIn();
        app()->launch();
        QTRY_VERIFY(app()->homeState());
        QQuickWindow *window = app()->window();
        QQuickItem *target = app()->item(button);
        QVERIFY(target);
        QQuickItem *shown = findItem(target, QStringLiteral("keyTip"));
        QVERIFY(shown);
        QTest::mouseMove(window, QPoint(600, 40));
        QTRY_VERIFY(!shown->isVisible());
        QTest::mouseMove(window, target->mapToScene(QPointF(40, target->height() / 2)).toPoint());
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(findItem(shown, QStringLiteral("keyTipText"))->property("text").toString(), tip);
        // Above the button, inside the window.
        const QRectF rect = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        QVERIFY(rect.bottom() <= target->mapToScene(QPointF(0, 0)).y());
        QVERIFY(rect.top() >= 0);
        if (button == u"timerButton")
            app()->screenshotPerScale(QStringLiteral("home-key-tip"));

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), tip);
    }
};

QTEST_MAIN(TestHomeKeys)
#include "tst_home_keys.moc"
