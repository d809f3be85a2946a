# The practice server's dialogue channel and the student simulator, both as processes on loopback.
corvasse_add_test(tst_dialogue_channel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogue_channel.cpp
            ${CMAKE_SOURCE_DIR}/tests/support/student_sim_process.h
            ${CMAKE_SOURCE_DIR}/tests/support/student_sim_process.cpp
    LIBS Qt6::WebSockets LABELS integration)
if(TARGET student-sim)
    target_compile_definitions(tst_dialogue_channel PRIVATE
        CORVASSE_STUDENT_SIM="$<TARGET_FILE:student-sim>")
    add_dependencies(tst_dialogue_channel student-sim)
endif()
