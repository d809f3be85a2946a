# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_home_screen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_home_screen.cpp
                  LIBS CorvasseHostServices LABELS ui TIMEOUT 300)
corvasse_add_test_run(tst_home_screen_scaled EXECUTABLE tst_home_screen LABELS ui TIMEOUT 300
                      ENVIRONMENT QT_SCALE_FACTOR=1.5)
