corvasse_add_test(tst_countdown SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_countdown.cpp LABELS unit)
