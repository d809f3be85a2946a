corvasse_add_test(tst_home_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_home_messages.cpp LABELS unit)
