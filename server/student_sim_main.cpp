// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// student-sim: plays the student client on the practice server's dialogue channel, so that the
// teacher's client pairs and practises without a second machine. Lines "student-sim: …" on
// standard output say what it does. Exit codes: 0 after --quit-after-ms, 1 when the server
// cannot be reached or the channel ends, 2 for a bad command line, 3 when the server refuses
// the student's code.

#include "student_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int exitBadCommandLine = 2;

int fail(const QString &message)
{
    std::fputs((u"student-sim: "_s + message + u'\n').toUtf8().constData(), stderr);
    return exitBadCommandLine;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // The simulator plays its starter's student: it ends with the process that started it, also
    // one that was killed and so could not end it.
    const pid_t starter = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != starter)
        return 0;
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"student-sim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Plays the student client on the practice server's dialogue channel."_s);
    parser.addHelpOption();
    const auto option = [&parser](const QString &name, const QString &help,
                                  const QString &valueName = {}, const QString &fallback = {}) {
        parser.addOption(QCommandLineOption(name, help, valueName, fallback));
    };
    option(u"server"_s,
           u"The practice server's base address (its first output line); the channel's address "
           u"is read from its configuration."_s,
           u"URL"_s);
    option(u"ca-file"_s, u"Extra CA certificate (PEM) for a server with TLS."_s, u"FILE"_s);
    option(u"code"_s, u"The student's login code (the teacher's pairing code)."_s, u"CODE"_s);
    option(u"class-id"_s, u"The class id."_s, u"ID"_s);
    option(u"name"_s, u"The student's name sent with the confirmation."_s, u"NAME"_s, u"李明"_s);
    option(u"unit"_s, u"Unit id to choose (default: the first one offered)."_s, u"ID"_s);
    option(u"select-delay-ms"_s, u"Milliseconds between \"select_start\" and the choice."_s, u"N"_s,
           u"1000"_s);
    option(u"never-select"_s, u"Never answer \"select_start\"."_s);
    option(u"frame-log"_s, u"Write every frame received to FILE, one a line, as received."_s,
           u"FILE"_s);
    option(u"quit-after-ms"_s, u"Close the channel and quit after N milliseconds (0: never)."_s,
           u"N"_s, u"0"_s);
    parser.process(app);

    if (!parser.positionalArguments().isEmpty())
        return fail(u"unexpected argument "_s + parser.positionalArguments().constFirst());
    for (const QString &required : { u"server"_s, u"code"_s, u"class-id"_s }) {
        if (parser.value(required).isEmpty())
            return fail(u"--"_s + required + u" is required"_s);
    }
    const auto milliseconds = [&parser](const QString &name) -> std::optional<int> {
        bool isNumber = false;
        const int value = parser.value(name).toInt(&isNumber);
        return isNumber && value >= 0 ? std::optional<int>(value) : std::nullopt;
    };

    StudentSimOptions options;
    options.server = QUrl(parser.value(u"server"_s));
    if (!options.server.isValid() || options.server.host().isEmpty())
        return fail(u"--server must be an address such as http://127.0.0.1:8080"_s);
    options.caFile = parser.value(u"ca-file"_s);
    options.code = parser.value(u"code"_s);
    options.classId = parser.value(u"class-id"_s);
    options.name = parser.value(u"name"_s);
    if (parser.isSet(u"unit"_s)) {
        bool isNumber = false;
        options.unitId = parser.value(u"unit"_s).toInt(&isNumber);
        if (!isNumber)
            return fail(u"--unit must be a whole number"_s);
    }
    const auto selectDelay = milliseconds(u"select-delay-ms"_s);
    const auto quitAfter = milliseconds(u"quit-after-ms"_s);
    if (!selectDelay || !quitAfter)
        return fail(u"--select-delay-ms and --quit-after-ms take whole milliseconds"_s);
    options.selectDelayMs = *selectDelay;
    options.quitAfterMs = *quitAfter;
    options.neverSelect = parser.isSet(u"never-select"_s);
    options.frameLog = parser.value(u"frame-log"_s);

    StudentSimulator simulator(options);
    QObject::connect(&simulator, &StudentSimulator::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    if (!simulator.start())
        return exitBadCommandLine;
    return app.exec();
}
