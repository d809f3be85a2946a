// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Corvasse's command line, read twice: by the executable before the toolkit connects to a display,
// so that help, the version and a mistyped option are answered on a terminal without one (over
// SSH, say), and by the host library, which acts on it. Uses only QtCore.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

namespace CommandLine {

// The options besides help and the version. Those for tests are left out of --help.
struct Options
{
    Options();

    QCommandLineOption screenshot;
    QCommandLineOption screenshotAfter;
    QCommandLineOption screenshotWhen;
    // The toolkit's own options (-platform NAME and the like), which the toolkit takes off the
    // command line when it starts: accepted here so that they are not read as mistyped.
    QList<QCommandLineOption> toolkit;
};

// What the command line asks for.
enum class Request { run, help, version, mistyped };

// Prepares `parser` with every option: help, the version, `options`. Options read as words after
// one dash as well as two (-platform, --help), as the toolkit's do.
void addOptions(QCommandLineParser &parser, const Options &options);

// Reads `arguments` (the program's name first).
Request read(QCommandLineParser &parser, const QStringList &arguments);

// Answers help, the version or a mistyped option on the terminal, every line ended, and returns
// the process's exit code: 0 for help and the version, 2 for a mistyped option (a usage error,
// apart from 1, a failed start). `program` is the command's name as typed.
int answer(const QCommandLineParser &parser, Request request, const QString &program);

} // namespace CommandLine
