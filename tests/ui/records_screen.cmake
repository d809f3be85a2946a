# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The records screen in the whole application, over records stored in the test's data folder.
corvasse_add_test(tst_records_screen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_records_screen.cpp
                  LIBS CorvasseHostServices Qt6::Sql LABELS ui TIMEOUT 240)
corvasse_add_test_run(tst_records_screen_scaled EXECUTABLE tst_records_screen LABELS ui TIMEOUT 240
                      ENVIRONMENT QT_SCALE_FACTOR=1.5)
