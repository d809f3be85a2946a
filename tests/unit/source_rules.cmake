# Rules on the sources themselves, checked on every run.
# g++ 12 miscompiles co_return inside try blocks; keep the sources free of them.
add_test(NAME check_coroutines COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-coroutines)
# The folders of app/ form a ladder: includes only point down (scripts/check-layers lists it).
add_test(NAME check_layers COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layers)
set_tests_properties(check_coroutines check_layers PROPERTIES LABELS unit)
# The demonstration key halves stay in config/dev-keys.json.
add_test(NAME check_no_keys COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-no-keys)
set_tests_properties(check_no_keys PROPERTIES LABELS unit)
