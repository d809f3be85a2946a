// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "home_page_state.h"

#include "channel/web_socket_service.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/task.h"
#include "records/practice_recorder.h"

// Ties the home screen's controllers, countdown and dialogue channel to one lifetime, from shown()
// to release(). Buttons and keys run the same flows, which stop the countdown, report the unit and
// pull the next exam. These flows are coroutines, so after each wait they check that this object
// still exists and has not been released before they go on. An open-practice flag, set when a
// practice starts, decides whether an end is announced to the recorder.
const QStringList &HomePageState::pictures()
{
    static const QStringList ids { QStringLiteral("assets/images/exam_page_bg.png"),
                                   QStringLiteral("assets/images/exam_btn_bg1.png"),
                                   QStringLiteral("assets/images/exam_btn_bg2_1.png"),
                                   QStringLiteral("assets/images/exam_btn_bg3.png"),
                                   QStringLiteral("assets/images/exam_btn_bg4.png") };
    return ids;
}

HomePageState::HomePageState(QObject *parent) : QObject(parent)
{
    m_headLogic = new HeadLogic(*ServiceRegistry::instance().findOrPut<LoginLogic>(), this);
    m_homeLogic = new HomeLogic(m_channel, this);
    // The exam controller needs the home controller at construction, so the reverse link can only
    // be set afterwards, by setPracticeRunner().
    m_examLogic = new ExamLogic(*m_homeLogic, m_channel, this);
    m_homeLogic->setPracticeRunner(m_examLogic);
    // A sign-in over an earlier home screen (left beneath the login screen by sign-out) replaces
    // every screen: the earlier state lets go here, before the new screen is made, so the two
    // never share the channel or a heartbeat.
    connect(&Navigator::instance(), &Navigator::routeRemoved, this, [this](int routeId) {
        if (routeId == m_routeId)
            release();
    });
    connect(&Navigator::instance(), &Navigator::stackChanged, this, &HomePageState::updateInFront);
    connect(m_examLogic, &ExamLogic::practiceStarted, this, [this] { m_practiceOpen = true; });
    // Sign-out, by the teacher or for an expired sign-in, shows the login screen.
    connect(&Navigator::instance(), &Navigator::stackChanged, this, [this] {
        // Sign-out is recognised by the login page being on top. The practice ends here as
        // signedOut, so when release() comes later its windowClosed finds nothing open and
        // announces nothing.
        if (Navigator::instance().currentKind() == RouteKind::loginPage)
            endPractice(PracticeEnd::Reason::signedOut);
    });
    connectRecorder();
}

void HomePageState::connectRecorder()
{
    PracticeRecorder *recorder = ServiceRegistry::instance().find<PracticeRecorder>();
    // Looked up once, during construction: without a registered recorder, practices run as usual
    // but are not recorded.
    if (!recorder)
        return;
    connect(m_examLogic, &ExamLogic::practiceStarted, recorder, &PracticeRecorder::recordStart);
    connect(m_examLogic, &ExamLogic::questionShown, recorder, &PracticeRecorder::recordQuestion);
    connect(this, &HomePageState::practiceEnded, recorder, &PracticeRecorder::recordEnd);
    // The countdown is made when the screen is first shown.
    connect(this, &HomePageState::countdownLogicChanged, recorder, [this, recorder] {
        if (m_countdown)
            connect(m_countdown, &Countdown::actionTaken, recorder,
                    &PracticeRecorder::recordCountdown);
    });
}

void HomePageState::endPractice(PracticeEnd::Reason reason, const QString &detail)
{
    if (!m_practiceOpen)
        return;
    // Only a refused report keeps the practice open. A refused stop followed by a successful one
    // gives two ends, reportRefused and then reported; a further call gives none. The flag is
    // settled before the signal, so a slot that calls back in sees the final value.
    m_practiceOpen = reason == PracticeEnd::Reason::reportRefused;
    const Clock &clock = Clock::instance();
    Q_EMIT practiceEnded(PracticeEnd { reason, detail, clock.now(), clock.steadyMs() });
}

