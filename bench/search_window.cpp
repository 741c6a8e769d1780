// The whole program on the current Qt platform (offscreen for figures): opens FILE, searches it for TEXT
// through the Locate menu and prints the time and the process's peak memory.
//   search_window FILE TEXT ascii|hex     search, as the user would
//   search_window FILE                    open and show only
//   search_window FILE checksums          Edit > Checksums of the whole file, to the end
//   search_window FILE strings            Edit > Strings of the whole file, to the end
//   search_window FILE scan               Locate > Scan for Embedded Files, to the end of the list
//   search_window FILE overview           the overview map shown: when the first page was shown, and when
//                                         the map was done
//   search_window FILE save OUT           the whole file selected and saved with Save Selection As
//   search_window FILE PATTERN regex      Locate > Find of a regular expression: Find All, then Find Next
//                                         from the first page
//   search_window FILE PATTERN esc        Find All of a regular expression, Esc after a second: the
//                                         processor time the process takes in the 0.2 s after Esc and in
//                                         the second after that (no thread of the search left busy)
//   search_window FILE compare OTHER [map] File > Compare With... OTHER: the time to the count of the
//                                         differences (with the overview map shown: map)
//   search_window --startup               time from main() to the window shown
#include <sys/resource.h>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include "PeakMemory.h"
#include "ZpeekApp.h"

