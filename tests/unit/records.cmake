# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The practice records on real SQLite files in temporary folders: recording and reading back,
# filters and pages, deletes, schema versions, and damaged, held, unwritable and full files.
corvasse_add_test(tst_practice_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_practice_records.cpp
                  LIBS Qt6::Sql LABELS unit)

# What the records screen builds on: its list (by the page) and timeline models, and the exports
# read back (the CSV parsed, the PDF's text and pages through poppler-utils).
corvasse_add_test(tst_records_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_records_export.cpp
                  LIBS Qt6::Sql LABELS unit)
