#pragma once

#include "channel/web_socket_service.h"
#include "core/service_registry.h"
#include "data/json_text.h"
#include "home/home_logic.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QEasingCurve>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

// One displayed question: its title and its reference answer, deciphered.
struct Question
{
    QString title;
    QString answer;

    // {"title", "answer"}: the form in which questions travel in the "question" message.
    OrderedJsonObject toJson() const;
    bool operator==(const Question &) const = default;
};

// The questions of the current practice run, in the server's order.
class QuestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The question list belongs to the exam controller")

public:
    enum Role { TitleRole = Qt::UserRole + 1, AnswerRole };

    using QAbstractListModel::QAbstractListModel;

    void replace(const QList<Question> &questions);
    const QList<Question> &questions() const { return m_questions; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Question> m_questions;
};

// The scroll position of the question list. The list view writes its content position here; the
// list controller asks for moves.
class QuestionScrollController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The exam controller creates the scroll controller")
    Q_PROPERTY(qreal offset READ offset WRITE setOffset NOTIFY offsetChanged)

public:
    using QObject::QObject;

    qreal offset() const { return m_offset; }
    void setOffset(qreal offset);

Q_SIGNALS:
    void offsetChanged();

private:
    qreal m_offset = 0;
};

// Moves the question list so that an item given by its index comes into view. C++ states the
// move; the list view follows `scrollRequested` and animates its scroll controller there, with
// the list's own estimate of the extents of items it has not laid out yet.
class QuestionListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The exam controller creates the list controller")
    Q_PROPERTY(int targetIndex READ targetIndex NOTIFY scrollRequested)
    Q_PROPERTY(qreal alignment READ alignment NOTIFY scrollRequested)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY scrollRequested)
    Q_PROPERTY(int easingType READ easingType NOTIFY scrollRequested)
    Q_PROPERTY(int requestCount READ requestCount NOTIFY scrollRequested)

public:
    explicit QuestionListController(QuestionScrollController *scroll, QObject *parent = nullptr);

    // Asks the list to animate its scroll position until the item at `index` sits at `alignment`
    // of the visible area (0 top, 0.5 middle, 1 bottom).
    void animateTo(int index, qreal alignment, int durationMs, QEasingCurve::Type easing);

    QuestionScrollController *scrollController() const { return m_scroll; }
    int targetIndex() const { return m_targetIndex; }
    qreal alignment() const { return m_alignment; }
    int durationMs() const { return m_durationMs; }
    int easingType() const { return m_easing; }
    int requestCount() const { return m_requestCount; }

Q_SIGNALS:
    void scrollRequested(int index, qreal alignment, int durationMs, int easingType);

private:
    QPointer<QuestionScrollController> m_scroll;
    int m_targetIndex = -1;
    qreal m_alignment = 0;
    int m_durationMs = 0;
    int m_easing = QEasingCurve::Linear;
    int m_requestCount = 0;
};

// Runs one student's practice of one unit: lets the student choose the unit on the student
// client, fetches its questions, deciphers them, shows them and hands them to the student client,
// then follows which question is current. The roster starts a run; the question panel draws the
// list and the student block the five student texts.
class ExamLogic : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ExamLogic is a controller from the service registry")
    Q_PROPERTY(QString studentName READ studentName NOTIFY studentChanged)
    Q_PROPERTY(QString jobCode READ jobCode NOTIFY studentChanged)
    Q_PROPERTY(QString jobName READ jobName NOTIFY studentChanged)
    Q_PROPERTY(QString majorNames READ majorNames NOTIFY studentChanged)
    Q_PROPERTY(QString jobDesc READ jobDesc NOTIFY studentChanged)
    Q_PROPERTY(
        QuestionListController *listController READ listController NOTIFY listControllersChanged)
    Q_PROPERTY(QuestionScrollController *scrollController READ scrollController NOTIFY
                   listControllersChanged)
    Q_PROPERTY(
        QList<int> highlightedIndexes READ highlightedIndexes NOTIFY highlightedIndexesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QuestionModel *examQuestions READ examQuestions CONSTANT)
    Q_PROPERTY(bool hasScrolledToSelection READ hasScrolledToSelection WRITE
                   setHasScrolledToSelection NOTIFY hasScrolledToSelectionChanged)
    Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY isSelectingChanged)
    Q_PROPERTY(QString selectingText READ selectingText NOTIFY selectingTextChanged)

