#include "exam_logic.h"

#include "api/exam_api.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/task.h"
#include "data/app_data.h"
#include "ex/ex_hint.h"
#include "services/encr_util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <vector>

namespace {
const QString missingText = QStringLiteral("-");
const QString emptyQuestionsHint = QStringLiteral("考生试题为空");

bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// A student text: "-" when missing or null, a text as it is, any other value as its JSON text.
QString studentText(const QJsonValue &value)
{
    return present(value) ? jsonText(value) : missingText;
}

// The majors joined with ", "; "-" when missing or null.
QString majorsText(const QJsonValue &value)
{
    if (!value.isArray())
        return studentText(value);
    QStringList majors;
    for (const QJsonValue &major : value.toArray())
        majors.append(jsonText(major));
    return majors.join(QStringLiteral(", "));
}

// Title and answer of one question object, deciphered at the same time.
QCoro::Task<Question> questionOf(QJsonObject object)
{
    QCoro::Task<std::optional<QString>> titleTask
        = ExamLogic::decryptedText(object.value(QStringLiteral("topic_title")),
                                   object.value(QStringLiteral("topic_title_encr")));
    QCoro::Task<std::optional<QString>> answerTask
        = ExamLogic::decryptedText(object.value(QStringLiteral("topic_answer")),
                                   object.value(QStringLiteral("topic_answer_encr")));
    const Outcome<std::optional<QString>> title = co_await settle(std::move(titleTask));
    const Outcome<std::optional<QString>> answer = co_await settle(std::move(answerTask));
    title.rethrow();
    answer.rethrow();
    co_return Question { title.value().value_or(QStringLiteral("未知标题")),
                         answer.value().value_or(QStringLiteral("暂无答案")) };
}

// Every question of `list`, in list order, all deciphered at the same time. Completes once all
// have finished; then fails with the first failure, if any.
QCoro::Task<QList<Question>> questionsOf(QJsonArray list)
{
    for (const QJsonValue &item : std::as_const(list)) {
        if (!item.isObject())
            throw AppError(QStringLiteral("Invalid question data format: ") + jsonText(item));
    }
    std::vector<QCoro::Task<Question>> running;
    running.reserve(list.size());
    for (const QJsonValue &item : std::as_const(list))
        running.push_back(questionOf(item.toObject()));
    std::vector<Outcome<Question>> outcomes;
    outcomes.reserve(running.size());
    for (QCoro::Task<Question> &task : running) {
        Outcome<Question> outcome = co_await settle(std::move(task));
        outcomes.push_back(std::move(outcome));
    }
    QList<Question> questions;
    for (const Outcome<Question> &outcome : outcomes) {
        outcome.rethrow();
        questions.append(outcome.value());
    }
    co_return questions;
}

// Closes the selection dialog when it is the topmost entry; never another screen or dialog.
void closeSelectionDialog()
{
    if (Navigator::instance().currentKind() == RouteKind::selectionDialog)
        Navigator::instance().close();
}

// The student's login code has expired: back to the login screen, pushed over the current ones,
// after a short pause. Goes on when the controller is gone by then.
QCoro::Task<> signOutToLogin()
{
    ExHint::toHint(QStringLiteral("登录已失效，需重新登录"));
    detach(LoginData::clear(), QStringLiteral("Clearing the login data"));
    co_await Clock::instance().delay(ExamLogic::signOutPauseMs);
    Navigator::instance().push(Route::page(RouteKind::loginPage));
}
} // namespace

OrderedJsonObject Question::toJson() const
{
    return OrderedJsonObject()
        .add(QStringLiteral("title"), title)
        .add(QStringLiteral("answer"), answer);
}

void QuestionModel::replace(const QList<Question> &questions)
{
    beginResetModel();
    m_questions = questions;
    endResetModel();
}

int QuestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_questions.size());
}

QVariant QuestionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Question &question = m_questions.at(index.row());
    switch (role) {
    case TitleRole:
        return question.title;
    case AnswerRole:
        return question.answer;
    default:
        return {};
    }
}

