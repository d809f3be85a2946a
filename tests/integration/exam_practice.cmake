# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# A practice run against the practice server and the student simulator: the unit chosen (or not)
# on the student's side, the questions deciphered, shown and sent, failures that show and send
# nothing, and the current question followed.
corvasse_add_test(tst_exam_practice
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_exam_practice.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/server_access_support.h
                  LABELS integration)
