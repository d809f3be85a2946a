// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "records_page_state.h"

#include "component/dialogs/prompt_choice.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "core/task.h"
#include "ex/ex_hint.h"
#include "history/practice_texts.h"
#include "history/records_export.h"
#include "records/practice_recorder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <type_traits>

namespace {
// Keeps the records screen's list, detail, timeline and chart in step with the typed filters and
// the database. A changed filter goes through applyFilter() and a change in the records through
// refresh(); both end in keepSelection(), and showPractice() is the one place that sets the
// detail, the chart and the timeline. m_records is null while the records are off, so it must be
// tested before use. Reads that throw are caught by reading(), exports by exportTo(). The delete
// flow is a coroutine that waits for a dialog, so it checks its state again afterwards.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// The start of the local day `text` names; invalid when it names none.
QDateTime dayStart(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), dateFormat);
    // startOfDay() gives the first moment that exists on that day, which is not 00:00 where the
    // clocks skip midnight.
    return date.isValid() ? date.startOfDay() : QDateTime();
}

// Runs a read of the records; its failure is handed to `failed` and the result is none (a read
// that returns nothing gives true when it succeeded).
template<typename Read> auto reading(Read read, const std::function<void(const QString &)> &failed)
{
    using Result = decltype(read());
    using Kept = std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>>;
    try {
        if constexpr (std::is_void_v<Result>) {
            read();
            return Kept(true);
        } else {
            return Kept(read());
        }
    } catch (...) {
        failed(describeError(std::current_exception()));
        return Kept();
    }
}
} // namespace

RecordsPageState::RecordsPageState(QObject *parent)
    : RecordsPageState(ServiceRegistry::instance().find<PracticeRecorder>(), parent)
{ }

// Three outcomes: a recorder that is recording gives m_records; one that is not leaves its hint
// for unavailableText(); no recorder leaves both empty, and unavailableText() falls back to its
// own words.
RecordsPageState::RecordsPageState(PracticeRecorder *recorder, QObject *parent)
    : QObject(parent), m_recorder(recorder)
{
    if (recorder && recorder->isRecording())
        m_records = std::make_unique<PracticeRecords>(recorder->database());
    else if (recorder)
        m_offHint = recorder->database().offHint();
    m_list = new PracticeListModel(m_records.get(), this);
    m_timeline = new PracticeTimelineModel(this);
    connect(m_list, &PracticeListModel::readFailed, this, &RecordsPageState::readFailed);
    if (!m_records)
        return;
    PracticeDatabase &database = recorder->database();
    connect(&database, &PracticeDatabase::goingOff, this, &RecordsPageState::recordsWentOff);
    connect(&database, &PracticeDatabase::practicesRemoved, this, &RecordsPageState::refresh);
    connect(recorder, &PracticeRecorder::recorded, this, &RecordsPageState::refresh);
    // Units come first. The index is still 0 here, so loadUnits() does not list by itself and
    // applyFilter() reads the list once.
    loadUnits();
    applyFilter();
}

RecordsPageState::~RecordsPageState() = default;

QString RecordsPageState::unavailableText() const
{
    if (available())
        return QString();
    // Why, as the hint said it when the records went off, then what to do.
    const QString why = m_offHint.isEmpty() ? QStringLiteral("练习记录未开启") : m_offHint;
    return why + QStringLiteral("\n重新启动 Corvasse 后即可查看和记录练习");
}

void RecordsPageState::recordsWentOff()
{
    // The connection closes next: nothing may read it any more.
    m_offHint = m_recorder ? m_recorder->database().offHint() : QString();
    m_records.reset();
    m_list->clear();
    m_units.clear();
    m_unitIndex = 0;
    showPractice(std::nullopt);
    Q_EMIT unitsChanged();
    Q_EMIT availableChanged();
}

void RecordsPageState::setStudentName(const QString &name)
{
    setFilterText(m_studentName, name);
}

void RecordsPageState::setFromDate(const QString &date)
{
    setFilterText(m_fromDate, date);
}

void RecordsPageState::setUntilDate(const QString &date)
{
    setFilterText(m_untilDate, date);
}

// The field is one of the three filter members. Setting the same text again changes nothing, which
// spares a query and ends the echo when a bound text field writes back what it was given.
void RecordsPageState::setFilterText(QString &field, const QString &text)
{
    if (text == field)
        return;
    field = text;
    Q_EMIT filterChanged();
    applyFilter();
}

bool RecordsPageState::fromDateValid() const
{
    return m_fromDate.trimmed().isEmpty() || dayStart(m_fromDate).isValid();
}

bool RecordsPageState::untilDateValid() const
{
    return m_untilDate.trimmed().isEmpty() || dayStart(m_untilDate).isValid();
}

