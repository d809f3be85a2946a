// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "records_export.h"

#include "core/clock.h"
#include "core/errors.h"
#include "history/practice_texts.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {
// Turns practices into CSV bytes or a PDF and puts them on disk through QSaveFile. Both writers
// build their content in memory first, then open the file, write and call commit(), which must
// come last because only it replaces the file at the path. An AppError thrown before that leaves
// the QSaveFile uncommitted, and its destructor drops the temporary file. The wording of times and
// reasons comes from PracticeTexts.
QSaveFile &openForWriting(QSaveFile &file)
{
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    return file;
}

void commit(QSaveFile &file)
{
    // Flushed and checked first: commit() in Qt 6.4 misses a write that fails while the file is
    // closed (a full disk) and would put a cut-short file in place of the old one.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // Read before cancelWriting(), which puts an error text of its own in place of the cause.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(QStringLiteral("cannot write %1: %2").arg(file.fileName(), reason));
    }
    if (!file.commit())
        throw AppError(
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

// Names and other values are data, and QTextDocument would read a < or & in them as markup: A<B
// has to become A&lt;B.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Only the text is escaped, so tag must be a plain element name. Both values go into one arg()
// call, which fills the places in a single pass; a text holding %1 is therefore kept as it stands.
QString cell(const QString &text, const char *tag = "td")
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1StringView(tag), escaped(text));
}

// Five cells, in the order of the header row that writePdf() writes.
QString summaryRow(const PracticeSummary &summary)
{
    return QStringLiteral("<tr>") + cell(PracticeTexts::dateTime(summary.start.at))
        + cell(summary.start.studentName) + cell(summary.start.unitName)
        + cell(PracticeTexts::duration(summary.usedMs))
        + cell(PracticeTexts::endReasonWithDetail(summary)) + QStringLiteral("</tr>");
}

QString section(const PracticeDetail &detail)
{
    const PracticeSummary &summary = detail.summary;
    const PracticeStart &start = summary.start;
    QString html = QStringLiteral("<h2>") + escaped(start.studentName) + QStringLiteral(" · ")
        + escaped(start.unitName) + QStringLiteral("</h2><p>");
    // A fact with an empty value still gets its line, with nothing after the label.
    const QList<std::pair<QString, QString>> facts {
        { QStringLiteral("开始时间"), PracticeTexts::dateTime(start.at) },
        { QStringLiteral("考试"), start.examName },
        { QStringLiteral("报考职位"), start.position },
        { QStringLiteral("职位代码"), start.jobCode },
        { QStringLiteral("用时"), PracticeTexts::duration(summary.usedMs) },
        { QStringLiteral("结束方式"), PracticeTexts::endReasonWithDetail(summary) },
    };
    for (const auto &[label, value] : facts)
        html += escaped(label) + QStringLiteral("：") + escaped(value) + QStringLiteral("<br/>");
    html += escaped(PracticeTexts::totals(detail)) + QStringLiteral("</p>");
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\">"
                           "<tr>")
        + cell(QStringLiteral("时间"), "th") + cell(QStringLiteral("经过"), "th")
        + cell(QStringLiteral("事件"), "th") + QStringLiteral("</tr>");
    for (const PracticeEvent &event : detail.timeline)
        html += QStringLiteral("<tr>") + cell(PracticeTexts::timeOfDay(event.at))
            + cell(QStringLiteral("+") + PracticeTexts::duration(event.offsetMs))
            + cell(PracticeTexts::event(event)) + QStringLiteral("</tr>");
    return html + QStringLiteral("</table>");
}
} // namespace

