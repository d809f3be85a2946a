# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_themes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_themes.cpp LABELS unit)
