# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# Practices recorded as they happen, against the practice server and the student simulator: what is
# kept matches what happened, each way a practice ends, and a practice that goes on unchanged when
# the records fail.
corvasse_add_test(tst_practice_recording
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_practice_recording.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/server_access_support.h
                  LIBS Qt6::Sql LABELS integration)
