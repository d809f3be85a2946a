# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The dialogue channel: the client and the home controller against a peer the test drives, and the
# practice server's channel with the student simulator, both as processes on loopback.
corvasse_add_test(tst_dialogue_channel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogue_channel.cpp
                  LABELS integration)
corvasse_add_test(tst_dialogue_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogue_server.cpp
                  LIBS Qt6::WebSockets LABELS integration)
corvasse_add_test(tst_home_channel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_home_channel.cpp
                  LABELS integration)