public:
    static constexpr int selectionPolls = 60;
    static constexpr qint64 selectionPollMs = 1000;
    static constexpr qint64 signOutPauseMs = 1000;
    static constexpr int scrollDurationMs = 300;

    explicit ExamLogic(QObject *parent = nullptr);
    ~ExamLogic() override;

    QString studentName() const { return m_studentName; }
    QString jobCode() const { return m_jobCode; }
    QString jobName() const { return m_jobName; }
    QString majorNames() const { return m_majorNames; }
    QString jobDesc() const { return m_jobDesc; }
    QuestionListController *listController() const { return m_listController; }
    QuestionScrollController *scrollController() const { return m_scrollController; }
    const QList<int> &highlightedIndexes() const { return m_highlightedIndexes; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QuestionModel *examQuestions() { return &m_questions; }
    const QList<Question> &questions() const { return m_questions.questions(); }
    bool hasScrolledToSelection() const { return m_hasScrolledToSelection; }
    void setHasScrolledToSelection(bool scrolled);
    bool isSelecting() const { return m_isSelecting; }
    QString selectingText() const { return m_selectingText; }

    // One practice run of the student for the exam: the student's choice of unit, its questions
    // shown and sent. Completes when the run is set up or has failed; never fails (a failure ends
    // on the console).
    QCoro::Task<> startPractice(qint64 studentId, qint64 examId);
    // Highlights the question at `index`, makes it current and brings it to the middle of the list
    // when there is one, and tells the student client either way.
    Q_INVOKABLE void animateToItem(int index);
    // A click on the card of question `index`: it becomes current and is brought to the middle
    // again, and the student client is told, also when it was current already.
    Q_INVOKABLE void chooseQuestion(int index);
    // Opens the selection dialog over the screen: selecting, with its text. Closed by
    // endSelection.
    void beginSelection();
    // Closes the selection dialog when it is the topmost entry; no longer selecting.
    void endSelection();
    // The screen is gone: lets go of the list and scroll controllers.
    void releaseListControllers();

    // The plain text of a question text: the deciphered `encrypted` when it is a text that is not
    // empty, else `plain` when it is a text, else nothing. A failed deciphering fails.
    static QCoro::Task<std::optional<QString>> decryptedText(QJsonValue plain,
                                                             QJsonValue encrypted);

Q_SIGNALS:
    void studentChanged();
    void listControllersChanged();
    void highlightedIndexesChanged();
    void currentIndexChanged();
    void hasScrolledToSelectionChanged();
    void isSelectingChanged();
    void selectingTextChanged();

protected:
    void onInit() override;
    void onClose() override;

private:
    QCoro::Task<> runPractice(qint64 studentId, qint64 examId);
    // Shows the selection dialog, offers the units of `unitsReply` to the student and waits for
    // the choice: its unit id, or 0 when none came in time. The dialog is closed in every case.
    QCoro::Task<qint64> simulateQuestionSelection(QJsonValue unitsReply);
    QCoro::Task<qint64> offerUnitsAndWait(QJsonValue unitsReply);
    void setSelecting(bool selecting);
    void setSelectingText(const QString &text);
    void showStudent(const QJsonObject &student);
    HomeLogic &home();
    // "type", "code", "user_type" and "status" of a message to the student client.
    OrderedJsonObject messageHead(const QString &type);

    QString m_studentName = QStringLiteral("-");
    QString m_jobCode = QStringLiteral("-");
    QString m_jobName = QStringLiteral("-");
    QString m_majorNames = QStringLiteral("-");
    QString m_jobDesc = QStringLiteral("-");
    WebSocketService &m_webSocketService;
    QPointer<HomeLogic> m_homeLogic;
    QPointer<QuestionListController> m_listController;
    QPointer<QuestionScrollController> m_scrollController;
    QList<int> m_highlightedIndexes;
    int m_currentIndex = 0;
    QuestionModel m_questions;
    bool m_hasScrolledToSelection = false;
    bool m_isSelecting = false;
    QString m_selectingText;
};
