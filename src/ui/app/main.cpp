#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "CommandLine.h"
#include "EmbeddedListing.h"
#include "FormatLibrary.h"
#include "PosixFileTable.h"
#include "StartPath.h"
#include "StructurePrint.h"
#include "TermSignal.h"
#include "ZpeekApp.h"

namespace {

// zpeek --structure: the file's structure on standard output, no window.
int printStructure(const zpeek::CommandLine& cl) {
    zpeek::PosixFileTable files;
    try {
        files.open(1, zpeek::startPath(cl.file, zpeek::startDirectory()));
    } catch (const zpeek::FileError& e) {
        std::fprintf(stderr, "zpeek: %s\n", e.what());
        return 1;
    }
    const std::string user =
        zpeek::ks::FormatLibrary::userFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const zpeek::ks::FormatLibrary library(
        zpeek::ks::FormatLibrary::standardFolders(zpeek::ks::programFolder(), user), !user.empty());
    return zpeek::ks::printStructure(files, 1, library, cl.format, stdout, stderr);
}

// zpeek --scan: the files embedded in the file on standard output, no window.
int printEmbedded(const zpeek::CommandLine& cl) {
    zpeek::PosixFileTable files;
    try {
        files.open(1, zpeek::startPath(cl.file, zpeek::startDirectory()));
        zpeek::printEmbedded(files, 1, stdout);
    } catch (const zpeek::FileError& e) {
        std::fprintf(stderr, "zpeek: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help, version and usage errors are answered before anything needs a display.
    const zpeek::CommandLine cl = zpeek::parseCommandLine(argc, argv);
    if (cl.action == zpeek::CommandLine::Action::Structure) return printStructure(cl);
    if (cl.action == zpeek::CommandLine::Action::Scan) return printEmbedded(cl);
    if (cl.action != zpeek::CommandLine::Action::Run) {
        std::fputs(cl.output.c_str(), cl.action == zpeek::CommandLine::Action::Print ? stdout : stderr);
        return cl.exitCode;
    }
    zpeek::TermSignal::install();
    // Resolved now: start-up makes the program's own folder current.
    const std::string startFile = cl.hasFile ? zpeek::startPath(cl.file, zpeek::startDirectory()) : "";
    const std::string otherFile = cl.hasOther ? zpeek::startPath(cl.other, zpeek::startDirectory()) : "";

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("zpeek: no display to show the window on (set DISPLAY, or run under xvfb-run).\n", stderr);
        return 1;
    }
    // A display that cannot be reached ends the program with one line, not a core dump.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        if (type != QtFatalMsg) return;
        std::fputs("zpeek: cannot show the window: no display could be opened.\n", stderr);
        std::_Exit(1);
    });
    // The command line is the program's own; Qt is not handed options to interpret.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(nullptr);
    QApplication::setApplicationName("Zpeek");
    QGuiApplication::setDesktopFileName("io.github.zpeek.zpeek");
    zpeek::ZpeekApp zpeekApp;
    zpeek::TermSignal::connect(&app, [&] { zpeekApp.EndOnClose(3); });

    zpeekApp.load();
    zpeekApp.show();
    // Opened from inside the event loop, so that closing the window or SIGTERM during the open's
    // message box ends the program as they do at any other time.
    if (cl.hasFile)
        QTimer::singleShot(0, &app, [&] {
            zpeekApp.fileCommands().openPath(startFile);
            if (cl.hasOther) zpeekApp.compare().compareWith(otherFile);
        });
    return QApplication::exec();
}
