// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "history/practice_list_model.h"
#include "history/practice_timeline_model.h"
#include "records/practice_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class PracticeRecorder;

// The records screen's state: the list of practices under its filters (student name, dates,
// unit), the selected practice's detail, timeline and its student's chart, and the operations on
// them: delete (one practice, one student's, all; each asked first), export what the list shows
// (CSV, PDF) and go back. It reads the records of the process's practice recorder and follows
// them: a practice recorded or deleted while the screen is open shows at once.
//
// When the records are off (no recorder, or its file could not be used) the screen says so and
// offers nothing to do; a read that fails shows a hint and leaves the screen as it was.
class RecordsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY availableChanged)
    Q_PROPERTY(PracticeListModel *practices READ practices CONSTANT)
    Q_PROPERTY(PracticeTimelineModel *timeline READ timeline CONSTANT)

    Q_PROPERTY(QString studentName READ studentName WRITE setStudentName NOTIFY filterChanged)
    // Dates as "yyyy-MM-dd", both ends included; empty for no bound. A date that cannot be read
    // is kept as typed and does not filter (fromDateValid / untilDateValid say so).
    Q_PROPERTY(QString fromDate READ fromDate WRITE setFromDate NOTIFY filterChanged)
    Q_PROPERTY(QString untilDate READ untilDate WRITE setUntilDate NOTIFY filterChanged)
    Q_PROPERTY(bool fromDateValid READ fromDateValid NOTIFY filterChanged)
    Q_PROPERTY(bool untilDateValid READ untilDateValid NOTIFY filterChanged)
    // "全部单元" first, then the recorded units by name; unitIndex picks one (0: all).
    Q_PROPERTY(QStringList unitNames READ unitNames NOTIFY unitsChanged)
    Q_PROPERTY(int unitIndex READ unitIndex WRITE setUnitIndex NOTIFY filterChanged)

    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString detailTitle READ detailTitle NOTIFY selectionChanged)
    // The detail's facts, each "label：value".
    Q_PROPERTY(QStringList detailFacts READ detailFacts NOTIFY selectionChanged)
    Q_PROPERTY(QString detailTotals READ detailTotals NOTIFY selectionChanged)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY selectionChanged)
    Q_PROPERTY(QList<QPointF> chartPoints READ chartPoints NOTIFY selectionChanged)
    // The time a practice is given, drawn across the chart.
    Q_PROPERTY(qint64 limitMs READ limitMs CONSTANT)

public:
    static constexpr qint64 practiceLimitMs = 15 * 60 * 1000;
    // The most practices one PDF holds (about 1 s to lay out and write; 10 000 take a minute).
    static constexpr int maxPdfPractices = 200;

    // Reads the registered practice recorder's records.
    explicit RecordsPageState(QObject *parent = nullptr);
    // Reads `recorder`'s records (null: the records are off).
    explicit RecordsPageState(PracticeRecorder *recorder, QObject *parent = nullptr);
    ~RecordsPageState() override;

    bool available() const { return m_records != nullptr; }
    QString unavailableText() const;
    PracticeListModel *practices() const { return m_list; }
    PracticeTimelineModel *timeline() const { return m_timeline; }

    const QString &studentName() const { return m_studentName; }
    void setStudentName(const QString &name);
    const QString &fromDate() const { return m_fromDate; }
    void setFromDate(const QString &date);
    const QString &untilDate() const { return m_untilDate; }
    void setUntilDate(const QString &date);
    bool fromDateValid() const;
    bool untilDateValid() const;
    QStringList unitNames() const;
    int unitIndex() const { return m_unitIndex; }
    void setUnitIndex(int index);
    // The filter the fields make.
    PracticeFilter filter() const;

    int selectedRow() const;
    bool hasSelection() const { return m_detail.has_value(); }
    QString detailTitle() const;
    QStringList detailFacts() const;
    QString detailTotals() const;
    QString chartTitle() const;
    const QList<QPointF> &chartPoints() const { return m_chartPoints; }
    qint64 limitMs() const { return practiceLimitMs; }

    // Shows the practice in `row` of the list (-1: none).
    Q_INVOKABLE void select(int row);
    // Ask "提示" first; on yes delete the selected practice, every practice of its student, or
    // every practice. Started without waiting.
    Q_INVOKABLE void removeSelected();
    Q_INVOKABLE void removeSelectedStudent();
    Q_INVOKABLE void removeAll();
    // Writes what the list shows to `file`, with a hint saying where or why not. A PDF holds at
    // most maxPdfPractices: more are refused with a hint to narrow the list first.
    Q_INVOKABLE void exportCsv(const QUrl &file);
    Q_INVOKABLE void exportPdf(const QUrl &file);
    // Where an export goes unless the teacher picks another place: the documents folder, named
    // after today ("练习记录-20261218.csv").
    Q_INVOKABLE QUrl suggestedFile(const QString &suffix) const;
    // Closes the screen.
    Q_INVOKABLE void back();

    // The flows behind the remove operations; true when the teacher said yes and it was done.
    enum class Removal { practice, student, all };
    QCoro::Task<bool> confirmAndRemove(Removal removal);

Q_SIGNALS:
    void availableChanged();
    void filterChanged();
    void unitsChanged();
    void selectionChanged();

private:
    // Lists again with the fields' filter, from the top.
    void applyFilter();
    // Lists again, the loaded rows and the selection kept; the detail read again.
    void refresh();
    // After the list changed: the practice shown again if the list still holds it, else the
    // newest.
    void keepSelection();
    // A filter field changed to `text`.
    void setFilterText(QString &field, const QString &text);
    // Writes an export to `file` with `write` (which returns how many practices it wrote), with
    // its console line and hint.
    void exportTo(const QUrl &file, const std::function<qsizetype(const QString &)> &write);
    void loadUnits();
    // Reads practice `id` into the detail (none: clears it).
    void showPractice(std::optional<qint64> id);
    // A read failed: its console line and hint.
    void readFailed(const QString &text);
    void recordsWentOff();
    QString describeFilter() const;

    QPointer<PracticeRecorder> m_recorder;
    std::unique_ptr<PracticeRecords> m_records; // none while the records are off
    QString m_offHint; // why the records are off, for the teacher
    PracticeListModel *m_list = nullptr;
    PracticeTimelineModel *m_timeline = nullptr;
    QString m_studentName;
    QString m_fromDate;
    QString m_untilDate;
    QList<RecordChoice> m_units;
    int m_unitIndex = 0;
    std::optional<PracticeDetail> m_detail;
    QList<QPointF> m_chartPoints;
};
