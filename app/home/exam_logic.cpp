// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "exam_logic.h"

#include "api/exam_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/login_expiry.h"
#include "core/navigator.h"
#include "core/signal_wait.h"
#include "core/task.h"
#include "core/worker_thread.h"
#include "data/json_text.h"
#include "ex/ex_hint.h"
#include "home/home_logic.h"
#include "services/question_reader.h"

#include <QJsonObject>
#include <algorithm>

namespace {
const QString emptyQuestionsHint = QStringLiteral("考生试题为空");

// A value of a reply as the records keep it: its text, or empty when it is missing or null.
QString recordedText(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull() ? QString() : jsonText(value);
}

// Closes the selection dialog when it is the topmost entry; never another screen or dialog.
void closeSelectionDialog()
{
    if (Navigator::instance().currentKind() == RouteKind::selectionDialog)
        Navigator::instance().close();
}

// The questions deciphered at once when that needs no lookup of the key; nothing when it does.
std::optional<Outcome<QList<Question>>> readAtOnce(const QList<QuestionTexts> &texts)
{
    try {
        if (std::optional<QList<Question>> questions = QuestionReader::readNow(texts))
            return Outcome<QList<Question>>::success(*std::move(questions));
        return std::nullopt;
    } catch (...) {
        return Outcome<QList<Question>>::failure(std::current_exception());
    }
}
} // namespace

ExamLogic::ExamLogic(HomeLogic &home, WebSocketService &channel, QObject *parent)
    : QObject(parent), m_home(&home), m_channel(channel)
{ }

ExamLogic::~ExamLogic() = default;

void ExamLogic::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
    announceCurrentQuestion();
}

void ExamLogic::announceCurrentQuestion()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_questions.rowCount())
        return;
    const Clock &clock = Clock::instance();
    Q_EMIT questionShown(QuestionShown { m_currentIndex, questions().at(m_currentIndex).title,
                                         clock.now(), clock.steadyMs() });
}

void ExamLogic::announceStart(qint64 studentId, qint64 examId, qint64 unitId,
                              const QJsonValue &unitsReply)
{
    PracticeStart start;
    if (m_home) {
        start.classId = m_home->classId();
        start.examName = recordedText(m_home->examInfoValue(QStringLiteral("name")));
    }
    start.examId = examId;
    start.studentId = studentId;
    start.studentName = m_student.name;
    start.jobCode = m_student.jobCode;
    start.position = m_student.jobName;
    start.unitId = unitId;
    // The units were read once already, for the offer; a reply that could not be read then never
    // gets here.
    for (const UnitOffer &unit : UnitList::fromJson(unitsReply).units)
        if (exactInteger(unit.id) == unitId)
            start.unitName = recordedText(unit.name);
    const Clock &clock = Clock::instance();
    start.at = clock.now();
    start.steadyMs = clock.steadyMs();
    Q_EMIT practiceStarted(start);
    announceCurrentQuestion();
}

void ExamLogic::setHasScrolledToSelection(bool scrolled)
{
    if (scrolled == m_hasScrolledToSelection)
        return;
    m_hasScrolledToSelection = scrolled;
    Q_EMIT hasScrolledToSelectionChanged();
}

void ExamLogic::setSelecting(bool selecting)
{
    if (selecting == m_isSelecting)
        return;
    m_isSelecting = selecting;
    Q_EMIT isSelectingChanged();
}

void ExamLogic::setSelectingText(const QString &text)
{
    if (text == m_selectingText)
        return;
    m_selectingText = text;
    Q_EMIT selectingTextChanged();
}

void ExamLogic::animateToItem(int index)
{
    setHasScrolledToSelection(false);
    m_highlightedIndexes = { index };
    Q_EMIT highlightedIndexesChanged();
    if (index >= 0 && index < m_questions.rowCount()) {
        setCurrentIndex(index);
        Q_EMIT scrollRequested(index, 0.5, scrollDurationMs);
    }
    m_channel.sendMessage(ChannelProtocol::animate(m_home ? m_home->examCode() : QString(), index));
}

void ExamLogic::chooseQuestion(int index)
{
    setCurrentIndex(index);
    setHasScrolledToSelection(false);
    animateToItem(index);
}

void ExamLogic::stepQuestion(int step)
{
    const int count = m_questions.rowCount();
    if (count == 0)
        return;
    const int target = std::clamp(m_currentIndex + step, 0, count - 1);
    // At either end the chosen card stays as it is; a card not chosen yet (a fresh list) is.
    if (target == m_currentIndex && m_highlightedIndexes == QList<int> { target })
        return;
    chooseQuestion(target);
}

QCoro::Task<> ExamLogic::startPractice(qint64 studentId, qint64 examId)
{
    const QPointer<ExamLogic> self(this);
    const Outcome<> outcome = co_await settle(runPractice(studentId, examId));
    if (!outcome) {
        const QString error = outcome.errorText();
        Console::print(QStringLiteral("Error in startPractice: ") + error);
        if (error.contains(QStringLiteral("登录码已过期")))
            detach(LoginExpiry::report(LoginExpiry::LoginScreen::pushed),
                   QStringLiteral("Signing out"));
    }
    if (self)
        setSelecting(false);
}

