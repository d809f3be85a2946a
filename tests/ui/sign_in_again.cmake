corvasse_add_test(tst_sign_in_again SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sign_in_again.cpp
                  LIBS CorvasseHostServices LABELS ui TIMEOUT 300)
