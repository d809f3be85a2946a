# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_corvasse_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_corvasse_process.cpp
                  LIBS CorvasseHostServices Qt6::Sql KEYRING LABELS e2e
                  ENVIRONMENT CORVASSE_EXECUTABLE=$<TARGET_FILE:Corvasse>
                              CORVASSE_RECORDS_WRITER=$<TARGET_FILE:records-writer>)
add_dependencies(tst_corvasse_process Corvasse)

# A process in the middle of a practice, recording it, for the process test to kill.
qt_add_executable(records-writer ${CMAKE_CURRENT_LIST_DIR}/records_writer.cpp)
target_link_libraries(records-writer PRIVATE App)
set_target_properties(records-writer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(tst_corvasse_process records-writer)