QCoro::Task<> ExamLogic::runPractice(qint64 studentId, qint64 examId)
{
    const QPointer<ExamLogic> self(this);
    if (!m_home)
        co_return;
    m_home->addLog(QStringLiteral("开始练习 - 学生ID: ") + QString::number(studentId));
    QJsonObject params { { QStringLiteral("student_id"), studentId },
                         { QStringLiteral("exam_id"), examId } };
    const QJsonValue units = co_await ExamApi::examUnits(params);
    if (!self)
        co_return;

    const qint64 unitId = co_await simulateQuestionSelection(units);
    if (!self || !m_home)
        co_return;
    m_home->setSelectedUnitId(0);
    m_home->setUnitId(unitId);
    if (unitId == 0) {
        ExHint::toHint(QStringLiteral("考生未完成选题，请稍后重试"));
        co_return;
    }

    params.insert(QStringLiteral("unit_id"), unitId);
    const QJsonValue data = co_await ExamApi::examQuestions(params);
    if (!self || !m_home)
        co_return;
    const QuestionsReply reply = QuestionsReply::fromJson(data);
    if (reply.empty) {
        ExHint::toHint(emptyQuestionsHint);
        co_return;
    }
    if (reply.student) {
        m_student = *reply.student;
        Q_EMIT studentChanged();
    } else {
        ExHint::toHint(emptyQuestionsHint);
    }
    if (reply.questions.isEmpty()) {
        ExHint::toHint(emptyQuestionsHint);
        co_return;
    }

    // The list as it came, for the console: for a unit of 500 questions over 1 MB of JSON text,
    // written in UTF-8 for the console on a worker thread while the texts are deciphered here
    // when the key is at hand. A lookup of the key may print lines of its own, so it waits
    // until the list's line is out.
    QFuture<QByteArray> listLine
        = startOnWorkerThread([questions = data.toObject().value(QStringLiteral("questions"))] {
              return jsonUtf8(questions);
          });
    std::optional<Outcome<QList<Question>>> loaded = readAtOnce(reply.questions);
    const QByteArray line = co_await listLine;
    if (!self || !m_home)
        co_return;
    Console::printUtf8(line);
    if (!loaded) {
        loaded = co_await settle(QuestionReader::read(reply.questions));
        if (!self || !m_home)
            co_return;
    }
    loaded->rethrow();
    m_questions.replace(loaded->value());
    m_channel.sendMessage(ChannelProtocol::questions(m_home->examCode(), loaded->value()));
    announceStart(studentId, examId, unitId, units);
}

QCoro::Task<qint64> ExamLogic::simulateQuestionSelection(QJsonValue unitsReply)
{
    const QPointer<ExamLogic> self(this);
    beginSelection();
    const Outcome<qint64> choice = co_await settle(offerUnitsAndWait(std::move(unitsReply)));
    if (self)
        endSelection();
    else
        closeSelectionDialog();
    choice.rethrow();
    co_return choice.value();
}

void ExamLogic::beginSelection()
{
    setSelecting(true);
    setSelectingText(QStringLiteral("考生正在选取题目..."));
    Route route = Route::modal(RouteKind::selectionDialog,
                               { { QStringLiteral("examLogic"), QVariant::fromValue(this) } });
    route.barrierDismissible = false;
    route.refusesBack = true; // the screen beneath is dimmed, as under any modal dialog
    detach(Navigator::instance().showDialog(route), QStringLiteral("The selection dialog"));
}

void ExamLogic::endSelection()
{
    closeSelectionDialog();
    setSelecting(false);
    setSelectingText(QString());
}

QCoro::Task<qint64> ExamLogic::offerUnitsAndWait(QJsonValue unitsReply)
{
    const UnitList units = UnitList::fromJson(unitsReply);
    if (!m_home)
        co_return 0;
    m_channel.sendMessage(ChannelProtocol::selectStart(m_home->examCode(), units.units));
    const qint64 chosen = co_await awaitUnitChoice();
    co_return chosen;
}

QCoro::Task<qint64> ExamLogic::awaitUnitChoice()
{
    const QPointer<ExamLogic> self(this);
    // A choice that came before (after an earlier run had given up waiting) is taken at once.
    if (m_home && m_home->selectedUnitId() > 0)
        co_return m_home->selectedUnitId();
    const qint64 deadline = Clock::instance().steadyMs() + choiceTimeoutMs;
    for (qint64 left = choiceTimeoutMs; left > 0 && m_home;
         left = deadline - Clock::instance().steadyMs()) {
        const std::optional<qint64> chosen
            = co_await SignalWait<qint64>(m_home.data(), &HomeLogic::unitChosen, left, this);
        if (!self || !chosen)
            co_return 0;
        // A choice of 0 or less is no choice: the wait goes on.
        if (*chosen > 0)
            co_return *chosen;
    }
    co_return 0;
}
