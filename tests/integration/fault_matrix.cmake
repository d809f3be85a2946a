# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

# The fault matrix: the practice server failing one way at a time (down, HTTP 500, no answer,
# answers that are no envelope, expired captchas and tokens, a dropped and restarted channel,
# frames that are no message, a channel never answered), each case with what the teacher is shown
# and that nothing stored is lost; and the real Secret Service locked, or absent from the session
# bus.
# The keyring cases talk to the Secret Service's daemon themselves, over Qt's D-Bus module.
find_package(Qt6 REQUIRED COMPONENTS DBus)
set(fault_matrix_server_cases
    requestFaultsKeepWhatIsStored serverDownAtStartLeadsToTheLoginScreenAndKeepsTheRecord
    twoExpiredAnswersAtOnceOpenOneLoginScreen anExpiredCaptchaIsRefusedAndRenewed
    channelDroppedMidPracticeAndServerRestarted aChannelNeverAnsweredFailsAtTheTimeOut
    framesThatAreNoMessagesAreIgnored)
corvasse_add_test(tst_fault_matrix
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fault_matrix.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/server_access_support.h
                  LIBS CorvasseHostServices Qt6::DBus LABELS integration
                  ARGS ${fault_matrix_server_cases})
corvasse_add_test_run(tst_fault_matrix_keyring_locked EXECUTABLE tst_fault_matrix KEYRING
                      LABELS integration ARGS aLockedKeyringErasesNothing)
# The test starts and stops the keyring daemon itself, on a session bus that offers no services,
# so nothing starts the Secret Service while it is meant to be gone.
corvasse_add_test_run(tst_fault_matrix_keyring_absent EXECUTABLE tst_fault_matrix
                      LAUNCHER ${CMAKE_SOURCE_DIR}/scripts/with-keyring --daemon-by-command
                      LABELS integration ARGS aMissingSecretServiceErasesNothing)
