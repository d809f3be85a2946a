# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The login controller against the practice server's odd sign-in answers.
corvasse_add_test(tst_login_answers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_login_answers.cpp
                  LABELS integration)
