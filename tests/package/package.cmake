# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The Debian packages: CPack packs the built tree (seconds), the packages are unpacked into a
# scratch folder, never installed, and the unpacked Corvasse runs against the unpacked server.
if(TARGET practice-server)
    corvasse_add_test(tst_package SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_package.cpp
                      KEYRING LABELS package TIMEOUT 240
                      ENVIRONMENT CORVASSE_CPACK=${CMAKE_CPACK_COMMAND}
                                  CORVASSE_CPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake)
    add_dependencies(tst_package Corvasse App practice-server student-sim)
endif()