QHash<int, QByteArray> QuestionModel::roleNames() const
{
    return { { TitleRole, "title" }, { AnswerRole, "answer" } };
}

void QuestionScrollController::setOffset(qreal offset)
{
    if (qFuzzyCompare(offset, m_offset))
        return;
    m_offset = offset;
    Q_EMIT offsetChanged();
}

QuestionListController::QuestionListController(QuestionScrollController *scroll, QObject *parent)
    : QObject(parent), m_scroll(scroll)
{ }

void QuestionListController::animateTo(int index, qreal alignment, int durationMs,
                                       QEasingCurve::Type easing)
{
    m_targetIndex = index;
    m_alignment = alignment;
    m_durationMs = durationMs;
    m_easing = easing;
    ++m_requestCount;
    Q_EMIT scrollRequested(index, alignment, durationMs, easing);
}

ExamLogic::ExamLogic(QObject *parent)
    : Controller(parent),
      m_webSocketService(WebSocketService::instance()),
      m_homeLogic(ServiceRegistry::instance().find<HomeLogic>())
{ }

ExamLogic::~ExamLogic() = default;

void ExamLogic::onInit()
{
    m_scrollController = new QuestionScrollController(this);
    m_listController = new QuestionListController(m_scrollController, this);
    Q_EMIT listControllersChanged();
}

void ExamLogic::onClose()
{
    releaseListControllers();
}

void ExamLogic::releaseListControllers()
{
    if (!m_listController && !m_scrollController)
        return;
    delete m_listController;
    delete m_scrollController;
    Q_EMIT listControllersChanged();
}

void ExamLogic::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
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

HomeLogic &ExamLogic::home()
{
    // The home controller of this moment: one that replaced a removed one is taken up.
    if (!m_homeLogic)
        m_homeLogic = ServiceRegistry::instance().findOrPut<HomeLogic>();
    return *m_homeLogic;
}

OrderedJsonObject ExamLogic::messageHead(const QString &type)
{
    return OrderedJsonObject()
        .add(QStringLiteral("type"), type)
        .add(QStringLiteral("code"), home().examCode())
        .add(QStringLiteral("user_type"), QStringLiteral("teacher"))
        .add(QStringLiteral("status"), 3);
}

void ExamLogic::animateToItem(int index)
{
    setHasScrolledToSelection(false);
    m_highlightedIndexes = { index };
    Q_EMIT highlightedIndexesChanged();
    if (index >= 0 && index < m_questions.rowCount()) {
        setCurrentIndex(index);
        if (m_listController)
            m_listController->animateTo(index, 0.5, scrollDurationMs, QEasingCurve::InOutCubic);
    }
    m_webSocketService.sendMessage(messageHead(QStringLiteral("animate"))
                                       .add(QStringLiteral("message"), QString::number(index)));
}

void ExamLogic::chooseQuestion(int index)
{
    setCurrentIndex(index);
    setHasScrolledToSelection(false);
    animateToItem(index);
}

QCoro::Task<std::optional<QString>> ExamLogic::decryptedText(QJsonValue plain, QJsonValue encrypted)
{
    if (encrypted.isString() && !encrypted.toString().isEmpty()) {
        QString text = co_await EncryptionUtil::decryptAES256(encrypted.toString());
        co_return std::optional<QString>(std::move(text));
    }
    if (plain.isString())
        co_return std::optional<QString>(plain.toString());
    co_return std::nullopt;
}

QCoro::Task<> ExamLogic::startPractice(qint64 studentId, qint64 examId)
{
    const QPointer<ExamLogic> self(this);
    const Outcome<> outcome = co_await settle(runPractice(studentId, examId));
    if (!outcome) {
        const QString error = outcome.errorText();
        Console::print(QStringLiteral("Error in startPractice: ") + error);
        if (error.contains(QStringLiteral("登录码已过期")))
            detach(signOutToLogin(), QStringLiteral("Signing out"));
    }
    if (self)
        setSelecting(false);
}

