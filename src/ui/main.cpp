#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "CommandLine.h"
#include "StartPath.h"
#include "TermSignal.h"
#include "ZpeekApp.h"

int main(int argc, char** argv) {
    // Help, version and usage errors are answered before anything needs a display.
    const zpeek::CommandLine cl = zpeek::parseCommandLine(argc, argv);
    if (cl.action != zpeek::CommandLine::Action::Run) {
        std::fputs(cl.output.c_str(), cl.action == zpeek::CommandLine::Action::Print ? stdout : stderr);
        return cl.exitCode;
    }
    zpeek::TermSignal::install();
    // Resolved now: start-up makes the program's own folder current.
    const std::string startFile = cl.hasFile ? zpeek::startPath(cl.file, zpeek::startDirectory()) : "";

    // The command line is the program's own; Qt is not handed options to interpret.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName("Zpeek");
    QGuiApplication::setDesktopFileName("io.github.zpeek.zpeek");
    zpeek::ZpeekApp zpeekApp;
    zpeek::TermSignal::connect(&app, [&] { zpeekApp.EndOnClose(3); });

    zpeekApp.load();
    zpeekApp.show();
    // Opened from inside the event loop, so that closing the window or SIGTERM during the open's
    // message box ends the program as they do at any other time.
    if (cl.hasFile) QTimer::singleShot(0, &app, [&] { zpeekApp.fileCommands().openPath(startFile); });
    return QApplication::exec();
}