QStringList RecordsPageState::unitNames() const
{
    // Entry i + 1 is m_units[i]; setUnitIndex(), filter() and loadUnits() rely on that shift.
    QStringList names { QStringLiteral("全部单元") };
    for (const RecordChoice &unit : m_units)
        names.append(unit.name);
    return names;
}

void RecordsPageState::setUnitIndex(int index)
{
    // m_units.size() itself is allowed because entry 0 stands for all units: with 3 units, 0 to 3
    // pass and 4 is ignored.
    if (index == m_unitIndex || index < 0 || index > m_units.size())
        return;
    m_unitIndex = index;
    Q_EMIT filterChanged();
    applyFilter();
}

PracticeFilter RecordsPageState::filter() const
{
    PracticeFilter filter;
    filter.studentName = m_studentName.trimmed();
    filter.from = dayStart(m_fromDate);
    const QDateTime lastDay = dayStart(m_untilDate);
    // The bound is the first moment after the last day: 2026-12-18 gives the start of 2026-12-19,
    // so a practice at 23:59 on the 18th lies before it. The day is added to the date, not as 24
    // hours, which keeps it right when the clocks change.
    if (lastDay.isValid())
        filter.until = lastDay.date().addDays(1).startOfDay();
    if (m_unitIndex > 0)
        filter.unitId = m_units.at(m_unitIndex - 1).id;
    return filter;
}

void RecordsPageState::applyFilter()
{
    if (!m_records)
        return;
    const auto failed = [this](const QString &text) { readFailed(text); };
    reading([&] { m_list->reload(filter()); }, failed);
    keepSelection();
}

void RecordsPageState::keepSelection()
{
    // The practice shown stays while the list still holds it; else the newest is shown.
    const std::optional<qint64> selected
        = m_detail ? std::optional<qint64>(m_detail->summary.id) : std::nullopt;
    if (selected && m_list->rowOf(*selected) >= 0)
        showPractice(selected);
    else
        select(m_list->rowCount() > 0 ? 0 : -1);
}

void RecordsPageState::refresh()
{
    if (!m_records)
        return;
    const auto failed = [this](const QString &text) { readFailed(text); };
    reading([&] { m_list->refresh(); }, failed);
    // When the chosen unit is no longer recorded, loadUnits() falls back to all units and lists
    // again itself, so the selection is settled only after it.
    loadUnits();
    keepSelection();
}

// Does not test m_records; its callers have done so.
void RecordsPageState::loadUnits()
{
    const auto failed = [this](const QString &text) { readFailed(text); };
    const std::optional<QList<RecordChoice>> units
        = reading([this] { return m_records->units(); }, failed);
    if (!units || *units == m_units)
        return;
    // The chosen unit stays chosen while it is still recorded.
    const std::optional<qint64> chosen
        = m_unitIndex > 0 ? std::optional<qint64>(m_units.at(m_unitIndex - 1).id) : std::nullopt;
    m_units = *units;
    int index = 0;
    // The unit is found by id, not by place: if a new unit sorts in front of the one at index 2,
    // the index becomes 3. Not found leaves 0, all units.
    for (int i = 0; chosen && i < m_units.size(); ++i)
        if (m_units.at(i).id == *chosen)
            index = i + 1;
    Q_EMIT unitsChanged();
    if (index != m_unitIndex) {
        m_unitIndex = index;
        Q_EMIT filterChanged();
        applyFilter();
    }
}

// Worked out from the id each time, so it stays right when rows are added above; -1 when nothing
// is selected.
int RecordsPageState::selectedRow() const
{
    return m_detail ? m_list->rowOf(m_detail->summary.id) : -1;
}

void RecordsPageState::select(int row)
{
    showPractice(row >= 0 && row < m_list->rowCount() ? std::optional(m_list->at(row).id)
                                                      : std::nullopt);
}

void RecordsPageState::showPractice(std::optional<qint64> id)
{
    const auto failed = [this](const QString &text) { readFailed(text); };
    std::optional<PracticeDetail> detail;
    QList<QPointF> points;
    if (id && m_records) {
        // Two optionals are nested here: the outer is empty when the read threw, the inner is what
        // practice() itself returned. value_or() folds them into one.
        detail = reading([&] { return m_records->practice(*id); }, failed).value_or(std::nullopt);
        if (detail) {
            // A failure here costs only the chart; the detail already read is kept.
            const auto series = reading(
                [&] { return m_records->studentSeries(detail->summary.start.studentId); }, failed);
            // x is the start in ms since the epoch, y the time used in ms: a practice of 12:05
            // gives y = 725000, under the limit of 900000.
            for (const StudentSeriesPoint &point : series.value_or(QList<StudentSeriesPoint>()))
                points.append(
                    QPointF(qreal(point.startedAt.toMSecsSinceEpoch()), qreal(point.usedMs)));
        }
    }
    // Built in locals and moved in together, before the signal, so a binding on it never sees the
    // detail of one practice with the chart of another.
    m_detail = std::move(detail);
    m_chartPoints = std::move(points);
    m_timeline->setEvents(m_detail ? m_detail->timeline : QList<PracticeEvent>());
    // Sent even when the same practice is read again, because its row may have changed.
    Q_EMIT selectionChanged();
}