QCoro::Task<> ExamLogic::runPractice(qint64 studentId, qint64 examId)
{
    const QPointer<ExamLogic> self(this);
    home().addLog(QStringLiteral("开始练习 - 学生ID: ") + QString::number(studentId));
    QJsonObject params { { QStringLiteral("student_id"), studentId },
                         { QStringLiteral("exam_id"), examId } };
    const QJsonValue units = co_await ExamApi::examUnits(params);
    if (!self)
        co_return;

    const qint64 unitId = co_await simulateQuestionSelection(units);
    if (!self)
        co_return;
    home().setSelectedUnitId(0);
    home().setUnitId(unitId);
    if (unitId == 0) {
        ExHint::toHint(QStringLiteral("考生未完成选题，请稍后重试"));
        co_return;
    }

    params.insert(QStringLiteral("unit_id"), unitId);
    const QJsonValue reply = co_await ExamApi::examQuestions(params);
    if (!self)
        co_return;
    if (!present(reply)) {
        ExHint::toHint(emptyQuestionsHint);
        co_return;
    }
    if (!reply.isObject())
        throw AppError(QStringLiteral("Invalid questions reply format: ") + jsonText(reply));
    const QJsonValue student = reply.toObject().value(QStringLiteral("student"));
    const QJsonValue questions = reply.toObject().value(QStringLiteral("questions"));
    if (present(student) && present(questions)) {
        if (!student.isObject())
            throw AppError(QStringLiteral("Invalid student data format: ") + jsonText(student));
        showStudent(student.toObject());
    } else {
        ExHint::toHint(emptyQuestionsHint);
    }
    if (!present(questions) || (questions.isArray() && questions.toArray().isEmpty())) {
        ExHint::toHint(emptyQuestionsHint);
        co_return;
    }
    if (!questions.isArray())
        throw AppError(QStringLiteral("Invalid question list format: ") + jsonText(questions));

    Console::print(jsonText(questions));
    const QList<Question> loaded = co_await questionsOf(questions.toArray());
    if (!self)
        co_return;
    m_questions.replace(loaded);
    QList<OrderedJsonObject> forms;
    for (const Question &question : loaded)
        forms.append(question.toJson());
    m_webSocketService.sendMessage(
        messageHead(QStringLiteral("question")).add(QStringLiteral("questions"), forms));
}

void ExamLogic::showStudent(const QJsonObject &student)
{
    m_studentName = studentText(student.value(QStringLiteral("name")));
    m_jobCode = studentText(student.value(QStringLiteral("job_code")));
    m_jobName = studentText(student.value(QStringLiteral("job_name")));
    m_majorNames = majorsText(student.value(QStringLiteral("major_names")));
    m_jobDesc = studentText(student.value(QStringLiteral("job_desc")));
    Q_EMIT studentChanged();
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
    route.refusesBack = true;
    route.barrierColor = Qt::transparent;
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
    const QPointer<ExamLogic> self(this);
    const QJsonValue lists = unitsReply.toObject().value(QStringLiteral("lists"));
    if (!lists.isArray())
        throw AppError(QStringLiteral("Invalid unit list format: ") + jsonText(lists));
    QList<OrderedJsonObject> units;
    for (const QJsonValue &unit : lists.toArray()) {
        if (!unit.isObject())
            throw AppError(QStringLiteral("Invalid unit data format: ") + jsonText(unit));
        units.append(
            OrderedJsonObject()
                .add(QStringLiteral("id"), unit.toObject().value(QStringLiteral("id")))
                .add(QStringLiteral("name"), unit.toObject().value(QStringLiteral("name"))));
    }
    m_webSocketService.sendMessage(
        messageHead(QStringLiteral("select_start")).add(QStringLiteral("units"), units));

    for (int poll = 0; poll < selectionPolls; ++poll) {
        co_await Clock::instance().delay(selectionPollMs);
        if (!self)
            co_return 0;
        const qint64 chosen = home().selectedUnitId();
        if (chosen > 0)
            co_return chosen;
    }
    co_return 0;
}
