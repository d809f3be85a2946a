// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// What the records screen builds on, over a real records file in a temporary folder: the list of
// practices built a page at a time and the timeline, each under QAbstractItemModelTester; the CSV
// parsed back (byte order mark, quoting, formulas defused); the PDF read back with pdftotext and
// its first page drawn with pdftoppm; and an export that cannot be written leaving the file that
// was there.

#include "core/console.h"
#include "core/errors.h"
#include "ex/ex_hint.h"
#include "history/practice_list_model.h"
#include "history/practice_timeline_model.h"
#include "history/records_export.h"
#include "history/records_page_state.h"
#include "records/practice_recorder.h"
#include "records/practice_records.h"
#include "test_environment.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr qint64 minuteMs = 60 * 1000;
using Kind = CountdownAction::Kind;
using Reason = PracticeEnd::Reason;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows of RFC 4180 text: quoted cells may hold commas, quotes (doubled) and line breaks.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

// Runs a poppler tool; its standard output, or a test failure.
QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << program << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}
} // namespace

class TestRecordsExport : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    std::optional<PracticeRecorder> m_recorder;

    // A practice of `student` that took `usedMs`.
    void record(const QString &student, qint64 studentId, const QString &position, qint64 usedMs)
    {
        VirtualClock &clock = m_env->clock;
        m_recorder->recordStart({ QStringLiteral("101"), 7, QStringLiteral("春季面试"), studentId,
                                  student, QStringLiteral("A001"), position, 11,
                                  QStringLiteral("第一单元"), clock.now(), clock.steadyMs() });
        m_recorder->recordQuestion({ 0, QStringLiteral("第一题"), clock.now(), clock.steadyMs() });
        m_recorder->recordCountdown(
            { Kind::started, 15 * minuteMs, 0, std::nullopt, clock.now(), clock.steadyMs() });
        clock.advanceMs(usedMs);
        m_recorder->recordCountdown({ Kind::stopped, 15 * minuteMs - usedMs, usedMs, std::nullopt,
                                      clock.now(), clock.steadyMs() });
        m_recorder->recordEnd({ Reason::reported, QString(), clock.now(), clock.steadyMs() });
        clock.advanceMs(minuteMs);
    }

