corvasse_add_test(tst_themes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_themes.cpp LABELS unit)
