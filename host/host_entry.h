// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The two entry points of the host library (libCorvasseHost), which the Corvasse executable loads
// on a thread of its own while it makes the UI engine. Looked up by name.

class QQmlApplicationEngine;

// What was started ahead, on the loading thread, for the main thread to take over.
struct HostStart;

extern "C" {
// Runs on the loading thread right after the library is loaded: starts reading the stored login
// record from the keyring (unless the command line only asks for help or the version), so that
// the exchange goes on while the UI engine is made.
using HostPrepareFunction = HostStart *(*)();
// Runs on the main thread once the engine exists: registers the platform services, starts the
// application and runs the event loop; returns the exit code. Takes `start` and `engine` over.
using HostMainFunction = int (*)(HostStart *start, QQmlApplicationEngine *engine);
// Runs on the main thread instead, under a QCoreApplication and without a display, when the
// command line asks for help or the version or is mistyped: answers it and returns the exit code.
// Takes `start` over.
using HostAnswerFunction = int (*)(HostStart *start);
}

#define CORVASSE_HOST_PREPARE "corvasseHostPrepare"
#define CORVASSE_HOST_MAIN "corvasseHostMain"
#define CORVASSE_HOST_ANSWER "corvasseHostAnswer"
