#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "StartPath.h"
#include "ZpeekApp.h"

namespace {

int g_signalPipe[2] = {-1, -1};

// SIGTERM is how a task manager ends a program here; it reaches the event loop through a pipe.
void onTerminate(int) {
    const char c = 3;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string startFile;
    if (argc > 1) startFile = zpeek::startPath(argv[1], std::filesystem::current_path().string());

    QApplication app(argc, argv);
    QApplication::setApplicationName("Zpeek");
    zpeek::ZpeekApp zpeekApp;

    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&] {
            char c = 0;
            while (::read(g_signalPipe[0], &c, 1) == 1) zpeekApp.EndOnClose(3);
        });
        std::signal(SIGTERM, onTerminate);
    }

    zpeekApp.load();
    zpeekApp.show();
    if (!startFile.empty()) zpeekApp.fileCommands().openPath(startFile);
    return QApplication::exec();
}
