corvasse_add_test(tst_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_core.cpp LABELS unit)
