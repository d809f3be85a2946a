// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "command_line.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace CommandLine {

namespace {
// Works on its own copy, so the caller's option is untouched. The flag only drops the option from
// helpText(); the parser still accepts it.
QCommandLineOption hidden(QCommandLineOption option)
{
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

// Giving a value name is what makes the parser expect a value, so "platform" consumes the word
// after it while "sync" stands alone.
QCommandLineOption toolkitOption(const char *name, bool takesValue)
{
    const QString word = QString::fromLatin1(name);
    return hidden(takesValue ? QCommandLineOption(word, QString(), QStringLiteral("value"))
                             : QCommandLineOption(word, QString()));
}

// Writes `text` with a line end after it, unless it has one.
void writeLines(std::FILE *stream, QString text)
{
    if (!text.endsWith(u'\n'))
        text += u'\n';
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

// The default of 4000 is returned by value() even when the option is absent, so corvasseHostMain
// can convert it without checking isSet().
Options::Options()
    : screenshot(hidden(QCommandLineOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Write a picture of the main window to <file> after a few seconds, then "
                       "close it."),
        QStringLiteral("file")))),
      screenshotAfter(hidden(QCommandLineOption(
          QStringLiteral("screenshot-after"),
          QStringLiteral("Milliseconds to wait before the screenshot (default 4000)."),
          QStringLiteral("ms"), QStringLiteral("4000")))),
      screenshotWhen(hidden(QCommandLineOption(
          QStringLiteral("screenshot-when"),
          QStringLiteral("Take the screenshot as soon as the item named <name> has been drawn "
                         "(for example launchPage), instead of after a time."),
          QStringLiteral("name"))))
{
    // QGuiApplication's options, and the X11 platform's.
    for (const char *name :
         { "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
           "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
           "title", "icon", "name", "visual", "ncols", "cmap" })
        toolkit.append(toolkitOption(name, true));
    // Listed apart because these take no value: if "sync" took one, "-sync --help" would swallow
    // "--help" as that value.
    for (const char *name : { "reverse", "nograb", "dograb", "sync" })
        toolkit.append(toolkitOption(name, false));
}

void addOptions(QCommandLineParser &parser, const Options &options)
{
    // Without this mode "-platform" would be split into the one-letter options p, l, a and so on,
    // and be refused as unknown.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        QCommandLineOption({ QStringLiteral("h"), QStringLiteral("help") },
                           QStringLiteral("Show these options and where the settings are read "
                                          "from.")),
        QCommandLineOption({ QStringLiteral("v"), QStringLiteral("version") },
                           QStringLiteral("Show the version.")),
    });
    parser.addOptions({ options.screenshot, options.screenshotAfter, options.screenshotWhen });
    parser.addOptions(options.toolkit);
}

// Expects a parser that addOptions() has prepared, and leaves the parsed values and error text in
// it for the caller. main() calls this before an application object exists, so it relies on the
// parser and arguments alone.
Request read(QCommandLineParser &parser, const QStringList &arguments)
{
    // Comes first, so "--help --bogus" counts as mistyped, as does a final "--screenshot" without
    // its file.
    if (!parser.parse(arguments))
        return Request::mistyped;
    // Also true for "-h", an alias of the same option; with both help and version given, help
    // wins.
    if (parser.isSet(QStringLiteral("help")))
        return Request::help;
    if (parser.isSet(QStringLiteral("version")))
        return Request::version;
    return Request::run;
}

// Needs the same parser that read() parsed, since the error text comes from it.
int answer(const QCommandLineParser &parser, Request request, const QString &program)
{
    // Drops the folder, so "/usr/bin/corvasse" appears as "corvasse" in the message.
    const QString name = QFileInfo(program).fileName();
    switch (request) {
    case Request::help:
        writeLines(stdout, parser.helpText());
        return 0;
    case Request::version:
        writeLines(stdout,
                   QCoreApplication::applicationName() + u' '
                       + QCoreApplication::applicationVersion());
        return 0;
    case Request::mistyped:
        writeLines(stderr,
                   name + QStringLiteral(": ") + parser.errorText() + QStringLiteral("\nTry '")
                       + name + QStringLiteral(" --help' for the options."));
        return 2;
    case Request::run:
        break;
    }
    return 0;
}

} // namespace CommandLine
