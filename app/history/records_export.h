// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "records/practice_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The practice records written out for a spreadsheet (CSV) or for print (PDF). Each file is
// written whole or not at all: into a temporary file beside it, renamed over it only once every
// byte is on disk, so a full disk or a refused folder leaves whatever was there before. A failure
// throws an AppError that says why.
namespace RecordsExport {

// The columns of the CSV, in order.
QStringList csvColumns();
// One CSV cell: quoted (RFC 4180) when it holds a comma, a quote or a line break; prefixed with
// ' when it begins with =, +, - or @, so that no spreadsheet takes it for a formula.
QString csvCell(const QString &text);
// The CSV of `practices`: UTF-8 with a byte order mark, a header row, one row a practice, lines
// ended by CR LF.
QByteArray csv(const QList<PracticeSummary> &practices);

void writeCsv(const QString &path, const QList<PracticeSummary> &practices);
// An A4 PDF with the CJK face embedded: a summary table of `practices`, then one section each
// with its facts, totals and timeline. `caption` says what the list holds (the filters).
void writePdf(const QString &path, const QList<PracticeDetail> &practices, const QString &caption);

} // namespace RecordsExport
