// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "channel/web_socket_service.h"
#include "component/dialogs/prompt_choice.h"
#include "core/task.h"
#include "home/countdown_logic.h"
#include "home/exam_logic.h"
#include "home/head/head_logic.h"
#include "home/home_keys.h"
#include "home/home_logic.h"
#include "models/practice_events.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

// The home screen's state: creates the screen's three controllers and hands them to each other
// and to the view, owns the countdown from the moment the screen is first shown, runs the action
// buttons' flows, and lets go of the countdown, the controllers' heartbeat and listening and the
// dialogue channel when the screen is removed from the screen stack. The view binds to the
// controllers it hands out and holds nothing of its own.
//
// It also says how each practice ends (practiceEnded), and hands the practice's events from its
// controllers to the process's practice recorder when one is registered.
class HomePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HeadLogic *headLogic READ headLogic CONSTANT)
    Q_PROPERTY(HomeLogic *homeLogic READ homeLogic CONSTANT)
    Q_PROPERTY(ExamLogic *examLogic READ examLogic CONSTANT)
    Q_PROPERTY(Countdown *countdownLogic READ countdownLogic NOTIFY countdownLogicChanged)
    Q_PROPERTY(QList<bool> hoverStates READ hoverStates NOTIFY hoverStatesChanged)
    Q_PROPERTY(int routeId READ routeId WRITE setRouteId NOTIFY routeIdChanged)
    // The screen is the topmost entry of the screen stack: no dialog or screen covers it. Its keys
    // work only then.
    Q_PROPERTY(bool inFront READ inFront NOTIFY inFrontChanged)

public:
    // Between the end of loading the stored record and the first connection attempt.
    static constexpr qint64 firstConnectionDelayMs = 1000;
    static constexpr int actionButtonCount = 4;
    // The screen's large pictures read through the "pictures" image provider (the background and
    // the action buttons' faces, 2.2 M pixels): prepared ahead when the home screen is about to
    // come.
    static const QStringList &pictures();

    // The controllers talk to the process's dialogue channel and the registered login controller.
    explicit HomePageState(QObject *parent = nullptr);
    ~HomePageState() override;

    HeadLogic *headLogic() const { return m_headLogic; }
    HomeLogic *homeLogic() const { return m_homeLogic; }
    ExamLogic *examLogic() const { return m_examLogic; }
    Countdown *countdownLogic() const { return m_countdown; }
    const QList<bool> &hoverStates() const { return m_hoverStates; }
    // The screen stack entry of the screen: its removal releases this state.
    int routeId() const { return m_routeId; }
    void setRouteId(int id);
    bool inFront() const { return m_inFront; }

    // The screen has left the screen stack (a sign-in replaces every screen): countdown released,
    // heartbeat and listening ended, channel closed, so a home screen shown after it starts clean
    // and alone. Runs once; the destructor runs it too.
    void release();

    // The screen is shown for the first time: a new countdown, the stored record loaded and,
    // one second after that, the first connection attempt. Later calls do nothing.
    Q_INVOKABLE void shown();
    // The pointer entered (true) or left (false) action button `index` (0 to 3).
    Q_INVOKABLE void setHovered(int index, bool hovered);

    // Button 1: with no open unit, pulls the exam for the next student and resets the countdown;
    // with one, first asks whether the student has finished. Started without waiting.
    Q_INVOKABLE void pullForNextStudent();
    // Button 2: starts, resumes or pauses the countdown.
    Q_INVOKABLE void toggleCountdown();
    // Button 3: stops the countdown and reports the open unit; the unit is closed once the report
    // has succeeded. Started without waiting.
    Q_INVOKABLE void stopUnit();
    // Button 4: says it was pressed and opens the practice records over the screen.
    Q_INVOKABLE void pressFourthButton();
    // A key of the home screen (HomeKeys) was pressed: the operation its action button, the
    // segment button or a click on a question card runs, or the overview of the keys.
    Q_INVOKABLE void perform(HomeKeys::Action action);
    // Shows the overview of the home screen's keys over the screen. Started without waiting.
    Q_INVOKABLE void showKeys();

    // The flows behind shown(), pullForNextStudent() and stopUnit(); none of them fails.
    QCoro::Task<> connectAfterLoad();
    QCoro::Task<> nextStudent();
    QCoro::Task<> stopAndCloseUnit();

Q_SIGNALS:
    void countdownLogicChanged();
    void hoverStatesChanged();
    void routeIdChanged();
    void inFrontChanged();
    // The practice begun last (ExamLogic::practiceStarted) ended. After a refused report it stays
    // open, so a later end follows it.
    void practiceEnded(const PracticeEnd &end);

private:
    // Pulls the exam without waiting for it, then resets the countdown.
    void pullAndReset();
    void updateInFront();
    // Announces the end of the open practice, if there is one.
    void endPractice(PracticeEnd::Reason reason, const QString &detail = QString());
    // Reports the stop of the open unit's practice: its report taken or refused.
    void endPracticeWithReport(const Outcome<> &stopped);
    // Hands the practice's events to the registered recorder, if any.
    void connectRecorder();

    WebSocketService &m_channel = WebSocketService::instance(); // the process's one channel
    QPointer<HeadLogic> m_headLogic;
    QPointer<HomeLogic> m_homeLogic;
    QPointer<ExamLogic> m_examLogic;
    QPointer<Countdown> m_countdown;
    QList<bool> m_hoverStates = QList<bool>(actionButtonCount, false);
    int m_routeId = -1;
    bool m_inFront = false;
    bool m_shown = false;
    bool m_released = false;
    bool m_practiceOpen = false;
};
