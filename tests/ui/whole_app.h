// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The whole application for a test that runs it as a teacher would: the practice server (steered
// by the test, with the key halves it is given), the test's world on the virtual clock with
// settings that point at that server, the engine with the real window control, and a driver for
// its window. The student simulator joins when the test starts it.

#include "../integration/server_access_support.h"
#include "app_driver.h"
#include "core/navigator.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "practice_server_process.h"
#include "services/desktop_services.h"
#include "student_sim_process.h"
#include "test_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <memory>
#include <optional>

class WholeApp
{
public:
    // Starts the practice server and makes the world and the engine; the application itself is
    // started by the test (appMain). False, with errorString(), when the server does not start.
    bool start(const QByteArray &k1, const QByteArray &k2)
    {
        if (!startServer(k1, k2))
            return false;
        openWorld(k1);
        return true;
    }
    // The server alone, for a test that makes a world for each of its cases (openWorld).
    bool startServer(const QByteArray &k1, const QByteArray &k2)
    {
        return server.start(practiceServerOptions(k1, k2));
    }
    // A fresh world on the virtual clock with settings that point at the server (which is back
    // at its command line's settings), and a fresh engine with the real window control.
    void openWorld(const QByteArray &k1)
    {
        server.control(QStringLiteral("reset"));
        env.emplace();
        env->useSettings({ server.baseUrl(), QString::fromLatin1(k1.toBase64()), {} });
        engine = std::make_unique<QQmlApplicationEngine>();
        m_driver.emplace(*engine, env->clock);
        Platform::registerWindowControl(std::make_unique<QuickWindowControl>(*engine));
    }
    QString errorString() const { return server.errorString(); }
    // The parts go in the order they depend on one another; the server goes last, with the test.
    void stop()
    {
        student.reset();
        m_driver.reset();
        engine.reset();
        env.reset();
    }

    AppDriver &driver() { return *m_driver; }
    QQuickWindow *window() const { return m_driver->window(); }
    QQuickItem *item(const char *name) const { return m_driver->item(name); }
    QString textOf(const char *name) const { return m_driver->textOf(name); }
    void click(const char *name) { m_driver->click(name); }
    void typeInto(const char *name, const QString &text) { m_driver->typeInto(name, text); }
    QImage screenshot(const QString &name) const { return m_driver->screenshot(name); }
    template<typename Done> bool passTimeUntil(Done done, int stepMs = 250)
    {
        return m_driver->passTimeUntil(done, stepMs);
    }
    static QStringList kinds() { return AppDriver::kinds(); }
    HomePageState *homeState() const { return m_driver->homeState(); }
    HomeLogic *home() const { return m_driver->home(); }
    ExamLogic *exam() const { return m_driver->exam(); }

    PracticeServerProcess server;
    std::optional<TestEnvironment> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<StudentSimProcess> student;

private:
    std::optional<AppDriver> m_driver;
};
