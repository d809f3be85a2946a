corvasse_add_test(tst_keychain_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keychain_store.cpp
                  LIBS CorvasseHostServices KEYRING LABELS integration)
