// Times one bookmark change through the settings on the disk, as Ctrl+B makes it, with the settings full:
// bookmark_core [FILES [MARKS [NAME]]] (20 files of 1,000 marks with names of 200 characters by default)
// fills a settings folder of its own under $XDG_CONFIG_HOME, then prints "bytes B" (the settings file's
// size), "marks_bytes M" (the texts that hold the marks) and "seconds S" for one mark removed.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BookmarkStore.h"
#include "QtSettingsStore.h"

using namespace zpeek;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : BookmarkStore::kFiles;
    const int marks = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(Bookmarks::kMost);
    const std::size_t name = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 200;
    QtSettingsStore settings;
    BookmarkStore store(settings);
    for (int f = 0; f < files; ++f) {
        Bookmarks full;
        for (int m = 0; m < marks; ++m) full.add({m * 16, 1, std::string(name, 'n')});
        if (!store.save("/data/file" + std::to_string(f), full)) return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const bool made = store.change("/data/file0", [](Bookmarks& m) { m.remove(0); }).has_value();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const QFileInfo ini(QtSettingsStore::fileName("ZPEEK"));
    long long marksBytes = 0;
    for (const QFileInfo& f : ini.dir().entryInfoList({"marks-*.txt"}, QDir::Files)) marksBytes += f.size();
    std::printf("bytes %lld\nmarks_bytes %lld\nseconds %.4f\n", static_cast<long long>(ini.size()),
                marksBytes, s);
    return made ? 0 : 1;
}
