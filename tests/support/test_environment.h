// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "core/clock.h"
#include "core/settings.h"
#include "memory_platform.h"

#include <QDateTime>
#include <QTemporaryDir>

// One test's world: fresh in-memory platform services, a virtual clock that stands still until the
// test advances it, an empty controller registry and screen stack, an empty response cache, empty
// remote configuration, the default HTTP time-out, and a temporary folder in place of the
// application data folder for the practice records (recordsPath()). Everything process-wide it
// replaces is put back when it goes, so tests never reset statics by hand. Create one per test
// function, or hold one in a std::optional from init() to cleanup(). When it goes, the flows the
// test left waiting on a request or on the clock are ended too.
class TestEnvironment
{
public:
    explicit TestEnvironment(const QDateTime &start = QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    VirtualClock clock;
    MemoryPlatform platform;

    // Sets the process's settings for this test; the earlier ones come back at the end.
    void useSettings(const Settings &settings) { Settings::setCurrent(settings); }
    // Where the practice records of this test go (PracticeDatabase::defaultPath()), in a folder
    // removed at the end.
    QString recordsPath() const;

private:
    static void resetShared();
    // Runs the flows still waiting at the end of a test to their end, so that none is left
    // suspended (its coroutine frames never freed): requests still in flight are cancelled, and
    // the clock runs on until nothing is due. Their owners are gone by then, so each flow meets
    // its guard and ends.
    void endWaitingFlows();

    Settings m_savedSettings;
    QTemporaryDir m_dataFolder;
};
