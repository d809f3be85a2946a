// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The records screen in the whole application, drawn offscreen over practices stored in the
// test's data folder before start: opened from "更多功能", it lists them newest first with the
// chosen one's detail, timeline and chart; the filters narrow the list; deletes ask first; a
// practice recorded while it is open shows at once; Escape goes back to the home screen; records
// that are off say so; and a Corvasse killed in the middle of a practice (a child process of this
// test running the whole application, paired with the student simulator) leaves the practice to
// be found interrupted at the next start.

#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "ex/ex_hint.h"
#include "history/records_page_state.h"
#include "records/practice_database.h"
#include "records/practice_recorder.h"
#include "test_util.h"
#include "whole_app.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {
const QByteArray k1 = QByteArray(32, 'q');
const QByteArray k2 = QByteArray(32, 'Z');
// Set for the child that practises until it is killed: the records file it keeps.
const char *const practiseUntilKilled = "CORVASSE_PRACTISE_UNTIL_KILLED";
constexpr qint64 minuteMs = 60 * 1000;
constexpr qint64 dayMs = 24 * 60 * minuteMs;

using Kind = CountdownAction::Kind;
using Reason = PracticeEnd::Reason;

struct Sample
{
    QString student;
    qint64 studentId;
    qint64 unitId;
    qint64 usedMs;
    Reason reason;
};

// Eight practices over eight days, oldest first; 李明 ran over the limit once.
const QList<Sample> samples {
    { QStringLiteral("李明"), 1, 11, 12 * minuteMs, Reason::reported },
    { QStringLiteral("王芳"), 2, 11, 14 * minuteMs, Reason::reported },
    { QStringLiteral("李明"), 1, 12, 16 * minuteMs + 20000, Reason::reportRefused },
    { QStringLiteral("张伟"), 3, 12, 9 * minuteMs, Reason::replacedByPull },
    { QStringLiteral("王芳"), 2, 12, 13 * minuteMs, Reason::reported },
    { QStringLiteral("李明"), 1, 11, 10 * minuteMs + 30000, Reason::reported },
    { QStringLiteral("张伟"), 3, 11, 15 * minuteMs, Reason::windowClosed },
    { QStringLiteral("李明"), 1, 12, 11 * minuteMs, Reason::reported },
};

QString unitName(qint64 unitId)
{
    return unitId == 11 ? QStringLiteral("第一单元 综合分析") : QStringLiteral("第二单元 组织协调");
}
} // namespace

class TestRecordsScreen : public QObject
{
    Q_OBJECT
    WholeApp m_whole;

    AppDriver *app() { return &m_whole.driver(); }
    VirtualClock &clock() { return m_whole.env->clock; }
    RecordsPageState *records()
    {
        QQuickItem *page = app()->item("recordsPage");
        return page ? page->property("pageState").value<RecordsPageState *>() : nullptr;
    }

    // One practice as the home screen's events would record it: two questions, a segment at half
    // time, the stop and the end.
    void record(PracticeRecorder &recorder, const Sample &sample)
    {
        const auto steady = [this] { return clock().steadyMs(); };
        recorder.recordStart({ QStringLiteral("101"), 7, QStringLiteral("2026年春季结构化面试"),
                               sample.studentId, sample.student,
                               QStringLiteral("A00") + QString::number(sample.studentId),
                               QStringLiteral("综合管理岗"), sample.unitId, unitName(sample.unitId),
                               clock().now(), steady() });
        recorder.recordQuestion(
            { 0, QStringLiteral("谈谈你对“网红打卡地”的看法"), clock().now(), steady() });
        recorder.recordCountdown(
            { Kind::started, 15 * minuteMs, 0, std::nullopt, clock().now(), steady() });
        const qint64 half = sample.usedMs / 2;
        clock().advanceMs(half);
        recorder.recordCountdown(
            { Kind::segment, 15 * minuteMs - half, half, half, clock().now(), steady() });
        recorder.recordQuestion(
            { 1, QStringLiteral("如何组织一次社区志愿活动"), clock().now(), steady() });
        clock().advanceMs(sample.usedMs - half);
        recorder.recordCountdown({ Kind::stopped, 15 * minuteMs - sample.usedMs, sample.usedMs,
                                   std::nullopt, clock().now(), steady() });
        // A refused report leaves the practice open; the second stop's report is taken.
        if (sample.reason == Reason::reportRefused)
            recorder.recordEnd(
                { Reason::reportRefused, QStringLiteral("单元已结束"), clock().now(), steady() });
        recorder.recordEnd(
            { sample.reason == Reason::reportRefused ? Reason::reported : sample.reason, QString(),
              clock().now(), steady() });
    }

