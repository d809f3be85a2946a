# The dialogue channel client and the home controller's connection.
corvasse_add_test(tst_dialogue_channel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogue_channel.cpp
                  LABELS integration)
