# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The main window on a 1366 x 768 laptop, on a 1280 x 720 screen, on a 1920 x 1080 one at 150 %
# (1280 x 720 of the toolkit's units) and on a 1920 x 1080 one, which holds it as designed.
set(fit_screen QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR})
corvasse_add_test(tst_window_fit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_fit.cpp
                  LIBS CorvasseHostServices LABELS ui
                  ENVIRONMENT ${fit_screen}/laptop-screen.json)
corvasse_add_test_run(tst_window_fit_small EXECUTABLE tst_window_fit LABELS ui
                      ENVIRONMENT ${fit_screen}/small-screen.json)
corvasse_add_test_run(tst_window_fit_scaled EXECUTABLE tst_window_fit LABELS ui
                      ENVIRONMENT ${fit_screen}/full-hd-screen.json QT_SCALE_FACTOR=1.5)
corvasse_add_test_run(tst_window_fit_large EXECUTABLE tst_window_fit LABELS ui
                      ENVIRONMENT ${fit_screen}/full-hd-screen.json)
