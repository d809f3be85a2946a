# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_version_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_version_check.cpp LABELS unit)
