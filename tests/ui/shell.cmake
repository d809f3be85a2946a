# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The offscreen screen is a wide one to the right of the origin, as a second monitor would be
# (3840 x 2160, holding the window at its designed size also at the scale factor 1.5).
set(shell_screen QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/wide-screen.json)
corvasse_add_test(tst_app_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_shell.cpp
                  LIBS CorvasseHostServices LABELS ui ENVIRONMENT ${shell_screen})
corvasse_add_test_run(tst_app_shell_scaled EXECUTABLE tst_app_shell LABELS ui
                      ENVIRONMENT ${shell_screen} QT_SCALE_FACTOR=1.5)
