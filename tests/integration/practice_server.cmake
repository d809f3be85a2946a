# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_practice_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_practice_server.cpp
                  LIBS PracticeServerLib OpenSSL::Crypto LABELS integration)
