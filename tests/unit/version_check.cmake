corvasse_add_test(tst_version_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_version_check.cpp LABELS unit)