namespace RecordsExport {

// csv() fills its rows by position, so a column added or moved here must be added or moved there
// too.
QStringList csvColumns()
{
    return { QStringLiteral("开始时间"), QStringLiteral("考生"),    QStringLiteral("职位代码"),
             QStringLiteral("报考职位"), QStringLiteral("考试"),    QStringLiteral("单元"),
             QStringLiteral("用时"),     QStringLiteral("结束方式") };
}

// The apostrophe goes on before the quoting, so it ends up inside the quotes: =1,2 becomes '=1,2
// and then "'=1,2".
QString csvCell(const QString &text)
{
    QString value = text;
    if (!value.isEmpty()
        && (value.front() == u'=' || value.front() == u'+' || value.front() == u'-'
            || value.front() == u'@'))
        value.prepend(u'\'');
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n')
        && !value.contains(u'\r'))
        return value;
    // Inner quotes are doubled before the outer pair goes on, else the outer pair would be doubled
    // too: say "hi" ends as "say ""hi""".
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + value + u'"';
}

QByteArray csv(const QList<PracticeSummary> &practices)
{
    QString text;
    // An estimate of 64 characters a line, header included, to spare regrowing; longer rows still
    // fit.
    text.reserve(64 * (practices.size() + 1));
    const auto addRow = [&text](const QStringList &cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += u',';
            text += csvCell(cells.at(i));
        }
        text += QStringLiteral("\r\n");
    };
    addRow(csvColumns());
    for (const PracticeSummary &summary : practices) {
        const PracticeStart &start = summary.start;
        addRow({ PracticeTexts::dateTime(start.at), start.studentName, start.jobCode,
                 start.position, start.examName, start.unitName,
                 PracticeTexts::duration(summary.usedMs),
                 PracticeTexts::endReasonWithDetail(summary) });
    }
    // The mark is added as bytes after the conversion. Spreadsheet programs take it as the sign of
    // UTF-8 and without it may show the Chinese text garbled.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

void writeCsv(const QString &path, const QList<PracticeSummary> &practices)
{
    const QByteArray bytes = csv(practices);
    QSaveFile file(path);
    openForWriting(file);
    // write() gives -1 on failure, which differs from the size just as a short write does.
    if (file.write(bytes) != bytes.size())
        throw AppError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    commit(file);
}

void writePdf(const QString &path, const QList<PracticeDetail> &practices, const QString &caption)
{
    QString html
        = QStringLiteral("<html><head><style>"
                         "h1 { font-size: 18pt; } h2 { font-size: 13pt; margin-top: 18px; }"
                         "th { background-color: #F6F7F9; text-align: left; }"
                         "</style></head><body><h1>练习记录</h1><p>");
    html += escaped(caption) + QStringLiteral("<br/>")
        + escaped(QStringLiteral("共 %1 次练习 · 导出于 %2")
                      .arg(practices.size())
                      .arg(PracticeTexts::dateTime(Clock::instance().now())))
        + QStringLiteral("</p>");
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\">"
                           "<tr>")
        + cell(QStringLiteral("开始时间"), "th") + cell(QStringLiteral("考生"), "th")
        + cell(QStringLiteral("单元"), "th") + cell(QStringLiteral("用时"), "th")
        + cell(QStringLiteral("结束方式"), "th") + QStringLiteral("</tr>");
    for (const PracticeDetail &detail : practices)
        html += summaryRow(detail.summary);
    html += QStringLiteral("</table>");
    for (const PracticeDetail &detail : practices)
        html += section(detail);
    html += QStringLiteral("</body></html>");

    QTextDocument document;
    // QFont needs a QGuiApplication to exist, so writePdf() cannot run in a program without one.
    QFont face(QStringLiteral("Noto Sans CJK SC"));
    face.setPointSize(10);
    document.setDefaultFont(face);
    document.setHtml(html);

    QSaveFile file(path);
    openForWriting(file);
    {
        // The writer lives only inside these braces, so it is gone, with nothing left to write,
        // before commit() flushes and renames the file. Page size, margins and resolution are set
        // before print(), which lays the pages out by them.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("练习记录"));
        writer.setCreator(QStringLiteral("Corvasse"));
        writer.setResolution(300);
        // print() returns nothing; a write that failed during it shows up in the file's error
        // state, which commit() checks.
        document.print(&writer);
    }
    commit(file);
}

} // namespace RecordsExport
