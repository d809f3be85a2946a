# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The countdown against the practice server: its "timer" frames reaching the student simulator byte
# for byte, and stop reporting the unit as completed, or failing with the server.
corvasse_add_test(tst_countdown_channel
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_countdown_channel.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/server_access_support.h
                  LABELS integration)
