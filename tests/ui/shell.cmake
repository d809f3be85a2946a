corvasse_add_test(tst_app_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_shell.cpp
                  LIBS CorvasseHostServices LABELS ui)
corvasse_add_test_run(tst_app_shell_scaled EXECUTABLE tst_app_shell LABELS ui
                      ENVIRONMENT QT_SCALE_FACTOR=1.5)
