// Corvasse: starts the toolkit and the UI engine and, meanwhile, loads the host library (the
// application with the platform services it uses) on a thread of its own; then hands over to it.
// Loading those libraries is a good part of start-up, and the UI engine does not need them to be
// made.

#include "host_entry.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <cstdio>
#include <dlfcn.h>
#include <thread>

namespace {
// Loads the host library and runs its preparation, on a thread of its own. The library is found
// by the executable's run path: dlopen searches the run path of the object it is called from.
class HostLibraryLoad
{
public:
    HostLibraryLoad() = default;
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
    HostStart *start() const { return m_start; }
    const QByteArray &error() const { return m_error; }

private:
    void load()
    {
        void *library = dlopen("libCorvasseHost.so", RTLD_NOW);
        if (!library) {
            m_error = dlerror();
            return;
        }
        const auto prepare
            = reinterpret_cast<HostPrepareFunction>(dlsym(library, CORVASSE_HOST_PREPARE));
        const auto main = reinterpret_cast<HostMainFunction>(dlsym(library, CORVASSE_HOST_MAIN));
        if (!prepare || !main) {
            m_error = "it has no entry points " CORVASSE_HOST_PREPARE " and " CORVASSE_HOST_MAIN;
            return;
        }
        m_start = prepare();
        m_main = main;
    }

    HostMainFunction m_main = nullptr;
    HostStart *m_start = nullptr;
    QByteArray m_error;
    std::thread m_thread { [this] { load(); } }; // last: the members above exist when it starts
};
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationName(QStringLiteral("Corvasse"));
    QGuiApplication::setApplicationVersion(QStringLiteral(CORVASSE_VERSION));
    // The desktop entry's name: on Wayland the window is matched to the entry (and its icon) by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.corvasse.Corvasse"));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    HostLibraryLoad host;
    QQmlApplicationEngine engine;
    // The font database is read now, while the libraries load, rather than when the first text
    // is laid out.
    QFontDatabase::families();
    const HostMainFunction hostMain = host.wait();
    if (!hostMain) {
        std::fprintf(stderr, "Corvasse cannot start: its library libCorvasseHost.so: %s\n",
                     host.error().constData());
        return 1;
    }
    return hostMain(host.start(), &engine);
}
