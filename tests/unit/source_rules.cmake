# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# Rules on the sources themselves, checked on every run.
# g++ 12 miscompiles co_return inside try blocks; keep the sources free of them.
add_test(NAME check_coroutines COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-coroutines)
# The folders of app/ form a ladder: includes only point down (scripts/check-layers lists it).
add_test(NAME check_layers COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layers)
set_tests_properties(check_coroutines check_layers PROPERTIES LABELS unit)

# Each check on a small tree that breaks its rule (it must fail, naming every fault and nothing
# else) and on one that keeps it in ways a careless reader would take for faults.
set(checks_fixtures ${CMAKE_SOURCE_DIR}/tests/fixtures/checks)
foreach(check coroutines layers)
    add_test(NAME check_${check}_finds_faults
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/expect-report ${checks_fixtures}/${check}-bad.expected
                     ${CMAKE_SOURCE_DIR}/scripts/check-${check} ${check}-bad
             WORKING_DIRECTORY ${checks_fixtures})
    add_test(NAME check_${check}_passes_good
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-${check} ${check}-good
             WORKING_DIRECTORY ${checks_fixtures})
    set_tests_properties(check_${check}_finds_faults check_${check}_passes_good PROPERTIES LABELS unit)
endforeach()

# The demonstration key halves stay in config/dev-keys.json.
add_test(NAME check_no_keys COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-no-keys)
set_tests_properties(check_no_keys PROPERTIES LABELS unit)

# Every file of the project states its copyright and licence (REUSE: a header or .reuse/dep5, the
# texts in LICENSES/), and scripts/spdx-headers heads new source files so that it stays so.
add_test(NAME check_licences COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-licences)
add_test(NAME spdx_headers_heads_new_source_files
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/spdx-headers-on-new-files)
set_tests_properties(check_licences spdx_headers_heads_new_source_files PROPERTIES
                     LABELS "unit;licence")
