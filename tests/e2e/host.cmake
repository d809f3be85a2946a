# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_corvasse_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_corvasse_process.cpp
                  LIBS CorvasseHostServices KEYRING LABELS e2e
                  ENVIRONMENT CORVASSE_EXECUTABLE=$<TARGET_FILE:Corvasse>)
add_dependencies(tst_corvasse_process Corvasse)
