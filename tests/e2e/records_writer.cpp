// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// A stand-in for a Corvasse process in the middle of a practice, for the process test: opens the
// practice records where Corvasse keeps them (the same organisation and application names, so the
// same application data folder), records the start of a practice, a question and the countdown's
// start, prints "recording <path>" and waits to be killed.

#include "core/clock.h"
#include "records/practice_recorder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvasse"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvasse"));
    PracticeRecorder recorder;
    if (!recorder.isRecording())
        return 1;
    const Clock &clock = Clock::instance();
    recorder.recordStart(PracticeStart {
        QStringLiteral("101"), 7, QStringLiteral("2026年春季结构化面试"), 3001,
        QStringLiteral("李明"), QStringLiteral("A101"), QStringLiteral("综合管理岗"), 11,
        QStringLiteral("综合分析"), clock.now(), clock.steadyMs() });
    recorder.recordQuestion(QuestionShown { 0, QStringLiteral("谈谈你对基层工作的理解"),
                                            clock.now(), clock.steadyMs() });
    recorder.recordCountdown(CountdownAction { CountdownAction::Kind::started, 900'000, 0,
                                               std::nullopt, clock.now(), clock.steadyMs() });
    std::printf("recording %s\n", qPrintable(recorder.database().path()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