void HomePageState::endPracticeWithReport(const Outcome<> &stopped)
{
    if (stopped)
        endPractice(PracticeEnd::Reason::reported);
    else
        endPractice(PracticeEnd::Reason::reportRefused, stopped.errorText());
}

void HomePageState::setRouteId(int id)
{
    if (id == m_routeId)
        return;
    m_routeId = id;
    Q_EMIT routeIdChanged();
    // The stack may have changed before the view passed the id in, so the state is worked out
    // again here and not left to the next stackChanged.
    updateInFront();
}

void HomePageState::updateInFront()
{
    // An id of -1 means no stack entry has been assigned yet, and such a screen never counts as in
    // front.
    const bool inFront
        = !m_released && m_routeId >= 0 && Navigator::instance().topRouteId() == m_routeId;
    if (inFront == m_inFront)
        return;
    m_inFront = inFront;
    Q_EMIT inFrontChanged();
}

HomePageState::~HomePageState()
{
    release();
}

void HomePageState::release()
{
    if (m_released)
        return;
    // Set first, so that anything run by the steps below, and any flow that resumes later, already
    // sees the screen as released.
    m_released = true;
    endPractice(PracticeEnd::Reason::windowClosed);
    if (m_countdown) {
        m_countdown->release();
        // The view may still be bound to it until it goes itself.
        m_countdown->deleteLater();
    }
    // The controller stops listening before the channel closes, so nothing the closing sends out
    // reaches it.
    if (m_homeLogic)
        m_homeLogic->release();
    m_channel.closeChannel();
}

void HomePageState::shown()
{
    // A screen released before it was shown must not create a countdown or open the channel.
    if (m_shown || m_released)
        return;
    m_shown = true;
    // The countdown writes to the home controller's log, so its entries share one list with the
    // connection messages.
    m_countdown = new Countdown(m_channel, *m_homeLogic->logs(), this);
    // Announced before loading starts; this is also the moment the recorder is connected to the
    // new countdown.
    Q_EMIT countdownLogicChanged();
    detach(connectAfterLoad(), QStringLiteral("Opening the home screen"));
}

QCoro::Task<> HomePageState::connectAfterLoad()
{
    const QPointer<HomePageState> self(this);
    if (m_homeLogic)
        co_await m_homeLogic->loadUserData();
    // The pointer is tested first, since m_released can be read only while this object exists.
    if (!self || m_released)
        co_return;
    co_await Clock::instance().delay(firstConnectionDelayMs);
    // A newer home screen may have taken over meanwhile: the channel is its to open.
    if (!self || m_released || !m_homeLogic)
        co_return;
    m_homeLogic->connectTeacher();
}

void HomePageState::setHovered(int index, bool hovered)
{
    // Indexes outside 0 to 3 are ignored, as is a repeated state, so hoverStatesChanged means a
    // real change.
    if (index < 0 || index >= m_hoverStates.size() || m_hoverStates.at(index) == hovered)
        return;
    m_hoverStates[index] = hovered;
    Q_EMIT hoverStatesChanged();
}

void HomePageState::pullForNextStudent()
{
    detach(nextStudent(), QStringLiteral("Pulling the exam"));
}

void HomePageState::toggleCountdown()
{
    if (m_countdown)
        m_countdown->startOrResume();
}

void HomePageState::stopUnit()
{
    detach(stopAndCloseUnit(), QStringLiteral("Stopping the unit"));
}

void HomePageState::pressFourthButton()
{
    Console::print(QStringLiteral("Button 3 clicked!"));
    if (m_released)
        return;
    Route records = Route::page(RouteKind::recordsPage);
    records.closesOnBack = true;
    Navigator::instance().push(records);
}

