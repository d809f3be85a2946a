# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# HttpUtil, the endpoints, the remote configuration, the response cache and the question-text
# decryption, against the practice server (a process on a loopback port).
foreach(area http_client remote_config question_decryption)
    corvasse_add_test(tst_${area}
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${area}.cpp ${CMAKE_CURRENT_LIST_DIR}/server_access_support.h
        LIBS OpenSSL::Crypto LABELS integration)
endforeach()
