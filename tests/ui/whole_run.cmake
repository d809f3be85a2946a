# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_whole_run SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_whole_run.cpp
                  LIBS CorvasseHostServices LABELS ui TIMEOUT 300)
