// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// A practice run of a signed-in teacher paired with the student simulator over the practice
// server, on the virtual clock: the selection dialog while the student chooses, the choice polled
// once a second for at most a minute, the chosen unit's questions deciphered, shown and sent, the
// failures that show and send nothing, and the current question followed. Every frame reaches
// the student byte for byte.

#include "api/exam_api.h"
#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/settings.h"
#include "ex/ex_hint.h"
#include "home/exam_logic.h"
#include "home/home_logic.h"
#include "home/home_page_state.h"
#include "home/student_data_source.h"
#include "login/server_reactions.h"
#include "practice_server_process.h"
#include "server_access_support.h"
#include "services/config_util.h"
#include "services/encr_util.h"
#include "student_sim_process.h"
#include "test_environment.h"
#include "test_util.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The tests compare the number of GETs on this path before and after a run: one more when a choice
// was taken, the same when the minute ran out.
const QString questionsPath = QStringLiteral("/teacher/exam/questions");
// The console's line of the questions' list as it came, and of the questions sent to the student
// (whole lines: QStringList::indexOf matches a whole line).
const QRegularExpression questionsListLine(QStringLiteral("\\[\\{\"topic_.*"));
const QRegularExpression
    questionFrameLine(QStringLiteral("send message: \\{\"type\":\"question\".*"));
// Two different 32-byte values. The client gets k1 in Base64 through its settings in init(), while
// k2 reaches its secure store in advance in just one row of the K2 test; the server is started
// with both.
const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');

// A text as a JSON string, escaped as the client escapes it.
QByteArray jsonString(const QString &text)
{
    // A QJsonDocument holds an array or an object but no bare string, so the text is wrapped in an
    // array of one and the brackets are cut off again: 甲 becomes ["甲"], and mid(1, size - 2)
    // leaves "甲" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The members common to the teacher's frames, in the order they are sent. Frames are put together
// as text because a QJsonObject would sort its keys and the comparison is byte for byte. The
// result ends in a comma, so the caller must add at least one more member and the closing brace.
QByteArray head(const char *type, const QString &code)
{
    return QByteArray(R"({"type":")") + type + R"(","code":)" + jsonString(code)
        + R"(,"user_type":"teacher","status":3,)";
}

// Takes over just the id and the name of a unit, whatever else the server's reply holds, and keeps
// the order of `units`. The id is written as a number, the name as an escaped string.
QByteArray selectStartFrame(const QString &code, const QJsonArray &units)
{
    QByteArrayList items;
    for (const QJsonValue &unit : units)
        items.append(R"({"id":)"
                     + QByteArray::number(unit.toObject().value(QStringLiteral("id")).toInteger())
                     + R"(,"name":)"
                     + jsonString(unit.toObject().value(QStringLiteral("name")).toString()) + "}");
    return head("select_start", code) + R"("units":[)" + items.join(',') + "]}";
}

// Expects the plain texts as the teacher's screen shows them, with the fallback texts already
// filled in.
QByteArray questionFrame(const QString &code, const QList<Question> &questions)
{
    QByteArrayList items;
    for (const Question &question : questions)
        items.append(R"({"title":)" + jsonString(question.title) + R"(,"answer":)"
                     + jsonString(question.answer) + "}");
    return head("question", code) + R"("questions":[)" + items.join(',') + "]}";
}

// The index travels as a string, not as a number: index 2 ends the frame with "message":"2"}, and
// -1 is written the same way.
QByteArray animateFrame(const QString &code, int index)
{
    return head("animate", code) + R"("message":")" + QByteArray::number(index) + "\"}";
}

// A run as a task of its own, watched by the test.
QCoro::Task<bool> practice(ExamLogic *exam, qint64 studentId, qint64 examId)
{
    // The value says that the run has ended, not that it went well: a failure that startPractice()
    // handles itself still leads here. The tests judge the outcome by the questions, the console
    // and the frames.
    co_await exam->startPractice(studentId, examId);
    co_return true;
}

QString shownHint()
{
    return ToastOverlayModel::instance().visibleText();
}

// Looks through the whole stack of routes, so the dialog also counts when another route lies on
// top of it.
bool dialogShown()
{
    return Navigator::instance().kinds().contains(RouteKind::selectionDialog);
}
} // namespace

// Runs the real home and exam logic against two helper processes. The server lives as long as the
// class, while the environment, the home state and the student are made anew for a test. A test
// usually calls pair(), starts a run, moves the virtual clock and then compares what the teacher's
// side shows with the frames the student got. The helper processes run in real time, so their
// answers are awaited with QTRY macros or waitForFrames(), not by advancing the clock.
class TestExamPractice : public QObject
{
    Q_OBJECT
    PracticeServerProcess m_server;
    // Optional, so that init() can build a fresh environment and cleanup() can end it at a chosen
    // moment, after the home state that runs on its clock and platform.
    std::optional<TestEnvironment> m_env;
    WebSocketService &service = WebSocketService::instance();
    std::unique_ptr<HomePageState> m_state;
    // Both pointers are borrowed from m_state and fetched again in init(). They must not be used
    // once cleanup() has reset the state.
    HomeLogic *m_home = nullptr;
    ExamLogic *m_exam = nullptr;
    std::unique_ptr<StudentSimProcess> m_student;
    int m_examId = 0;
    int m_studentId = 0;
    // Also tells pair() whether readExam() has run: an empty array means not yet, which is why
    // init() clears it.
    QJsonArray m_units;
    // The number of frames the student held when pairing was complete. Positions in newFrames()
    // and the totals given to waitForFrames() are counted from here.
    int m_framesBefore = 0;