private Q_SLOTS:
    void init()
    {
        m_env.emplace();
        m_recorder.emplace(m_env->recordsPath());
        QVERIFY(m_recorder->isRecording());
    }
    void cleanup()
    {
        m_recorder.reset();
        m_env.reset();
    }

    void listIsBuiltAPageAtATime()
    {
        for (int i = 0; i < 120; ++i)
            record(QStringLiteral("考生%1").arg(i), i, QStringLiteral("岗位"), minuteMs);
        PracticeRecords records(m_recorder->database());
        // Under the model tester, a list that fits one page (the tester asks for more rows inside
        // its own reset checks, so a list of many pages is driven by hand below).
        {
            PracticeListModel few(&records);
            QAbstractItemModelTester tester(&few,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            few.reload({ QStringLiteral("考生11"), {}, {}, {} });
            QCOMPARE(few.rowCount(), 11); // 考生11, 考生110-119
            few.reload({ QStringLiteral("考生2"), {}, {}, {} });
            QCOMPARE(few.rowCount(), 11);
            few.clear();
        }
        PracticeListModel list(&records);
        list.reload({});
        QCOMPARE(list.total(), 120);
        QCOMPARE(list.rowCount(), PracticeListModel::pageSize);
        QCOMPARE(list.data(list.index(0), PracticeListModel::StudentRole).toString(),
                 QStringLiteral("考生119"));
        QCOMPARE(list.data(list.index(0), PracticeListModel::UsedRole).toString(),
                 QStringLiteral("01:00"));
        QCOMPARE(list.data(list.index(0), PracticeListModel::EndedRole).toString(),
                 QStringLiteral("上报成功"));
        while (list.canFetchMore({}))
            list.fetchMore({});
        QCOMPARE(list.rowCount(), 120);
        QCOMPARE(list.at(119).start.studentName, QStringLiteral("考生0"));

        // A refresh keeps the rows loaded; a filter starts from the top.
        record(QStringLiteral("新考生"), 500, QStringLiteral("岗位"), minuteMs);
        list.refresh();
        QCOMPARE(list.rowCount(), 120);
        QCOMPARE(list.total(), 121);
        QCOMPARE(list.at(0).start.studentName, QStringLiteral("新考生"));
        QVERIFY(list.canFetchMore({}));
        list.reload({ QStringLiteral("考生1"), {}, {}, {} });
        QCOMPARE(list.total(), 31); // 考生1, 考生10-19, 考生100-119
        QCOMPARE(list.rowCount(), 31);

        // Records going away empty the list for good.
        list.clear();
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!list.canFetchMore({}));
    }

    void timelineReadsEachEvent()
    {
        record(QStringLiteral("李明"), 1, QStringLiteral("岗位"), 12 * minuteMs + 5000);
        PracticeRecords records(m_recorder->database());
        const std::optional<PracticeDetail> detail = records.practice(records.list().first().id);
        QVERIFY(detail);
        PracticeTimelineModel timeline;
        QAbstractItemModelTester tester(&timeline,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        timeline.setEvents(detail->timeline);
        QCOMPARE(timeline.rowCount(), 4);
        const auto text = [&](int row, int role) {
            return timeline.data(timeline.index(row), role).toString();
        };
        QCOMPARE(text(0, PracticeTimelineModel::TextRole), QStringLiteral("显示第 1 题：第一题"));
        QCOMPARE(text(0, PracticeTimelineModel::KindRole), QStringLiteral("question"));
        QCOMPARE(text(1, PracticeTimelineModel::TextRole),
                 QStringLiteral("开始计时（剩余 15:00）"));
        QCOMPARE(text(2, PracticeTimelineModel::TextRole),
                 QStringLiteral("停止计时（剩余 02:55）"));
        QCOMPARE(text(2, PracticeTimelineModel::OffsetRole), QStringLiteral("+12:05"));
        QCOMPARE(text(3, PracticeTimelineModel::TextRole), QStringLiteral("结束：上报成功"));
        QCOMPARE(text(3, PracticeTimelineModel::KindRole), QStringLiteral("ended"));
    }

    void csvCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << QStringLiteral("李明") << QStringLiteral("李明");
        QTest::newRow("comma") << QStringLiteral("综合,管理") << QStringLiteral("\"综合,管理\"");
        QTest::newRow("quote") << QStringLiteral("说\"好\"") << QStringLiteral("\"说\"\"好\"\"\"");
        QTest::newRow("line break") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\r\nb\"");
        QTest::newRow("formula") << QStringLiteral("=SUM(A1)") << QStringLiteral("'=SUM(A1)");
        QTest::newRow("plus") << QStringLiteral("+1") << QStringLiteral("'+1");
        QTest::newRow("minus") << QStringLiteral("-1") << QStringLiteral("'-1");
        QTest::newRow("at") << QStringLiteral("@cmd") << QStringLiteral("'@cmd");
        QTest::newRow("formula with comma")
            << QStringLiteral("=A1,B1") << QStringLiteral("\"'=A1,B1\"");
        QTest::newRow("empty") << QString() << QString();
    }
    void csvCells()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(RecordsExport::csvCell(text), cell);
    }

    void csvReadsBackAsStored()
    {
        record(QStringLiteral("李明"), 1, QStringLiteral("=HYPERLINK(\"x\")"), 12 * minuteMs);
        record(QStringLiteral("王芳"), 2, QStringLiteral("综合管理岗, 二级"), 14 * minuteMs);
        PracticeRecords records(m_recorder->database());
        const QString path = m_env->recordsPath() + QStringLiteral(".csv");
        RecordsExport::writeCsv(path, records.list());
        const QByteArray bytes = contents(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), RecordsExport::csvColumns());
        QCOMPARE(rows.at(1).at(1), QStringLiteral("王芳"));
        QCOMPARE(rows.at(1).at(3), QStringLiteral("综合管理岗, 二级"));
        QCOMPARE(rows.at(1).at(6), QStringLiteral("14:00"));
        QCOMPARE(rows.at(2).at(1), QStringLiteral("李明"));
        QCOMPARE(rows.at(2).at(3), QStringLiteral("'=HYPERLINK(\"x\")"));
        QCOMPARE(rows.at(2).at(7), QStringLiteral("上报成功"));
    }

    void pdfHoldsTheSummaryAndEachPractice()
    {
        record(QStringLiteral("李明"), 1, QStringLiteral("综合管理岗"), 12 * minuteMs);
        record(QStringLiteral("王芳"), 2, QStringLiteral("综合管理岗"), 14 * minuteMs);
        PracticeRecords records(m_recorder->database());
        QList<PracticeDetail> details;
        for (const PracticeSummary &summary : records.list())
            details.append(*records.practice(summary.id));
        const QString path = m_env->recordsPath() + QStringLiteral(".pdf");
        RecordsExport::writePdf(path, details, QStringLiteral("全部练习"));
        QVERIFY(contents(path).startsWith("%PDF"));

        // The CJK face draws some ideographs and the radicals of the same shape with one glyph, and
        // the text read back names the radical (⼀ for 一, ⽤ for 用): compared after NFKC, which
        // maps the radicals to the ideographs.
        const QString text
            = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                        { QStringLiteral("-layout"), path, QStringLiteral("-") }))
                  .normalized(QString::NormalizationForm_KC);
        for (const QString &expected :
             { QStringLiteral("练习记录"), QStringLiteral("共 2 次练习"),
               QStringLiteral("李明 · 第一单元"), QStringLiteral("王芳 · 第一单元"),
               QStringLiteral("结束：上报成功"), QStringLiteral("14:00") })
            QVERIFY2(text.contains(expected.normalized(QString::NormalizationForm_KC)),
                     qPrintable(expected + QStringLiteral(" not in:\n") + text));
        const QByteArray info = runTool(QStringLiteral("pdfinfo"), { path });
        QVERIFY2(info.contains("(A4)"), info.constData());

        // Its first page as a picture, kept with the test's artefacts to be looked at.
        const QString artefacts = qEnvironmentVariable("CORVASSE_ARTIFACTS_DIR", QDir::tempPath());
        QDir().mkpath(artefacts);
        runTool(QStringLiteral("pdftoppm"),
                { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), path,
                  artefacts + QStringLiteral("/records-export-page1") });
        const QImage page(artefacts + QStringLiteral("/records-export-page1.png"));
        QVERIFY(!page.isNull());
        QVERIFY(page.width() < page.height());
    }

    void exportThatCannotBeWrittenFailsAndTouchesNothing()
    {
        record(QStringLiteral("李明"), 1, QStringLiteral("综合管理岗"), 12 * minuteMs);
        PracticeRecords records(m_recorder->database());
        // A folder that is a file cannot take the export.
        const QString blocker = m_env->recordsPath() + QStringLiteral(".blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        QVERIFY_THROWS_EXCEPTION(
            AppError, RecordsExport::writeCsv(blocker + QStringLiteral("/x.csv"), records.list()));
        QVERIFY_THROWS_EXCEPTION(
            AppError, RecordsExport::writePdf(blocker + QStringLiteral("/x.pdf"), {}, QString()));
        QCOMPARE(contents(blocker), QByteArray("kept"));
    }

    // A PDF holds at most maxPdfPractices: more are refused with a hint, nothing written; the
    // filters bring the list within it.
    void aPdfOfTooManyPracticesIsRefused()
    {
        record(QStringLiteral("甲"), 1, QStringLiteral("综合管理岗"), minuteMs);
        for (int i = 0; i < RecordsPageState::maxPdfPractices; ++i)
            record(QStringLiteral("乙"), 2, QStringLiteral("综合管理岗"), minuteMs);
        RecordsPageState state(&*m_recorder);
        const QString path = m_env->recordsPath() + QStringLiteral(".pdf");
        ConsoleCapture console;
        state.exportPdf(QUrl::fromLocalFile(path));
        QCOMPARE(
            console.lines(),
            QStringList { QStringLiteral("Practice records: a PDF of 201 practices refused (at "
                                         "most 200)") });
        QCOMPARE(ToastOverlayModel::instance().visibleText(),
                 QStringLiteral("PDF 一次最多导出 200 次练习，请先筛选（CSV 可导出全部）"));
        QVERIFY(!QFile::exists(path));

        state.setStudentName(QStringLiteral("乙"));
        state.exportPdf(QUrl::fromLocalFile(path));
        QVERIFY(contents(path).startsWith("%PDF"));
        QCOMPARE(console.lines().constLast(),
                 QStringLiteral("Practice records: 200 practice(s) exported to ") + path);
    }

    // A disk that fills up during the export: a failure, and the file that was there stays as it
    // was, with nothing left beside it.
    void exportToAFullDiskKeepsTheOldFile()
    {
        // About 12 KB of CSV: less than the file's write buffer, so no byte reaches the disk
        // before the file is committed.
        for (int i = 0; i < 150; ++i)
            record(QStringLiteral("考生%1").arg(i), i, QStringLiteral("综合管理岗"), minuteMs);
        PracticeRecords records(m_recorder->database());
        QTemporaryDir mountPoint;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                      QStringLiteral("size=48k"), QStringLiteral("tmpfs"), mountPoint.path() });
        if (!mount.waitForFinished() || mount.exitCode() != 0)
            QSKIP("a small disk needs mount (root)");
        const auto unmount = qScopeGuard(
            [&] { QProcess::execute(QStringLiteral("umount"), { mountPoint.path() }); });
        const QString path = mountPoint.filePath(QStringLiteral("练习记录.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'x'));
        old.close();
        // 4 KB left free.
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        QCOMPARE(filler.write(QByteArray(40 * 1024, 'f')), 40 * 1024);
        QVERIFY(filler.flush());
        filler.close();
        QVERIFY(RecordsExport::csv(records.list()).size() > 8 * 1024);
        QVERIFY_THROWS_EXCEPTION(AppError, RecordsExport::writeCsv(path, records.list()));
        QCOMPARE(contents(path), QByteArray(1000, 'x'));
        QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList { QStringLiteral("filler"), QStringLiteral("练习记录.csv") }));
    }
};

QTEST_MAIN(TestRecordsExport)
#include "tst_records_export.moc"