void HomePageState::perform(HomeKeys::Action action)
{
    switch (action) {
    case HomeKeys::Action::ToggleCountdown:
        toggleCountdown();
        break;
    case HomeKeys::Action::MarkSegment:
        if (m_countdown)
            m_countdown->markSegment();
        break;
    case HomeKeys::Action::StopUnit:
        stopUnit();
        break;
    case HomeKeys::Action::NextQuestion:
        if (m_examLogic)
            m_examLogic->stepQuestion(1);
        break;
    case HomeKeys::Action::PreviousQuestion:
        if (m_examLogic)
            m_examLogic->stepQuestion(-1);
        break;
    case HomeKeys::Action::PullExam:
        pullForNextStudent();
        break;
    case HomeKeys::Action::OpenRecords:
        pressFourthButton();
        break;
    case HomeKeys::Action::ShowKeys:
        showKeys();
        break;
    }
}

void HomePageState::showKeys()
{
    detach(Navigator::instance().showDialog(Route::modal(RouteKind::keysDialog)),
           QStringLiteral("The keys overview"));
}

void HomePageState::pullAndReset()
{
    // The pull is only started here. The countdown resets without waiting for the reply, so it is
    // back at its start even if the pull then fails.
    if (m_homeLogic)
        detach(m_homeLogic->pullExam(), QStringLiteral("Pulling the exam"));
    if (m_countdown)
        m_countdown->reset();
}

QCoro::Task<> HomePageState::nextStudent()
{
    // One pull at a time: a press while the exam is on its way does nothing.
    if (!m_homeLogic || !m_countdown || m_homeLogic->isPulling())
        co_return;
    // Zero is what closing a unit sets, so a positive id means a unit is still open and the
    // teacher has to be asked first.
    if (m_homeLogic->unitId() <= 0) {
        pullAndReset();
        co_return;
    }
    const QPointer<HomePageState> self(this);
    // Shared with the dialog, which gets it as a property; the answer is read once the dialog has
    // closed. This object is its parent, so an early return below does not leak it.
    const QPointer<PromptChoice> prompt(new PromptChoice(this));
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), QStringLiteral("提示"));
    properties.insert(QStringLiteral("message"), QStringLiteral("考生是否已完成当前答题？"));
    properties.insert(QStringLiteral("prompt"), QVariant::fromValue(prompt.data()));
    co_await Navigator::instance().showDialog(Route::modal(RouteKind::promptDialog, properties));
    if (!self || !prompt || m_released)
        co_return;
    const PromptChoice::Answer answer = prompt->answer();
    prompt->deleteLater();
    // "No" skips the completion report: the practice ends as replaced and the next exam is pulled
    // straight away.
    if (answer == PromptChoice::Answer::no) {
        endPractice(PracticeEnd::Reason::replacedByPull);
        pullAndReset();
        co_return;
    }
    // An answer that is neither yes nor no, such as a prompt closed without a choice, changes
    // nothing.
    if (answer != PromptChoice::Answer::yes || !m_countdown || !m_homeLogic)
        co_return;
    // A failed completion report leaves the unit open and the countdown stopped.
    const Outcome<> stopped = co_await settle(m_countdown->stop(m_homeLogic->unitId()));
    if (!self || m_released)
        co_return;
    endPracticeWithReport(stopped);
    // After a refused report the unit id stays, for example 42, so the next press asks again and
    // the report can be repeated.
    if (!stopped || !m_homeLogic)
        co_return;
    pullAndReset();
    m_homeLogic->setUnitId(0);
}

QCoro::Task<> HomePageState::stopAndCloseUnit()
{
    if (!m_countdown || !m_homeLogic)
        co_return;
    const QPointer<HomePageState> self(this);
    // The failure is caught as an outcome, so a refused report becomes a practice end with its
    // error text instead of an exception leaving the flow.
    const Outcome<> stopped = co_await settle(m_countdown->stop(m_homeLogic->unitId()));
    if (!self || m_released)
        co_return;
    endPracticeWithReport(stopped);
    if (!stopped || !m_homeLogic)
        co_return;
    // Reached only after an accepted report; with the id at 0, the next pull goes ahead without
    // the prompt.
    m_homeLogic->setUnitId(0);
}