QString RecordsPageState::detailTitle() const
{
    if (!m_detail)
        return QString();
    const PracticeStart &start = m_detail->summary.start;
    return start.studentName + QStringLiteral(" · ") + start.unitName;
}

QStringList RecordsPageState::detailFacts() const
{
    if (!m_detail)
        return {};
    const PracticeSummary &summary = m_detail->summary;
    const PracticeStart &start = summary.start;
    QStringList facts {
        QStringLiteral("开始时间：") + PracticeTexts::dateTime(start.at),
        QStringLiteral("考试：") + start.examName,
        QStringLiteral("报考职位：") + start.position
            + (start.jobCode.isEmpty()
                   ? QString()
                   : QStringLiteral("（") + start.jobCode + QStringLiteral("）")),
        QStringLiteral("用时：") + PracticeTexts::duration(summary.usedMs),
        QStringLiteral("结束方式：") + PracticeTexts::endReasonWithDetail(summary),
    };
    return facts;
}

QString RecordsPageState::detailTotals() const
{
    return m_detail ? PracticeTexts::totals(*m_detail) : QString();
}

QString RecordsPageState::chartTitle() const
{
    return m_detail ? m_detail->summary.start.studentName + QStringLiteral(" 每次练习的用时")
                    : QString();
}

void RecordsPageState::readFailed(const QString &text)
{
    Console::print(QStringLiteral("Practice records: ") + text);
    ExHint::toHint(QStringLiteral("读取练习记录失败，请稍后重试"));
}

void RecordsPageState::removeSelected()
{
    detach(confirmAndRemove(Removal::practice), QStringLiteral("Deleting a practice"));
}

void RecordsPageState::removeSelectedStudent()
{
    detach(confirmAndRemove(Removal::student), QStringLiteral("Deleting a student's practices"));
}

void RecordsPageState::removeAll()
{
    detach(confirmAndRemove(Removal::all), QStringLiteral("Deleting every practice"));
}

QCoro::Task<bool> RecordsPageState::confirmAndRemove(Removal removal)
{
    if (!m_records || (removal != Removal::all && !m_detail))
        co_return false;
    QString question;
    // A copy, because refresh() can replace the detail while the dialog is open. The deletion then
    // still hits the practice or student the question named.
    const PracticeSummary summary = m_detail ? m_detail->summary : PracticeSummary();
    switch (removal) {
    case Removal::practice:
        question = QStringLiteral("确定删除 %1 在 %2 的这次练习吗？")
                       .arg(summary.start.studentName, PracticeTexts::dateTime(summary.start.at));
        break;
    case Removal::student:
        question
            = QStringLiteral("确定删除考生 %1 的全部练习记录吗？").arg(summary.start.studentName);
        break;
    case Removal::all:
        question = QStringLiteral("确定删除全部练习记录吗？删除后无法恢复。");
        break;
    }
    // The event loop runs while the dialog is open, and this page may be destroyed in that time.
    // The coroutine would carry on with a dangling this, so no member may be used after co_await
    // until self has been checked.
    const QPointer<RecordsPageState> self(this);
    const QPointer<PromptChoice> prompt(new PromptChoice(this));
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), QStringLiteral("提示"));
    properties.insert(QStringLiteral("message"), question);
    properties.insert(QStringLiteral("prompt"), QVariant::fromValue(prompt.data()));
    co_await Navigator::instance().showDialog(Route::modal(RouteKind::promptDialog, properties));
    if (!self || !prompt)
        co_return false;
    const PromptChoice::Answer answer = prompt->answer();
    // The prompt is a child of this page, so without this one more would pile up with each
    // question asked.
    prompt->deleteLater();
    // m_records is tested again, since recordsWentOff() may have run during the dialog. An answer
    // other than yes deletes nothing.
    if (answer != PromptChoice::Answer::yes || !m_records)
        co_return false;

    std::optional<int> removed;
    const auto failed = [this](const QString &text) {
        Console::print(QStringLiteral("Practice records: ") + text);
        ExHint::toHint(QStringLiteral("删除失败，练习记录未改动"));
    };
    switch (removal) {
    case Removal::practice:
        removed = reading([&] { return m_records->removePractice(summary.id); }, failed);
        break;
    case Removal::student:
        removed
            = reading([&] { return m_records->removeStudent(summary.start.studentId); }, failed);
        break;
    case Removal::all:
        removed = reading([&] { return m_records->removeAll(); }, failed);
        break;
    }
    // Empty means the deletion threw; a count of 0 still goes on as done.
    if (!removed)
        co_return false;
    Console::print(QStringLiteral("Practice records: %1 practice(s) deleted").arg(*removed));
    ExHint::toHint(QStringLiteral("已删除 %1 次练习").arg(*removed));
    // The database announces the removal and the list follows; without a recorder, refresh here.
    if (!m_recorder)
        refresh();
    co_return true;
}