    // The samples stored, one a day, before the application starts (their recorder closed, as a
    // Corvasse run before this one would leave them).
    void storeSamples()
    {
        PracticeRecorder recorder(m_whole.env->recordsPath());
        QVERIFY(recorder.isRecording());
        for (const Sample &sample : samples) {
            record(recorder, sample);
            clock().advanceMs(dayMs);
        }
    }

    // Signed in, at the home screen, then "更多功能".
    void openRecords()
    {
        signIn();
        app()->launch();
        QTRY_VERIFY(app()->homeState());
        QTRY_VERIFY(ServiceRegistry::instance().find<PracticeRecorder>());
        app()->click("moreButton");
        QTRY_VERIFY(records());
        QCOMPARE(AppDriver::kinds().constLast(), RouteKind::recordsPage);
    }

    int listed() { return app()->item("practiceList")->property("count").toInt(); }

    // Answers the prompt shown: "是" or "否".
    void answerPrompt(bool yes)
    {
        QTRY_COMPARE(AppDriver::kinds().constLast(), RouteKind::promptDialog);
        app()->click(yes ? "promptYes" : "promptNo");
        QTRY_COMPARE(AppDriver::kinds().constLast(), RouteKind::recordsPage);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_whole.startServer(k1, k2), qPrintable(m_whole.errorString()));
    }
    void init() { m_whole.openWorld(k1); }
    void cleanup() { m_whole.stop(); }

    void listsPracticesNewestFirstWithTheChosenOnesDetailAndChart()
    {
        storeSamples();
        ConsoleCapture console;
        openRecords();
        QVERIFY(console.contains(QStringLiteral("Button 3 clicked!")));
        RecordsPageState *state = records();
        QVERIFY(state->available());
        QCOMPARE(app()->textOf("recordsTitle"), QStringLiteral("练习记录"));
        QCOMPARE(app()->textOf("recordsCount"), QStringLiteral("共 8 次练习"));
        QCOMPARE(listed(), 8);
        QCOMPARE(state->practices()->at(0).start.studentName, QStringLiteral("李明"));
        QCOMPARE(state->practices()->at(7).start.studentName, QStringLiteral("李明"));
        QVERIFY(state->practices()->at(0).start.at > state->practices()->at(1).start.at);

        // The newest is shown at first: 李明's fourth practice, his four in the chart.
        QCOMPARE(state->selectedRow(), 0);
        QCOMPARE(state->detailTitle(), QStringLiteral("李明 · 第二单元 组织协调"));
        QVERIFY(state->detailFacts().contains(QStringLiteral("用时：11:00")));
        QCOMPARE(state->detailTotals(),
                 QStringLiteral("看过 2 道题 · 1 个分段 · 暂停 0 次 · 用时 11:00"));
        QCOMPARE(state->timeline()->rowCount(), 6);
        QCOMPARE(state->chartPoints().size(), 4);
        app()->screenshotPerScale(QStringLiteral("records"));

        // 李明's practice over the limit, refused at its report.
        state->select(5);
        QCOMPARE(state->practices()->at(5).usedMs, 16 * minuteMs + 20000);
        QVERIFY(state->detailFacts().contains(QStringLiteral("结束方式：上报成功")));
        const auto step = [state](int row) {
            return state->timeline()
                ->data(state->timeline()->index(row), PracticeTimelineModel::TextRole)
                .toString();
        };
        QCOMPARE(state->timeline()->rowCount(), 7);
        QCOMPARE(step(2), QStringLiteral("分段 08:10（剩余 06:50）"));
        QCOMPARE(step(5), QStringLiteral("结束：上报失败（单元已结束）"));
        QCOMPARE(step(6), QStringLiteral("结束：上报成功"));

        // The chart draws the dashed limit in red and the series in blue, the point over the limit
        // in red above the limit line.
        QQuickItem *chart = app()->item("practiceChart");
        QTRY_VERIFY(chart->isVisible());
        const QImage window = app()->screenshotPerScale(QStringLiteral("records-detail"));
        const qreal ratio = window.width() / qreal(app()->window()->width());
        const QRectF area = chart->mapRectToScene(QRectF(0, 0, chart->width(), chart->height()));
        const QImage drawn
            = window.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
        int red = 0;
        int blue = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                red += pixel.red() > 200 && pixel.green() < 90 && pixel.blue() < 80;
                blue += pixel.blue() > 200 && pixel.red() < 60 && pixel.green() > 110;
            }
        QVERIFY2(red > 100 && blue > 100,
                 qPrintable(QStringLiteral("red %1 blue %2").arg(red).arg(blue)));
    }

    void filtersNarrowTheList()
    {
        storeSamples();
        openRecords();
        RecordsPageState *state = records();

        app()->typeInto("studentFilter", QStringLiteral("王"));
        QTRY_COMPARE(listed(), 2);
        QCOMPARE(app()->textOf("recordsCount"), QStringLiteral("共 2 次练习"));
        QCOMPARE(state->detailTitle().left(2), QStringLiteral("王芳"));

        // A date that cannot be read is marked and does not filter; a real one does.
        const QDate newest = state->practices()->at(0).start.at.toLocalTime().date();
        app()->typeInto("fromFilter", QStringLiteral("2026-13-01"));
        QVERIFY(!state->fromDateValid());
        QCOMPARE(listed(), 2);
        app()->typeInto("fromFilter", newest.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(state->fromDateValid());
        QTRY_COMPARE(listed(), 1);
        app()->typeInto("fromFilter", QString());
        app()->typeInto("studentFilter", QString());
        QTRY_COMPARE(listed(), 8);

        // Both ends of a range count whole days.
        const QDate first = state->practices()->at(7).start.at.toLocalTime().date();
        app()->typeInto("untilFilter", first.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
        QTRY_COMPARE(listed(), 2);
        app()->typeInto("untilFilter", QString());

        QCOMPARE(state->unitNames(),
                 (QStringList { QStringLiteral("全部单元"), QStringLiteral("第一单元 综合分析"),
                                QStringLiteral("第二单元 组织协调") }));
        state->setUnitIndex(2);
        QTRY_COMPARE(listed(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(state->practices()->at(row).start.unitId, qint64(12));
        app()->screenshotPerScale(QStringLiteral("records-filtered"));
    }

    void deletesOnlyWhatTheTeacherConfirms()
    {
        storeSamples();
        ConsoleCapture console;
        openRecords();
        RecordsPageState *state = records();

        app()->click("removeAllButton");
        QTRY_COMPARE(app()->textOf("promptMessage"),
                     QStringLiteral("确定删除全部练习记录吗？删除后无法恢复。"));
        app()->screenshotPerScale(QStringLiteral("records-prompt"));
        answerPrompt(false);
        QCOMPARE(listed(), 8);

        app()->click("removePracticeButton");
        answerPrompt(true);
        QTRY_COMPARE(listed(), 7);
        QVERIFY(console.contains(QStringLiteral("Practice records: 1 practice(s) deleted")));
        QTRY_COMPARE(ToastOverlayModel::instance().visibleText(),
                     QStringLiteral("已删除 1 次练习"));

        // The newest left is 张伟's: all of his go.
        QCOMPARE(state->detailTitle().left(2), QStringLiteral("张伟"));
        app()->click("removeStudentButton");
        answerPrompt(true);
        QTRY_COMPARE(listed(), 5);
        for (int row = 0; row < 5; ++row)
            QVERIFY(state->practices()->at(row).start.studentName != QStringLiteral("张伟"));

        app()->click("removeAllButton");
        answerPrompt(true);
        QTRY_COMPARE(listed(), 0);
        QCOMPARE(app()->textOf("emptyListText"), QStringLiteral("还没有练习记录"));
        QVERIFY(!state->hasSelection());
    }

    void showsAPracticeRecordedMeanwhileAndGoesBackWithEscape()
    {
        openRecords();
        RecordsPageState *state = records();
        QCOMPARE(listed(), 0);
        QVERIFY(app()->item("emptyListText")->isVisible());
        QVERIFY(!app()->homeState()->inFront());

        record(*ServiceRegistry::instance().find<PracticeRecorder>(), samples.first());
        QTRY_COMPARE(listed(), 1);
        QCOMPARE(state->detailTitle(), QStringLiteral("李明 · 第一单元 综合分析"));
        QCOMPARE(state->unitNames().size(), 2);

        app()->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(AppDriver::kinds().constLast(), RouteKind::homePage);
        QTRY_VERIFY(app()->homeState()->inFront());
    }

    // Run by aPracticeKilledMidwayIsFoundInterrupted in a process of its own: the whole
    // application signed in, paired, a student's unit shown and the countdown running, then
    // "practising" printed and nothing more until the kill.
    void childPractisesUntilKilled()
    {
        if (!qEnvironmentVariableIsSet(practiseUntilKilled))
            QSKIP("the child process of aPracticeKilledMidwayIsFoundInterrupted");
        PracticeDatabase::setDefaultPath(qEnvironmentVariable(practiseUntilKilled));
        signIn();
        app()->launch();
        QTRY_VERIFY(app()->homeState());
        QTRY_VERIFY(!app()->home()->examCode().isEmpty());
        clock().advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(app()->home()->connectionStatus(), QStringLiteral("教师端已连接"));
        m_whole.student = std::make_unique<StudentSimProcess>();
        QVERIFY(m_whole.student->start(
            m_whole.server.baseUrl(), app()->home()->examCode(), app()->home()->classId(),
            { QStringLiteral("--select-delay-ms"), QStringLiteral("0") }));
        QTRY_COMPARE(app()->home()->connectionStatus(), QStringLiteral("匹配成功"));
        app()->click("pullButton");
        app()->click("startButton0");
        QTRY_VERIFY(!app()->exam()->questions().isEmpty());
        app()->click("timerButton");
        PracticeRecorder *recorder = ServiceRegistry::instance().find<PracticeRecorder>();
        QTRY_VERIFY(recorder && recorder->currentPractice() > 0);
        QTRY_VERIFY(app()->homeState()->countdownLogic()->isRunning());
        std::printf("practising\n");
        std::fflush(stdout);
        QTest::qWait(120'000);
        QFAIL("not killed");
    }

    void aPracticeKilledMidwayIsFoundInterrupted()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(practiseUntilKilled), m_whole.env->recordsPath());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("childPractisesUntilKilled") });
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                child.waitForReadyRead(50);
                said += child.readAll();
                return said.contains("practising\n") || child.state() == QProcess::NotRunning;
            },
            90'000));
        QVERIFY2(said.contains("practising\n"), said.constData());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        openRecords();
        RecordsPageState *state = records();
        QTRY_COMPARE(listed(), 1);
        const PracticeSummary &found = state->practices()->at(0);
        QCOMPARE(found.endReason, std::optional(Reason::interrupted));
        QCOMPARE(app()->item("practiceList")->property("currentIndex").toInt(), 0);
        QVERIFY(state->detailFacts().contains(QStringLiteral("结束方式：意外中断")));
        QStringList steps;
        for (int row = 0; row < state->timeline()->rowCount(); ++row)
            steps.append(state->timeline()
                             ->data(state->timeline()->index(row), PracticeTimelineModel::TextRole)
                             .toString());
        QCOMPARE(steps.size(), 3);
        QVERIFY2(steps.at(0).startsWith(QStringLiteral("显示第 1 题：")),
                 qPrintable(steps.join(u'|')));
        QCOMPARE(steps.at(1), QStringLiteral("开始计时（剩余 15:00）"));
        QCOMPARE(steps.at(2), QStringLiteral("结束：意外中断"));
    }

    void recordsThatAreOffSaySo()
    {
        // The records' folder is a file: they cannot be opened.
        const QString blocker
            = QFileInfo(m_whole.env->recordsPath()).absolutePath() + QStringLiteral("/blocked");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        PracticeDatabase::setDefaultPath(blocker + QStringLiteral("/practices.sqlite"));
        openRecords();
        RecordsPageState *state = records();
        QVERIFY(!state->available());
        QVERIFY(app()->item("unavailableText")->isVisible());
        QCOMPARE(app()->textOf("unavailableText"),
                 QStringLiteral(
                     "练习记录已停用：无法创建记录文件夹\n重新启动 Corvasse 后即可查看和记录练习"));
        QVERIFY(!app()->item("exportCsvButton")->isVisible());
        QVERIFY(!app()->item("practiceListCard")->isVisible());
        app()->screenshotPerScale(QStringLiteral("records-off"));
    }
};

QTEST_MAIN(TestRecordsScreen)
#include "tst_records_screen.moc"
