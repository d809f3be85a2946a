// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "api/exam_replies.h"
#include "channel/web_socket_service.h"
#include "home/question_model.h"
#include "models/practice_events.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

class HomeLogic;

// Runs one student's practice of one unit: lets the student choose the unit on the student
// client, fetches its questions, deciphers them, shows them and hands them to the student client,
// then follows which question is current. The roster starts a run; the question panel draws the
// list and follows `currentIndex` and `scrollRequested`; the student block shows the five texts.
class ExamLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen creates its controllers")
    Q_PROPERTY(QString studentName READ studentName NOTIFY studentChanged)
    Q_PROPERTY(QString jobCode READ jobCode NOTIFY studentChanged)
    Q_PROPERTY(QString jobName READ jobName NOTIFY studentChanged)
    Q_PROPERTY(QString majorNames READ majorNames NOTIFY studentChanged)
    Q_PROPERTY(QString jobDesc READ jobDesc NOTIFY studentChanged)
    Q_PROPERTY(
        QList<int> highlightedIndexes READ highlightedIndexes NOTIFY highlightedIndexesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QuestionModel *examQuestions READ examQuestions CONSTANT)
    Q_PROPERTY(bool hasScrolledToSelection READ hasScrolledToSelection WRITE
                   setHasScrolledToSelection NOTIFY hasScrolledToSelectionChanged)
    Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY isSelectingChanged)
    Q_PROPERTY(QString selectingText READ selectingText NOTIFY selectingTextChanged)

public:
    // How long the student may take to choose a unit.
    static constexpr qint64 choiceTimeoutMs = 60'000;
    static constexpr int scrollDurationMs = 300;

    // `home` holds the pairing code, the system log and the unit ids; `channel` reaches the
    // student client.
    ExamLogic(HomeLogic &home, WebSocketService &channel, QObject *parent = nullptr);
    ~ExamLogic() override;

    QString studentName() const { return m_student.name; }
    QString jobCode() const { return m_student.jobCode; }
    QString jobName() const { return m_student.jobName; }
    QString majorNames() const { return m_student.majorNames; }
    QString jobDesc() const { return m_student.jobDesc; }
    const QList<int> &highlightedIndexes() const { return m_highlightedIndexes; }
    int currentIndex() const { return m_currentIndex; }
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
    // Highlights the question at `index`, makes it current and asks the list to bring it to the
    // middle when there is one, and tells the student client either way.
    Q_INVOKABLE void animateToItem(int index);
    // A click on the card of question `index`: it becomes current and is brought to the middle
    // again, and the student client is told, also when it was current already.
    Q_INVOKABLE void chooseQuestion(int index);
    // Steps `step` questions on from the current one (back when negative), as a click on that
    // question's card would; nothing without questions, or when the step would leave the list
    // from a card already chosen.
    void stepQuestion(int step);
    // Opens the selection dialog over the screen: selecting, with its text. Closed by
    // endSelection.
    void beginSelection();
    // Closes the selection dialog when it is the topmost entry; no longer selecting.
    void endSelection();

Q_SIGNALS:
    void studentChanged();
    void highlightedIndexesChanged();
    void currentIndexChanged();
    void hasScrolledToSelectionChanged();
    void isSelectingChanged();
    void selectingTextChanged();
    // The list should animate until the item at `index` sits at `alignment` of the visible area
    // (0 top, 0.5 middle, 1 bottom), over `durationMs` with an ease-in-out curve.
    void scrollRequested(int index, qreal alignment, int durationMs);
    // A practice began: the chosen unit's questions are shown. The question current then follows
    // at once as the first questionShown.
    void practiceStarted(const PracticeStart &start);
    // The current question changed (or became current with a new list) while the list has one at
    // that index.
    void questionShown(const QuestionShown &shown);

private:
    QCoro::Task<> runPractice(qint64 studentId, qint64 examId);
    // Shows the selection dialog, offers the units of `unitsReply` to the student and waits for
    // the choice: its unit id, or 0 when none came in time. The dialog is closed in every case.
    QCoro::Task<qint64> simulateQuestionSelection(QJsonValue unitsReply);
    QCoro::Task<qint64> offerUnitsAndWait(QJsonValue unitsReply);
    // The student's choice: one made before the wait began, else the first above 0 to come within
    // the time-out; 0 when none comes.
    QCoro::Task<qint64> awaitUnitChoice();
    void setCurrentIndex(int index);
    // Announces the start of the practice of unit `unitId` (named in `unitsReply`), then the
    // question current now.
    void announceStart(qint64 studentId, qint64 examId, qint64 unitId,
                       const QJsonValue &unitsReply);
    void announceCurrentQuestion();
    void setSelecting(bool selecting);
    void setSelectingText(const QString &text);

    QPointer<HomeLogic> m_home;
    WebSocketService &m_channel;
    StudentDetails m_student;
    QList<int> m_highlightedIndexes;
    int m_currentIndex = 0;
    QuestionModel m_questions;
    bool m_hasScrolledToSelection = false;
    bool m_isSelecting = false;
    QString m_selectingText;
};