    // Signs in and reads the exam and the first student's units.
    void readExam()
    {
        signIn();
        const QJsonObject exam = runTask(ExamApi::pullExam()).toObject();
        m_examId = exam.value(QStringLiteral("id")).toInt();
        m_studentId = firstStudentId(exam);
        // params() reads m_studentId and m_examId, so both must be set before the units are asked
        // for.
        m_units = runTask(ExamApi::examUnits(params()))
                      .toObject()
                      .value(QStringLiteral("lists"))
                      .toArray();
    }
    // Pairs with a student simulator started with `options` (after readExam when not done yet).
    void pair(const QStringList &options)
    {
        // A test that needs a unit id for the simulator's options calls readExam() first; the
        // check keeps it from signing in a second time here.
        if (m_units.isEmpty())
            readExam();
        runTask(m_home->loadUserData());
        m_home->connectTeacher();
        m_student = std::make_unique<StudentSimProcess>();
        QVERIFY2(
            m_student->start(m_server.baseUrl(), m_home->examCode(), m_home->classId(), options),
            qPrintable(m_student->errorString()));
        QTRY_COMPARE(m_home->connectionStatus(), QStringLiteral("匹配成功"));
        // The teacher's status can change before the student's own status frame is in. Without
        // this wait that frame could arrive after the count below and shift the positions in
        // newFrames() by one.
        QTRY_VERIFY(m_student->frames().contains(QByteArray(R"({"type":"status","status":3})")));
        m_framesBefore = int(m_student->frames().size());
    }
    // A unitId of 0 leaves the member out, which is the form the request for the units takes; the
    // request for the questions passes the chosen unit.
    QJsonObject params(int unitId = 0) const
    {
        QJsonObject values { { QStringLiteral("student_id"), m_studentId },
                             { QStringLiteral("exam_id"), m_examId } };
        if (unitId)
            values.insert(QStringLiteral("unit_id"), unitId);
        return values;
    }
    // The frames the student has received since pairing.
    QByteArrayList newFrames() const { return m_student->frames().mid(m_framesBefore); }
    // Waits until the student has received "select_start" number `count` since pairing.
    bool offered(int count) const
    {
        // `count` is a position among all new frames, whatever their type. When a run has sent its
        // offer and its questions, the next offer is number 3; when an animate frame came first,
        // the offer is number 2.
        return m_student->waitForFrames(m_framesBefore + count)
            && newFrames().at(count - 1).startsWith(R"({"type":"select_start")");
    }
    // Moves the virtual clock in steps of one second, the interval at which the choice is polled,
    // instead of in one jump. A minute passes this way in far less than a minute of real time.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            m_env->clock.advanceMs(1000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(practiceServerOptions(k1, k2)), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_env.emplace();
        m_env->useSettings({ m_server.baseUrl(), QString::fromLatin1(k1.toBase64()), {} });
        // The server process is shared by the tests, so the faults set by the previous one have to
        // be taken back before anything is asked of it.
        m_server.control(QStringLiteral("reset"));
        m_units = {};
        runTask(ConfigUtil::initialize());
        m_state = std::make_unique<HomePageState>();
        m_home = m_state->homeLogic();
        m_exam = m_state->examLogic();
        // The tests compare the whole list of routes, so they all need to start from the home page
        // alone.
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
    }
    void cleanup()
    {
        // The order goes from the users to what they use: the simulator, then the home state, then
        // the environment. The check on the channel comes after the state is gone, since it is the
        // state that closes it.
        m_student.reset();
        // The home screen's state lets go of the heartbeat and closes the channel.
        m_state.reset();
        QVERIFY(!service.isConnected());
        m_env.reset();
    }

    void aChosenUnitsQuestionsAreShownAndSent_data()
    {
        QTest::addColumn<QString>("shape"); // of the server's questions
        QTest::newRow("deciphered") << QStringLiteral("normal");
        QTest::newRow("plain text and fallbacks") << QStringLiteral("odd_texts");
    }
    void aChosenUnitsQuestionsAreShownAndSent()
    {
        QFETCH(QString, shape);
        // The fault stays set until the next reset, so the test's own request for the questions
        // further down gets the same shape as the run did.
        m_server.control(QStringLiteral("faults"), { { QStringLiteral("question_shape"), shape } });
        readExam();
        // The second unit, because a simulator without --unit chooses the first one. A run that
        // ignored the student's choice and took the first unit would fail here.
        const int unitId = m_units.at(1).toObject().value(QStringLiteral("id")).toInt();
        pair({ QStringLiteral("--unit"), QString::number(unitId),
               QStringLiteral("--select-delay-ms"), QStringLiteral("3000") });
        // Checks the model's signals and indexes during the whole run and reports a breach as a
        // test failure. It has to exist before the run starts, as it watches changes while they
        // happen.
        QAbstractItemModelTester tester(m_exam->examQuestions(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        ConsoleCapture console;
        const int requestsBefore = m_server.requests(QStringLiteral("GET"), questionsPath);

        Started<bool> run(practice(m_exam, m_studentId, m_examId));
        QVERIFY(offered(1));
        QVERIFY(dialogShown());
        QVERIFY(m_exam->isSelecting());
        QCOMPARE(m_exam->selectingText(), QStringLiteral("考生正在选取题目..."));
        // Two polls without a choice must leave the dialog open. The simulator's three seconds are
        // real time, so moving the virtual clock does not bring its choice closer.
        advanceSeconds(2);
        QVERIFY(dialogShown());
        // The student chooses 3 seconds after the offer; the choice is taken as it comes.
        QTRY_COMPARE_WITH_TIMEOUT(m_home->unitId(), qint64(unitId), 10000);
        QVERIFY(!dialogShown());
        // A choice arrives in selectedUnitId; the run moves it to unitId and sets selectedUnitId
        // back to 0, so that a later run does not take the same choice again.
        QCOMPARE(m_home->selectedUnitId(), qint64(0));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);
        QVERIFY(!m_exam->isSelecting());
        QCOMPARE(m_exam->selectingText(), QString());
        // Has to be checked before the test asks for the questions itself, since that request
        // raises the same count.
        QCOMPARE(m_server.requests(QStringLiteral("GET"), questionsPath), requestsBefore + 1);

        // What the server sent, in plain text.
        const QJsonObject reply = runTask(ExamApi::examQuestions(params(unitId))).toObject();
        const QJsonArray sent = reply.value(QStringLiteral("questions")).toArray();
        QList<Question> expected;
        for (const QJsonValue &question : sent)
            expected.append({ question[QStringLiteral("topic_title")].toString(),
                              question[QStringLiteral("topic_answer")].toString() });
        // In this shape the second question is the one expected with the fallback title and
        // answer; the others are expected exactly as the server sent them.
        if (shape == QStringLiteral("odd_texts"))
            expected[1] = { QStringLiteral("未知标题"), QStringLiteral("暂无答案") };
        QCOMPARE(sent.size(), 6);
        QCOMPARE(m_exam->questions(), expected);
        QCOMPARE(m_exam->examQuestions()
                     ->data(m_exam->examQuestions()->index(0), QuestionModel::TitleRole)
                     .toString(),
                 expected.first().title);
        const QJsonObject student = reply.value(QStringLiteral("student")).toObject();
        QCOMPARE(m_exam->studentName(), student.value(QStringLiteral("name")).toString());
        QCOMPARE(m_exam->jobCode(), student.value(QStringLiteral("job_code")).toString());
        QCOMPARE(m_exam->jobName(), student.value(QStringLiteral("job_name")).toString());
        QCOMPARE(m_exam->jobDesc(), student.value(QStringLiteral("job_desc")).toString());
        const QJsonArray majors = student.value(QStringLiteral("major_names")).toArray();
        QCOMPARE(majors.size(), 2);
        // The two names are joined with a comma and a space, in the server's order.
        QCOMPARE(m_exam->majorNames(),
                 majors.at(0).toString() + QStringLiteral(", ") + majors.at(1).toString());
        QCOMPARE(console.lines().filter(QStringLiteral("Error in startPractice")), QStringList());
        QCOMPARE(loggedMessages(*m_home->logs()).last(),
                 QStringLiteral("开始练习 - 学生ID: ") + QString::number(m_studentId));

        const QString code = m_home->examCode();
        QVERIFY(m_student->waitForFrames(m_framesBefore + 2));
        // Comparing the complete list also fixes the order: the offer with its units first, then
        // the questions, with nothing between them.
        QCOMPARE(
            newFrames(),
            QByteArrayList({ selectStartFrame(code, m_units), questionFrame(code, expected) }));
    }

    void theStudentBlockShowsWhatCame_data()
    {
        QTest::addColumn<QString>("shape"); // of the server's questions reply
        QTest::addColumn<QStringList>("texts"); // name, job code and name, majors, description
        QTest::addColumn<QString>("hint");
        // In `texts` a "-" is expected as it stands, a null string stands for the job name in the
        // server's reply, and the name is replaced by the server's. A null hint means that no hint
        // is checked.
        QTest::newRow("texts missing")
            << QStringLiteral("sparse_student")
            << QStringList { QStringLiteral("李明"), QStringLiteral("-"), QString(),
                             QStringLiteral("-"), QStringLiteral("-") }
            << QString();
        QTest::newRow("no student")
            << QStringLiteral("no_student") << QStringList(5, QStringLiteral("-"))
            << QStringLiteral("考生试题为空");
    }
    void theStudentBlockShowsWhatCame()
    {
        QFETCH(QString, shape);
        QFETCH(QStringList, texts);
        QFETCH(QString, hint);
        m_server.control(QStringLiteral("faults"), { { QStringLiteral("question_shape"), shape } });
        pair({ QStringLiteral("--select-delay-ms"), QStringLiteral("0") });
        detach(m_exam->startPractice(m_studentId, m_examId), QStringLiteral("The run"));
        QVERIFY(offered(1));
        // The questions are shown and sent either way.
        QTRY_COMPARE(m_exam->questions().size(), 6);
        QVERIFY(m_student->waitForFrames(m_framesBefore + 2));
        QVERIFY(newFrames().last().startsWith(R"({"type":"question")"));
        // Asks again for the unit the run took, so that the expected name and job name come from
        // the same reply the screen was filled from.
        const QJsonObject student = runTask(ExamApi::examQuestions(params(int(m_home->unitId()))))
                                        .toObject()
                                        .value(QStringLiteral("student"))
                                        .toObject();
        // "李明" in the first row only marks that a name is expected; the comparison uses the
        // server's. In the row without a student the "-" stays.
        if (texts.at(0) != QStringLiteral("-"))
            texts[0] = student.value(QStringLiteral("name")).toString();
        // Tests for null, not for empty: QString() is null, while the "-" entries are not and are
        // left alone.
        if (texts.at(2).isNull())
            texts[2] = student.value(QStringLiteral("job_name")).toString();
        QCOMPARE((QStringList { m_exam->studentName(), m_exam->jobCode(), m_exam->jobName(),
                                m_exam->majorNames(), m_exam->jobDesc() }),
                 texts);
        if (!hint.isNull())
            QCOMPARE(shownHint(), hint);
    }

    void noChoiceIsTakenWithinAMinute_data()
    {
        QTest::addColumn<QStringList>("options"); // of the student simulator
        QTest::newRow("the student never chooses")
            << QStringList { QStringLiteral("--never-select") };
        QTest::newRow("the student chooses unit 0")
            << QStringList { QStringLiteral("--unit"), QStringLiteral("0"),
                             QStringLiteral("--select-delay-ms"), QStringLiteral("0") };
    }
    void noChoiceIsTakenWithinAMinute()
    {
        QFETCH(QStringList, options);
        pair(options);
        // Stands for a unit left over from an earlier run. It must read 0 at the end, which shows
        // that a run without a choice does not keep the old unit.
        m_home->setUnitId(99);
        ConsoleCapture console;
        const int requestsBefore = m_server.requests(QStringLiteral("GET"), questionsPath);
        detach(m_exam->startPractice(m_studentId, m_examId), QStringLiteral("The run"));
        QVERIFY(offered(1));
        // QStringList::contains() compares whole entries, so this holds for the row that chooses
        // unit 0 and not for --never-select. The wait makes sure the 0 has arrived before the
        // clock moves; otherwise both rows would test the same case.
        if (options.contains(QStringLiteral("0")))
            QTRY_VERIFY(console.contains(QStringLiteral("receive select: 0")));
        // One second short of the limit, 59 steps for a minute: the dialog must still be open here
        // and close with the single step that follows.
        advanceSeconds(int(ExamLogic::choiceTimeoutMs / 1000) - 1);
        QVERIFY(dialogShown());
        QVERIFY(m_exam->isSelecting());
        advanceSeconds(1);
        QVERIFY(!dialogShown());
        QVERIFY(!m_exam->isSelecting());
        QCOMPARE(shownHint(), QStringLiteral("考生未完成选题，请稍后重试"));
        QCOMPARE(m_home->unitId(), qint64(0));
        QCOMPARE(m_home->selectedUnitId(), qint64(0));
        // Without a unit there is nothing to ask for, so the run must end before the request for
        // the questions.
        QCOMPARE(m_server.requests(QStringLiteral("GET"), questionsPath), requestsBefore);
        QCOMPARE(newFrames(), QByteArrayList { selectStartFrame(m_home->examCode(), m_units) });
        QVERIFY(m_exam->questions().isEmpty());
    }

    // Covers the gap between two runs: the first run gives up before the choice is in, and the
    // choice is kept for the second.
    void aLateChoiceIsTakenByTheNextRun()
    {
        pair({ QStringLiteral("--select-delay-ms"), QStringLiteral("500") });
        const qint64 firstUnit = m_units.first().toObject().value(QStringLiteral("id")).toInteger();
        detach(m_exam->startPractice(m_studentId, m_examId), QStringLiteral("The first run"));
        QVERIFY(offered(1));
        // The virtual minute passes before the simulator's 500 real milliseconds are over, so the
        // run ends without a choice.
        advanceSeconds(int(ExamLogic::choiceTimeoutMs / 1000));
        QVERIFY(!dialogShown());
        QCOMPARE(m_home->unitId(), qint64(0));
        // The late choice waits in selectedUnitId while unitId stays 0, because no run is there to
        // take it.
        QTRY_COMPARE(m_home->selectedUnitId(), firstUnit);

        // The choice that came meanwhile is taken at once: no second is waited for it.
        detach(m_exam->startPractice(m_studentId, m_examId), QStringLiteral("The second run"));
        // The first run sent its offer and no questions, so the second offer is the second new
        // frame.
        QVERIFY(offered(2));
        QTRY_VERIFY(!dialogShown());
        QCOMPARE(m_home->unitId(), firstUnit);
        QTRY_COMPARE(m_exam->questions().size(), 6);
    }

    void aPracticeStartReadsTheStoredK2AtMostOnce_data()
    {
        QTest::addColumn<bool>("k2Stored"); // before the first run, valid for a day
        QTest::newRow("K2 stored") << true;
        QTest::newRow("nothing stored: fetched") << false;
    }
    void aPracticeStartReadsTheStoredK2AtMostOnce()
    {
        QFETCH(bool, k2Stored);
        const QString cachedK2 = QString::fromLatin1(EncryptionUtil::cachedK2Key);
        if (k2Stored) {
            // Stored in Base64, and before pairing, so that the key is in place whenever the
            // client first looks for it.
            m_env->platform.secureStore->entries.insert(cachedK2,
                                                        QString::fromLatin1(k2.toBase64()));
            // The expiry is counted from the virtual clock, not from the system's: 86,400,000 ms
            // are 24 hours.
            m_env->platform.preferences->values.insert(
                QString::fromLatin1(EncryptionUtil::expiryKey), m_env->clock.nowMs() + 86'400'000);
        }
        pair({ QStringLiteral("--select-delay-ms"), QStringLiteral("0") });
        // A reference, so that the list is seen growing during the runs; a copy would stay as it
        // was and the counts would not change.
        const QStringList &readKeys = m_env->platform.secureStore->readKeys;
        // Both runs decipher six questions; the first reads the store once, the second not at all.
        for (const int run : { 1, 2 }) {
            // Taken anew for each run, so that reads made while pairing or by the first run are
            // not charged to this one.
            const qsizetype readsBefore = readKeys.count(cachedK2);
            ConsoleCapture console;
            Started<bool> practiceRun(practice(m_exam, m_studentId, m_examId));
            // A run adds two frames, the offer and the questions, so run 1 is offered at position
            // 1 and run 2 at position 2 * 2 - 1 = 3.
            QVERIFY(offered(2 * run - 1));
            QTRY_VERIFY(practiceRun.done());
            QCOMPARE(m_exam->questions().size(), 6);
            QCOMPARE(m_exam->questions().first().title.isEmpty(), false);
            // The first run looks in the store once in both rows, also when there is nothing to
            // find; after that the key is kept in memory, wherever it came from.
            QCOMPARE(readKeys.count(cachedK2) - readsBefore, run == 1 ? 1 : 0);
            // The list's console line comes once, before the questions go to the student, whether
            // the key was looked up (first run) or kept in memory (second).
            QCOMPARE(console.lines().filter(questionsListLine).size(), 1);
            QCOMPARE(console.lines().filter(questionFrameLine).size(), 1);
            QVERIFY(console.lines().indexOf(questionsListLine)
                    < console.lines().indexOf(questionFrameLine));
        }
    }

    void aFailedRunShowsAndSendsNoQuestion_data()
    {
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<QString>("error"); // the start of the console line's error
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("an undecipherable question")
            << QJsonObject { { QStringLiteral("question_shape"), QStringLiteral("short_cipher") } }
            << QString() << false;
        QTest::newRow("an expired login code")
            << QJsonObject { { QStringLiteral("exam_code_expired"), true } }
            << QStringLiteral("登录码已过期") << true;
    }
    void aFailedRunShowsAndSendsNoQuestion()
    {
        QFETCH(QJsonObject, faults);
        QFETCH(QString, error);
        QFETCH(bool, signsOut);
        pair({ QStringLiteral("--select-delay-ms"), QStringLiteral("0") });
        // Set after pairing, so that signing in, reading the units and connecting work normally
        // and the run is the first to meet the fault.
        m_server.control(QStringLiteral("faults"), faults);
        ConsoleCapture console;
        Started<bool> run(practice(m_exam, m_studentId, m_examId));
        // An expired login code stops the run before the units are offered, so waiting for an
        // offer makes sense only in the other row.
        if (!signsOut) {
            QVERIFY(offered(1));
        }
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10000);
        // startPractice() reports its failure on the console and ends normally; no exception may
        // leave the task.
        QVERIFY(run.failure().isNull());
        const QStringList errors
            = console.lines().filter(QStringLiteral("Error in startPractice: "));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
        if (!signsOut) {
            // The list's line is printed before the failure's.
            QCOMPARE(console.lines().filter(questionsListLine).size(), 1);
            QVERIFY(console.lines().indexOf(questionsListLine)
                    < console.lines().indexOf(errors.first()));
        }
        QVERIFY(!dialogShown());
        QVERIFY(!m_exam->isSelecting());
        QVERIFY(m_exam->questions().isEmpty());
        if (signsOut) {
            QTRY_COMPARE(shownHint(), QStringLiteral("登录已失效，需重新登录"));
            QTRY_VERIFY(
                !m_env->platform.secureStore->entries.contains(QStringLiteral("teacher_data")));
            // The hint and the removal of the stored teacher data come first, while the home page
            // is still the sole route. The login page is put on top of it only when the pause on
            // the virtual clock is over.
            QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });
            m_env->clock.advanceMs(ServerReactions::signOutPauseMs);
            QCOMPARE(Navigator::instance().kinds(),
                     QStringList({ RouteKind::homePage, RouteKind::loginPage }));
            QCOMPARE(newFrames(), QByteArrayList());
        } else {
            // The offer had already gone out when deciphering failed, so it is the one frame the
            // student gets; one bad question holds back the whole list.
            QCOMPARE(newFrames(), QByteArrayList { selectStartFrame(m_home->examCode(), m_units) });
        }
    }

    void animateToItemFollowsTheCurrentQuestion()
    {
        // Leaves three questions, so that 0 to 2 are valid indexes and the steps below can go past
        // the end.
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("question_shape"), QStringLiteral("first_three") } });
        pair({ QStringLiteral("--select-delay-ms"), QStringLiteral("0") });
        const QString code = m_home->examCode();
        // Connected before the first animateToItem(), so that a scroll requested while there are
        // no questions would be noticed.
        QSignalSpy scrolls(m_exam, &ExamLogic::scrollRequested);
        // Before any question is loaded, as the roster does it.
        m_exam->animateToItem(0);
        // With no questions loaded the item is highlighted but no scroll is requested. The student
        // is still told, which is why `expected` starts with the frame for index 0.
        QCOMPARE(m_exam->highlightedIndexes(), QList<int> { 0 });
        QCOMPARE(scrolls.size(), 0);
        QCOMPARE(m_exam->currentIndex(), 0);

        detach(m_exam->startPractice(m_studentId, m_examId), QStringLiteral("The run"));
        QVERIFY(m_student->waitForFrames(m_framesBefore + 2));
        QTRY_COMPARE(m_exam->questions().size(), 3);
        // Three frames by now: the animate frame from before the run, the offer and the questions.
        QVERIFY(m_student->waitForFrames(m_framesBefore + 3));

        struct Step
        {
            int index;
            bool moves;
        };
        // Index 2 moves the current question there; 5 and 3 lie past the last index and leave it
        // at 2; 1 moves it again; -1 leaves it at 1. That makes two scroll requests for five
        // steps.
        const Step steps[]
            = { { 2, true }, { 5, false }, { 3, false }, { 1, true }, { -1, false } };
        int requests = 0;
        int current = 0;
        QByteArrayList expected { animateFrame(code, 0) };
        for (const Step &step : steps) {
            // Set before each step, so that the check after the call shows it being cleared even
            // by a step that moves nothing.
            m_exam->setHasScrolledToSelection(true);
            m_exam->animateToItem(step.index);
            QVERIFY(!m_exam->hasScrolledToSelection());
            QCOMPARE(m_exam->highlightedIndexes(), QList<int> { step.index });
            if (step.moves) {
                ++requests;
                current = step.index;
                QCOMPARE(scrolls.last(), (QVariantList { step.index, 0.5, 300 }));
            }
            QCOMPARE(scrolls.size(), requests);
            QCOMPARE(m_exam->currentIndex(), current);
            // The student gets a frame for each step, also for an index outside the list that does
            // not move the teacher's current question.
            expected.append(animateFrame(code, step.index));
        }
        QVERIFY(m_student->waitForFrames(m_framesBefore + 3 + int(std::size(steps))));
        const QByteArrayList frames = newFrames();
        QCOMPARE(frames.first(), expected.first());
        // Positions 1 and 2 hold the offer and the questions, which other tests compare, so the
        // frames of the five steps start at 3 and match `expected` from its second entry on.
        QCOMPARE(frames.mid(3), expected.mid(1));
    }

    void removedWhileTheStudentChoosesClosesTheDialog()
    {
        pair({ QStringLiteral("--never-select") });
        detach(m_exam->startPractice(m_studentId, m_examId), QStringLiteral("The run"));
        QVERIFY(offered(1));
        QVERIFY(dialogShown());
        // QPointer turns null when the object is destroyed, which shows that the suspended run
        // does not keep the logic alive.
        const QPointer<ExamLogic> exam(m_exam);
        delete m_exam;
        m_exam = nullptr;
        QVERIFY(!exam);
        // This is when the next poll would be due. The run must not touch the deleted object then,
        // and the dialog must be gone.
        advanceSeconds(1);
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });
    }

    void pullExamShowsTheRoster()
    {
        signIn();
        ConsoleCapture console;
        runTask(m_home->pullExam());
        QCOMPARE(loggedMessages(*m_home->logs()).last(), QStringLiteral("抽取试题"));
        QCOMPARE(Navigator::instance().currentKind(), RouteKind::studentsDialog);

        QStringList keys;
        for (const auto &entry : m_home->examInfo())
            keys.append(entry.first);
        // Compares the keys as a list, so their order counts as well.
        QCOMPARE(keys, ExamRecord::summaryKeys());
        QCOMPARE(m_home->examInfoValue(QStringLiteral("id")).toInteger(), 3001);
        QCOMPARE(m_home->examInfoValue(QStringLiteral("class_id")).toInteger(), 101);
        QCOMPARE(m_home->examInfoValue(QStringLiteral("student_count")).toInteger(), 8);
        QVERIFY(m_home->examInfoValue(QStringLiteral("name")).isString());

        StudentDataSource *source = m_home->dataSource();
        QVERIFY(source);
        QAbstractItemModelTester tester(source,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(source->examId(), 3001);
        QCOMPARE(source->rowCount(), 8);
        QCOMPARE(source->columnCount(), 6);
        // A second pull straight from the endpoint gives the raw record with which the cells of
        // the first row are compared.
        const QJsonObject first = runTask(ExamApi::pullExam())
                                      .toObject()
                                      .value(QStringLiteral("students"))
                                      .toArray()
                                      .at(0)
                                      .toObject();
        // In the order of the columns. The last column is the action cell, whose value is the
        // student's id.
        const QStringList recordKeys {
            u"student_name"_s,        u"job_code"_s,  u"job_name"_s, u"practiced_count"_s,
            u"not_practiced_count"_s, u"student_id"_s
        };
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(source->data(source->index(0, column), StudentDataSource::ColumnNameRole)
                         .toString(),
                     StudentDataSource::columnNames().at(column));
            // cell() gives the JSON value as it came, with its type, whereas data() further down
            // gives the text shown.
            QCOMPARE(source->cell(0, column), first.value(recordKeys.at(column)));
        }
        QCOMPARE(source->data(source->index(0, 0)).toString(), QStringLiteral("张伟"));
        QCOMPARE(source->data(source->index(0, 4)).toString(), QStringLiteral("4"));
        QCOMPARE(source->headerData(2, Qt::Horizontal).toString(), QStringLiteral("职位"));
        QVERIFY(source->canStart(0));
        QCOMPARE(console.lines().filter(QStringLiteral("Error in pullExam")), QStringList());
    }

    void aFailedPullShowsTheErrorHint()
    {
        signIn();
        // Set after signing in, so that the pull is the request that fails.
        m_server.control(QStringLiteral("faults"),
                         { { QStringLiteral("fail_paths"),
                             QJsonArray { QStringLiteral("/teacher/exam/pull") } } });
        ConsoleCapture console;
        runTask(m_home->pullExam());
        QCOMPARE(shownHint(), QStringLiteral("系统发生错误，没有抽取到试题"));
        // Printed by the endpoint, then by the controller, the same failure.
        const QStringList printed = console.lines().filter(QStringLiteral("Error in pullExam: "));
        QCOMPARE(printed.size(), 2);
        QVERIFY2(printed.first().startsWith(QStringLiteral("Error in pullExam: ")),
                 qPrintable(printed.first()));
        QCOMPARE(printed.at(1), printed.at(0));
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });
        QVERIFY(!m_home->dataSource());
    }

    // Two presses before the answer pull once and show one roster; a roster still open keeps its
    // rows when a later pull replaces the data source, until it closes.
    void onePullAtATimeAndARosterKeepsItsRows()
    {
        signIn();
        // Keeps the first pull waiting for its answer, so that the second press certainly falls
        // into that time.
        m_server.control(QStringLiteral("faults"), { { QStringLiteral("delay_ms"), 300 } });
        const int pullsBefore
            = m_server.requests(QStringLiteral("GET"), QStringLiteral("/teacher/exam/pull"));
        detach(m_home->pullExam(), QStringLiteral("The first pull"));
        detach(m_home->pullExam(), QStringLiteral("The second pull"));
        QVERIFY(m_home->isPulling());
        QTRY_VERIFY(!m_home->isPulling());
        QCOMPARE(Navigator::instance().kinds(),
                 (QStringList { RouteKind::homePage, RouteKind::studentsDialog }));
        QCOMPARE(m_server.requests(QStringLiteral("GET"), QStringLiteral("/teacher/exam/pull")),
                 pullsBefore + 1);
        QCOMPARE(loggedMessages(*m_home->logs()).count(QStringLiteral("抽取试题")), 1);

        // The roster shown first works on this source. The QPointer does not keep it alive and
        // just tells whether it still exists.
        const QPointer<StudentDataSource> shown = m_home->dataSource();
        runTask(m_home->pullExam());
        QVERIFY(m_home->dataSource() != shown);
        // Carries out the deletions asked for with deleteLater(), which otherwise wait for the
        // event loop. Without this the old source might look alive merely because its deletion was
        // still pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown);
        QCOMPARE(shown->rowCount(), 8);
        Navigator::instance().close(); // the later roster
        Navigator::instance().close(); // the first one
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown);
        // Closing the rosters frees the replaced source but not the current one, which the home
        // logic still holds.
        QVERIFY(m_home->dataSource());
    }

    void anExamWithoutStudentsOrNoExam_data()
    {
        QTest::addColumn<QString>("shape"); // of the server's exam pull
        QTest::addColumn<bool>("roster"); // shown, with no rows; else the hint
        QTest::newRow("no exam") << QStringLiteral("none") << false;
        QTest::newRow("empty exam") << QStringLiteral("empty") << false;
        QTest::newRow("no students") << QStringLiteral("no_students") << true;
    }
    void anExamWithoutStudentsOrNoExam()
    {
        QFETCH(QString, shape);
        QFETCH(bool, roster);
        signIn();
        m_server.control(QStringLiteral("faults"), { { QStringLiteral("exam_shape"), shape } });
        runTask(m_home->pullExam());
        QCOMPARE(loggedMessages(*m_home->logs()).last(), QStringLiteral("抽取试题"));
        if (!roster) {
            QCOMPARE(shownHint(), QStringLiteral("没有分配的试题"));
            QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });
            // With the hint no source is made either, whereas an exam without students gets one
            // with six columns and no rows.
            QVERIFY(!m_home->dataSource());
            return;
        }
        QCOMPARE(Navigator::instance().currentKind(), RouteKind::studentsDialog);
        QCOMPARE(m_home->dataSource()->rowCount(), 0);
        QCOMPARE(m_home->dataSource()->columnCount(), 6);
    }

    void rosterRowsAndTheirButtons_data()
    {
        QTest::addColumn<QJsonArray>("students");
        QTest::addColumn<QStringList>("firstRow"); // as shown, the action cell included
        QTest::addColumn<bool>("canStart");
        // Takes a QJsonValue rather than an int, so that a row can also pass the count as text.
        const auto student = [](const QJsonValue &notPractised) {
            return QJsonObject {
                { u"student_id"_s, 7 },      { u"student_name"_s, u"甲"_s },
                { u"job_code"_s, u"01"_s },  { u"job_name"_s, u"科员"_s },
                { u"practiced_count"_s, 1 }, { u"not_practiced_count"_s, notPractised }
            };
        };
        QTest::newRow("no students") << QJsonArray() << QStringList() << false;
        QTest::newRow("none left")
            << QJsonArray { student(0) }
            << QStringList { u"甲"_s, u"01"_s, u"科员"_s, u"1"_s, u"0"_s, u"7"_s } << false;
        QTest::newRow("one left") << QJsonArray { student(1) }
                                  << QStringList { u"甲"_s, u"01"_s, u"科员"_s,
                                                   u"1"_s,  u"1"_s,  u"7"_s }
                                  << true;
        // The text "2" is shown like the number, but does not allow a start: the count has to be
        // an integer above 0.
        QTest::newRow("not an integer")
            << QJsonArray { student(u"2"_s) }
            << QStringList { u"甲"_s, u"01"_s, u"科员"_s, u"1"_s, u"2"_s, u"7"_s } << false;
        // Members missing from the record are shown as "null". Starting depends on the count
        // alone, so this row can be started.
        QTest::newRow("no job name")
            << QJsonArray { QJsonObject { { u"student_id"_s, 8 },
                                          { u"not_practiced_count"_s, 3 } } }
            << QStringList { u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"3"_s, u"8"_s } << true;
    }
    void rosterRowsAndTheirButtons()
    {
        QFETCH(QJsonArray, students);
        QFETCH(QStringList, firstRow);
        QFETCH(bool, canStart);
        const std::optional<ExamRecord> exam = ExamRecord::fromJson(QJsonObject {
            { u"id"_s, 3001 }, { u"name"_s, u"模拟考试"_s }, { u"students"_s, students } });
        // Built directly, without a pull. It is declared before the tester and so destroyed after
        // it, as the tester works on it.
        StudentDataSource source(exam->students, exam->id, m_home, m_exam);
        QAbstractItemModelTester tester(&source,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(source.rowCount(), int(students.size()));
        QStringList shown;
        // An empty firstRow skips the loop, since a source without students has no cells to read.
        for (int column = 0; !firstRow.isEmpty() && column < 6; ++column)
            shown.append(source.data(source.index(0, column)).toString());
        QCOMPARE(shown, firstRow);
        // Without students, row 0 lies outside the source and has to answer false.
        QCOMPARE(source.canStart(0), canStart);
        QCOMPARE(source.data(source.index(0, 5), StudentDataSource::CanStartRole).toBool(),
                 canStart && !students.isEmpty());
    }

    void startingAPracticeNeedsThePairing_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::newRow("teacher alone") << false;
        QTest::newRow("paired") << true;
    }
    void startingAPracticeNeedsThePairing()
    {
        QFETCH(bool, paired);
        if (paired) {
            pair({ QStringLiteral("--never-select") });
        } else {
            signIn();
            runTask(m_home->loadUserData());
            m_home->connectTeacher();
            QTRY_COMPARE(m_home->connectionStatus(), QStringLiteral("教师端已连接"));
        }
        runTask(m_home->pullExam());
        QCOMPARE(Navigator::instance().currentKind(), RouteKind::studentsDialog);
        StudentDataSource *source = m_home->dataSource();
        // The action cell's text is the student's id, which the log line is expected to name.
        const QString studentId = source->data(source->index(0, 5)).toString();

        source->startPractice(0);
        // A refused start changes nothing but the hint: the roster stays open and the pull remains
        // the last entry in the log.
        if (!paired) {
            QCOMPARE(shownHint(),
                     QStringLiteral("请教师/考生双方都已连接，匹配成功后，才能抽取试题"));
            QCOMPARE(Navigator::instance().currentKind(), RouteKind::studentsDialog);
            QCOMPARE(loggedMessages(*m_home->logs()).last(), QStringLiteral("抽取试题"));
            return;
        }
        // The roster is closed within the call itself, before the units are offered and the
        // selection dialog opens.
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });
        QCOMPARE(loggedMessages(*m_home->logs()).last(),
                 QStringLiteral("开始练习 - 学生ID: ") + studentId);
        // u"animate"_s with u"0"_s goes out at once, before the units are offered.
        QVERIFY(m_student->waitForFrames(m_framesBefore + 1));
        QCOMPARE(newFrames().first(), animateFrame(m_home->examCode(), 0));
        // The animate frame takes position 1, so the offer is the second new frame.
        QVERIFY(offered(2));
        QVERIFY(dialogShown());
        // Lets the run reach its time limit, since this student does not choose, so that it is
        // over before cleanup() takes the state away.
        advanceSeconds(int(ExamLogic::choiceTimeoutMs / 1000));
        QTRY_VERIFY(!dialogShown());
    }
};

// Runs on a QCoreApplication without windows, so routes, dialogs and hints are checked on their
// models and not on a screen.
QTEST_GUILESS_MAIN(TestExamPractice)
#include "tst_exam_practice.moc"
