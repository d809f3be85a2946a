# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_keychain_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keychain_store.cpp
                  LIBS CorvasseHostServices KEYRING LABELS integration
                  ARGS teacherDataRoundTripsThroughTheKeyring aReadStartedAheadIsTakenUnlessAWriteCameBetween)
# The same store with no session bus at all: a failure, never "nothing stored".
corvasse_add_test_run(tst_keychain_store_unreachable EXECUTABLE tst_keychain_store LABELS integration
                      ARGS noSecretServiceIsAFailureNotAnEmptyStore
                      ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/corvasse-bus DISPLAY=)
