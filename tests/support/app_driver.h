#pragma once

#include "core/clock.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QtTest>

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
// centre, and virtual time let pass while waiting for what a flow shows.
class AppDriver
{
public:
    AppDriver(QQmlApplicationEngine &engine, VirtualClock &clock) : m_engine(engine), m_clock(clock)
    { }

    QQuickWindow *window() const;
    QQuickItem *item(const char *name) const;
    // Waits until item `name` is visible and enabled, then clicks its centre. A test failure
    // when it never is.
    void click(const char *name);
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
