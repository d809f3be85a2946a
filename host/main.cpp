// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Corvasse: starts the toolkit and the UI engine and, meanwhile, loads the host library (the
// application with the platform services it uses) on a thread of its own; then hands over to it.
// Loading those libraries is a good part of start-up, and the UI engine does not need them to be
// made. The command line is read first: help, the version and a mistyped option are answered
// without the toolkit's connection to a display.

#include "command_line.h"
#include "host_entry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <thread>

namespace {
// Where the host library is: in the application's library folder once installed, beside the
// executable in the build. Named by its full path: dlopen's search by run path goes by the object
// that calls it, which is not the executable when a tool wraps dlopen (heaptrack, sanitizers).
QStringList hostLibraryPaths()
{
    const QString folder = QCoreApplication::applicationDirPath();
    QStringList paths;
#ifdef CORVASSE_PRIVATE_LIBDIR
    paths << folder + QStringLiteral("/" CORVASSE_PRIVATE_LIBDIR "/libCorvasseHost.so");
#endif
    paths << folder + QStringLiteral("/libCorvasseHost.so");
    return paths;
}

// Loads the host library and runs its preparation, on a thread of its own.
class HostLibraryLoad
{
public:
    explicit HostLibraryLoad(QStringList paths) : m_paths(std::move(paths)) { }
    HostLibraryLoad(const HostLibraryLoad &) = delete;
    HostLibraryLoad &operator=(const HostLibraryLoad &) = delete;
    ~HostLibraryLoad()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Waits for the load: the library's main, or null when it could not be loaded (`error` says
    // why).
    HostMainFunction wait()
    {
        m_thread.join();
        return m_main;
    }
    // Waits for the load: the library's answer to the command line, or null as above.
    HostAnswerFunction waitForAnswer()
    {
        m_thread.join();
        return m_answer;
    }
    HostStart *start() const { return m_start; }
    const QString &error() const { return m_error; }

private:
    void load()
    {
        const auto found = std::find_if(m_paths.cbegin(), m_paths.cend(),
                                        [](const QString &path) { return QFile::exists(path); });
        if (found == m_paths.cend()) {
            m_error = QStringLiteral("not found at ") + m_paths.join(QStringLiteral(" or "));
            return;
        }
        void *library = dlopen(QFile::encodeName(*found).constData(), RTLD_NOW);
        if (!library) {
            m_error = QString::fromLocal8Bit(dlerror());
            return;
        }
        const auto prepare
            = reinterpret_cast<HostPrepareFunction>(dlsym(library, CORVASSE_HOST_PREPARE));
        const auto main = reinterpret_cast<HostMainFunction>(dlsym(library, CORVASSE_HOST_MAIN));
        const auto answer
            = reinterpret_cast<HostAnswerFunction>(dlsym(library, CORVASSE_HOST_ANSWER));
        if (!prepare || !main || !answer) {
            m_error = *found
                + QStringLiteral(": no entry points " CORVASSE_HOST_PREPARE ", " CORVASSE_HOST_MAIN
                                 " and " CORVASSE_HOST_ANSWER);
            return;
        }
        m_start = prepare();
        m_main = main;
        m_answer = answer;
    }

    const QStringList m_paths;
    HostMainFunction m_main = nullptr;
    HostAnswerFunction m_answer = nullptr;
    HostStart *m_start = nullptr;
    QString m_error;
    std::thread m_thread { [this] { load(); } }; // last: the members above exist when it starts
};

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvasse"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvasse"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVASSE_VERSION));
}

int cannotLoad(const HostLibraryLoad &host)
{
    std::fprintf(stderr, "Corvasse cannot start: its library libCorvasseHost.so: %s\n",
                 qPrintable(host.error()));
    return 1;
}

// What the command line asks for, read before any part of the toolkit is started.
CommandLine::Request requestOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    const CommandLine::Options options;
    CommandLine::addOptions(parser, options);
    return CommandLine::read(parser, arguments);
}

// Help, the version or a mistyped option: answered by the host library under a QCoreApplication,
// which needs no display.
int answerCommandLine(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    nameApplication();
    HostLibraryLoad host(hostLibraryPaths());
    const HostAnswerFunction hostAnswer = host.waitForAnswer();
    if (!hostAnswer)
        return cannotLoad(host);
    return hostAnswer(host.start());
}
} // namespace

int main(int argc, char *argv[])
{
    if (requestOf(argc, argv) != CommandLine::Request::run)
        return answerCommandLine(argc, argv);

    QGuiApplication app(argc, argv);
    nameApplication();
    // The desktop entry's name: on Wayland the window is matched to the entry (and its icon) by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.corvasse.Corvasse"));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    HostLibraryLoad host(hostLibraryPaths());
    auto engine = std::make_unique<QQmlApplicationEngine>();
    // The font database is read now, while the libraries load, rather than when the first text
    // is laid out.
    QFontDatabase::families();
    const HostMainFunction hostMain = host.wait();
    if (!hostMain)
        return cannotLoad(host);
    return hostMain(host.start(), engine.release()); // the host library takes it over
}
