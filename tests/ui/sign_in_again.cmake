# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_sign_in_again SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sign_in_again.cpp
                  LIBS CorvasseHostServices LABELS ui TIMEOUT 300)
