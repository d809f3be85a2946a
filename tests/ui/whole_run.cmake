corvasse_add_test(tst_whole_run SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_whole_run.cpp
                  LIBS CorvasseHostServices LABELS ui TIMEOUT 300)