namespace {

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// What the Find dialog gives for Find All of a regular expression.
zpeek::FindChoice findAllOf(const char* expression) {
    zpeek::FindChoice choice;
    choice.request.kind = zpeek::FindKind::Regex;
    choice.request.text = choice.typed = expression;
    choice.pattern = zpeek::makeFindPattern(choice.request);
    choice.action = zpeek::FindChoice::Action::All;
    return choice;
}

// The processor time the whole process (every thread) has taken so far, in milliseconds.
double processorMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Answers events for the given time, as the window does while it waits for the user.
void answerFor(std::chrono::milliseconds how) {
    QEventLoop loop;
    QTimer::singleShot(how, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    QTemporaryDir config;  // keep the user's recent files out of it
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    zpeek::ZpeekApp zpeek;
    zpeek.load();
    zpeek.show();
    QApplication::processEvents();
    if (argc == 2 && std::string(argv[1]) == "--startup") {
        std::printf("startup_seconds %.4f peak_kib %ld\n", since(started), zpeek::bench::peakKib());
        return 0;
    }
    if (argc < 2) return 2;
    if (argc == 3 && std::string(argv[2]) == "overview") {
        zpeek.window().action("mnuOverview")->setChecked(true);
        QApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        zpeek.fileCommands().openPath(argv[1]);
        const double shown = since(t0);
        const bool drawnBefore = zpeek.overview().running();
        while (zpeek.overview().running()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("page_shown %.4f map_running_then %d map_done %.4f peak_kib %ld\n", shown,
                    drawnBefore ? 1 : 0, since(t0), zpeek::bench::peakKib());
        return 0;
    }
    zpeek.fileCommands().openPath(argv[1]);
    QApplication::processEvents();
    if (argc >= 4 && std::string(argv[2]) == "compare") {
        // From the start of the comparison to its count, as File > Compare With... runs it; with the map
        // shown (and drawing this file) if asked.
        if (argc == 5 && std::string(argv[4]) == "map")
            zpeek.window().action("mnuOverview")->setChecked(true);
        const auto t0 = std::chrono::steady_clock::now();
        if (!zpeek.compare().compareWith(argv[3])) return 1;
        const auto counting = std::chrono::steady_clock::now();  // the panel shown, the count begun
        while (zpeek.compare().running()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("compare_seconds %.4f count_seconds %.4f status %s peak_kib %ld\n", since(t0),
                    since(counting), zpeek.window().status().toLocal8Bit().constData(),
                    zpeek::bench::peakKib());
        return 0;
    }
    if (argc == 3 && std::string(argv[2]) == "scan") {
        // Locate > Scan for Embedded Files, to the end of the list.
        const auto t0 = std::chrono::steady_clock::now();
        zpeek.window().action("mnuScanEmbedded")->trigger();
        while (zpeek.embedded().task().running()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("seconds %.4f status %s peak_kib %ld\n", since(t0),
                    zpeek.window().status().toLocal8Bit().constData(), zpeek::bench::peakKib());
        return 0;
    }
    if (argc >= 3 && (std::string(argv[2]) == "checksums" || std::string(argv[2]) == "save" ||
                      std::string(argv[2]) == "strings")) {
        const bool save = std::string(argv[2]) == "save";
        const bool strings = std::string(argv[2]) == "strings";
        if (save && argc < 4) return 2;
        const std::int64_t length = zpeek.viewer().fileLength();
        const std::string out = save ? argv[3] : "";
        zpeek.selection().selectSpan(0, length);
        zpeek.saveSelection().askPath = [&] { return std::optional(out); };
        auto& task = save      ? zpeek.saveSelection().task()
                     : strings ? zpeek.strings().task()
                               : zpeek.checksums().task();
        const auto t0 = std::chrono::steady_clock::now();
        zpeek.window().action(save ? "mnuSaveSelection" : strings ? "mnuStrings" : "mnuChecksums")->trigger();
        while (task.running()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("seconds %.4f status %s peak_kib %ld\n", since(t0),
                    zpeek.window().status().toLocal8Bit().constData(), zpeek::bench::peakKib());
        return 0;
    }
    if (argc >= 4 && std::string(argv[3]) == "esc") {
        zpeek::FindChoice choice = findAllOf(argv[2]);
        zpeek.find().ask = [&](const zpeek::FindRequest&) { return std::optional(choice); };
        bool running = false;
        double atEsc = 0;
        std::chrono::steady_clock::time_point escAt;
        QTimer::singleShot(1000, [&] {
            running = zpeek.findAll().running() || zpeek.find().running();
            zpeek.window().action("actStopSearch")->trigger();
            atEsc = processorMs();
            escAt = std::chrono::steady_clock::now();
        });
        zpeek.window().action("mnuFind")->trigger();
        const double ended = since(escAt);
        answerFor(std::chrono::milliseconds(200));
        const double after = processorMs();
        answerFor(std::chrono::milliseconds(1000));
        std::printf(
            "running_at_esc %d ended_after_esc %.4f cpu_ms_first_0.2s %.1f cpu_ms_next_1s %.1f status %s\n",
            running ? 1 : 0, ended, after - atEsc, processorMs() - after,
            zpeek.window().status().toLocal8Bit().constData());
        return 0;
    }
    if (argc >= 4 && std::string(argv[3]) == "regex") {
        zpeek::FindChoice choice = findAllOf(argv[2]);
        zpeek.find().ask = [&](const zpeek::FindRequest&) { return std::optional(choice); };
        auto t0 = std::chrono::steady_clock::now();
        zpeek.window().action("mnuFind")->trigger();
        std::printf("find_all_seconds %.4f status %s ", since(t0),
                    zpeek.window().status().toLocal8Bit().constData());
        choice.action = zpeek::FindChoice::Action::Next;
        zpeek.viewer().FirstPage();
        t0 = std::chrono::steady_clock::now();
        zpeek.window().action("mnuFind")->trigger();
        std::printf("find_next_seconds %.4f ", since(t0));
    } else if (argc >= 4) {
        qobject_cast<QLineEdit*>(zpeek.window().element(zpeek::Element::Locate))
            ->setText(QString::fromUtf8(argv[2]));
        const auto t0 = std::chrono::steady_clock::now();
        zpeek.window().action(std::string(argv[3]) == "hex" ? "mnuHex" : "mnuAscii")->trigger();
        std::printf("seconds %.4f ", since(t0));
    }
    std::printf("last %s found %s peak_kib %ld\n", zpeek.window().text(zpeek::Element::ByteOffset).c_str(),
                zpeek.window().text(zpeek::Element::LOFile).c_str(), zpeek::bench::peakKib());
    return 0;
}
