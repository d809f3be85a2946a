# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The practice records on real SQLite files in temporary folders: recording and reading back,
# filters and pages, deletes, schema versions, and damaged, held, unwritable and full files.
corvasse_add_test(tst_practice_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_practice_records.cpp
                  LIBS Qt6::Sql LABELS unit)
