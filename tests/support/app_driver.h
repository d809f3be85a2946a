// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/clock.h"
#include "main.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QtTest>

class ExamLogic;
class HomeLogic;
class HomePageState;

// Every message Qt logs while it lives (QML warnings included), passed on as well.
class QtMessageLog
{
public:
    QtMessageLog();
    ~QtMessageLog();
    QtMessageLog(const QtMessageLog &) = delete;
    QtMessageLog &operator=(const QtMessageLog &) = delete;

    const QStringList &messages() const { return m_messages; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

// The application's window, driven as a person would: items found by name, clicks at their
// centre, keys pressed in the window, and virtual time let pass while waiting for what a flow
// shows. Screenshots of it go to the artefacts folder.
class AppDriver
{
public:
    AppDriver(QQmlApplicationEngine &engine, VirtualClock &clock) : m_engine(engine), m_clock(clock)
    { }

    // Runs the application's start-up on the engine and waits until its window is on screen.
    void launch(StartupOptions options = {});

    QQuickWindow *window() const;
    QQuickItem *item(const char *name) const;
    QQuickItem *item(const QString &name) const;
    // The text property of item `name`; a test failure when there is no such item, so that an
    // empty text is never mistaken for a missing item.
    QString textOf(const char *name) const;
    // The kinds of the screens open, the bottom one first.
    static QStringList kinds();
    // The state of the home screen shown, and its controllers; none while there is none.
    HomePageState *homeState() const;
    HomeLogic *home() const;
    ExamLogic *exam() const;

    // Waits until item `name` is visible and enabled, then clicks its centre. A test failure
    // when it never is.
    void click(const char *name);
    // Clicks the centre of `target` as it is now, without waiting for it to be shown or enabled:
    // for items the test holds (found inside another, or kept across clicks).
    void click(QQuickItem *target);
    // A click at `point` of the window, in its units: outside a panel, on a dialog's barrier.
    void clickAt(QPointF point);
    // Tells the navigator the barrier behind the topmost screen was clicked, as the barrier does,
    // without looking for a point of it that the dialog leaves uncovered.
    static void clickTopBarrier();
    // Sets the text of input `name` as typing would leave it.
    void typeInto(const char *name, const QString &text);
    void pressKey(Qt::Key key);
    // Gives input `name` the focus, then presses `key` there.
    void pressKeyIn(const char *name, Qt::Key key);

    // A picture of the whole window as it is drawn now.
    QImage grab() const;
    // Saves a picture of the whole window as `name`.png in the artefacts folder and returns it,
    // for the test to look into; a test failure when it cannot be written.
    QImage screenshot(const QString &name) const;
    // The same under `name`-scaled.png when drawn at a scale factor, so that a test run at both
    // scales keeps the pictures of each.
    QImage screenshotPerScale(const QString &name) const;

    // Waits for `done`, letting virtual time pass in steps of `stepMs` (hints, pauses, polls).
    template<typename Done> bool passTimeUntil(Done done, int stepMs = 250)
    {
        for (int i = 0; i < 400 && !done(); ++i) {
            m_clock.advanceMs(stepMs);
            QTest::qWait(20);
        }
        return done();
    }

private:
    QQmlApplicationEngine &m_engine;
    VirtualClock &m_clock;
};
