# g++ 12 miscompiles co_return inside try blocks; keep the sources free of them.
add_test(NAME check_coroutines COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-coroutines)
set_tests_properties(check_coroutines PROPERTIES LABELS unit)
