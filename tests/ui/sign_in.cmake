# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_sign_in SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sign_in.cpp
                  LIBS CorvasseHostServices LABELS ui TIMEOUT 240)
corvasse_add_test_run(tst_sign_in_scaled EXECUTABLE tst_sign_in LABELS ui TIMEOUT 240
                      ENVIRONMENT QT_SCALE_FACTOR=1.5)