QString RecordsPageState::describeFilter() const
{
    QStringList parts;
    // Taken from filter(), not from the fields, so a date that cannot be read is not claimed in
    // the caption.
    const PracticeFilter current = filter();
    if (!current.studentName.isEmpty())
        parts.append(QStringLiteral("考生：") + current.studentName);
    // filter() set until to the day after the last one, so a day is taken off again: 2026-12-19 is
    // shown as 2026-12-18.
    if (current.from.isValid() || current.until.isValid())
        parts.append(QStringLiteral("日期：%1 至 %2")
                         .arg(current.from.isValid() ? current.from.toString(dateFormat)
                                                     : QStringLiteral("最早"),
                              current.until.isValid()
                                  ? current.until.addDays(-1).toString(dateFormat)
                                  : QStringLiteral("今天")));
    if (m_unitIndex > 0)
        parts.append(QStringLiteral("单元：") + m_units.at(m_unitIndex - 1).name);
    return parts.isEmpty() ? QStringLiteral("全部练习") : parts.join(QStringLiteral("；"));
}

void RecordsPageState::exportCsv(const QUrl &file)
{
    // The list is read from the records again, so practices not yet loaded into the view are
    // exported too. exportTo() has tested m_records before it runs this.
    exportTo(file, [this](const QString &path) {
        const QList<PracticeSummary> practices = m_records->list(filter());
        RecordsExport::writeCsv(path, practices);
        return practices.size();
    });
}

void RecordsPageState::exportPdf(const QUrl &file)
{
    // A document of thousands of practices takes a minute to lay out and nobody prints it: the
    // filters narrow it first; the CSV takes any number.
    const int count = m_records ? m_list->total() : 0;
    // Exactly 200 still pass. With the records off the count is 0 and exportTo() returns without
    // writing.
    if (count > maxPdfPractices) {
        Console::print(
            QStringLiteral("Practice records: a PDF of %1 practices refused (at most %2)")
                .arg(count)
                .arg(maxPdfPractices));
        ExHint::toHint(QStringLiteral("PDF 一次最多导出 %1 次练习，请先筛选（CSV 可导出全部）")
                           .arg(maxPdfPractices));
        return;
    }
    exportTo(file, [this](const QString &path) {
        QList<PracticeDetail> practices;
        // A practice that is gone by the time its detail is read is left out, and the returned
        // count is of those written.
        for (const PracticeSummary &summary : m_records->list(filter()))
            if (std::optional<PracticeDetail> detail = m_records->practice(summary.id))
                practices.append(std::move(*detail));
        RecordsExport::writePdf(path, practices, describeFilter());
        return practices.size();
    });
}

void RecordsPageState::exportTo(const QUrl &file,
                                const std::function<qsizetype(const QString &)> &write)
{
    if (!m_records)
        return;
    const QString path = file.toLocalFile();
    try {
        const qsizetype written = write(path);
        // The path goes in last: an arg() after it could fill a %1 or %2 that is part of the file
        // name.
        Console::print(QStringLiteral("Practice records: %1 practice(s) exported to %2")
                           .arg(written)
                           .arg(path));
        ExHint::toHint(
            QStringLiteral("已导出 %1 次练习到 %2").arg(written).arg(QFileInfo(path).fileName()));
    } catch (...) {
        Console::print(QStringLiteral("Practice records: export failed: ")
                       + describeError(std::current_exception()));
        ExHint::toHint(QStringLiteral("导出失败，请换一个位置再试"));
    }
}

QUrl RecordsPageState::suggestedFile(const QString &suffix) const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder can be unknown or not exist; the home folder is used then.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString name = QStringLiteral("练习记录-")
        + Clock::instance().now().toLocalTime().toString(QStringLiteral("yyyyMMdd"))
        + QLatin1Char('.') + suffix;
    return QUrl::fromLocalFile(QDir(folder).filePath(name));
}

void RecordsPageState::back()
{
    // close() names no page, so it is called only while this one is current; with another route in
    // front nothing is closed.
    if (Navigator::instance().currentKind() == RouteKind::recordsPage)
        Navigator::instance().close();
}
