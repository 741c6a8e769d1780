// A file parsed as a structure, as the viewer's core parses it:
//   struct_core [--format NAME|FILE.ksy] [--formats DIR]... [--at OFFSET] FILE [EXPR...]
// Without EXPR: a line a node, depth first in the order read, "PATH<TAB>START<TAB>END<TAB>VALUE" (START and
// END "-" for bytes that are not the file's own). With EXPR: "EXPR<TAB>VALUE" each, against the root, or
// "EXPR<TAB>error<TAB>MESSAGE". A failed parse ends with "error<TAB>KIND<TAB>OFFSET<TAB>MESSAGE" and exit 1.
// Then "seconds S" and "peak_kib K" on standard error.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormatLibrary.h"
#include "KsParser.h"
#include "PeakMemory.h"
#include "PosixFileTable.h"
#include "StructDump.h"
#include "StructurePrint.h"

using namespace zpeek;
using namespace zpeek::ks;

namespace {

// A negative offset stands for no position in the file, so -1 prints as "-" while 500 prints as
// "500".
std::string offsetText(std::int64_t v) {
    return v < 0 ? "-" : std::to_string(v);
}

void printError(const KsError& e, const std::string& path) {
    std::string message = e.what();
    if (!path.empty()) message = path + ": " + message;
    // Tabs separate the fields and a newline ends the record, so either one inside the message, or
    // inside the path put before it, would break the line for whoever parses it.
    for (char& c : message)
        if (c == '\t' || c == '\n') c = ' ';
    std::printf("error\t%s\t%s\t%s\n", kindName(e.kind()), offsetText(e.offset()).c_str(), message.c_str());
}

int usage() {
    std::fprintf(
        stderr,
        "usage: struct_core [--format NAME|FILE.ksy] [--formats DIR]... [--at OFFSET] FILE [EXPR...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string formatName, file;
    std::vector<std::string> folders, exprs;
    long long at = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Checked before any branch takes its value: with the option as the last argument,
        // argv[++i] would be the null pointer that ends argv.
        if ((a == "--format" || a == "--formats" || a == "--at") && i + 1 >= argc) return usage();
        if (a == "--format")
            formatName = argv[++i];
        else if (a == "--formats")
            folders.push_back(argv[++i]);
        else if (a == "--at")
            at = std::strtoll(argv[++i], nullptr, 0);
        else if (file.empty())
            file = a;
        else
            exprs.push_back(a);
    }
    if (file.empty()) return usage();
    const char* home = std::getenv("HOME");
    // Appended after the --formats folders, so those stand first in the list the library gets.
    for (const std::string& f : FormatLibrary::standardFolders(programFolder(), home ? home : ""))
        folders.push_back(f);
    const FormatLibrary library(folders);
    // The clock starts once the library is built, so the seconds cover detection, loading, parsing
    // and printing, but not its construction.
    const auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    try {
        PosixFileTable files;
        files.open(1, file);
        if (formatName.empty()) {
            const auto found = library.detect(files, 1, at);
            if (!found)
                throw KsError(ErrorKind::Format,
                              "no format applies itself to the file: name one with --format");
            formatName = found->path;
        }
        KsParser parser(library.load(formatName), files, 1, at);
        const auto root = parser.parse();
        if (exprs.empty()) {
            auto failure = walkTree(parser, *root, [](const DumpNode& n) {
                std::printf("%s\t%s\t%s\t%s\n", n.path.c_str(), offsetText(n.span.start).c_str(),
                            offsetText(n.span.end).c_str(), valueText(n.value).c_str());
            });
            // parse() can return a tree and still leave a failure recorded, so the nodes are
            // printed first and the error line follows them. The parser's own failure replaces one
            // returned by the walk.
            if (parser.failure()) failure = parser.failure();
            if (failure) {
                printError(failure->error, failure->path);
                status = 1;
            }
        } else {
            for (const std::string& e : exprs) {
                // Each expression has its own try, so one that fails prints its error line, leaves
                // the status alone and lets the rest run.
                try {
                    std::printf("%s\t%s\n", e.c_str(), expressionText(parser.evaluate(e, *root)).c_str());
                } catch (const KsError& err) {
                    std::printf("%s\terror\t%s\n", e.c_str(), err.what());
                }
            }
            // Asked only after the expressions, so a failure recorded while they were evaluated
            // counts too.
            if (parser.failure()) {
                printError(parser.failure()->error, parser.failure()->path);
                status = 1;
            }
        }
    } catch (const KsError& e) {
        printError(e, "");
        status = 1;
    } catch (const std::exception& e) {
        // Other exceptions, such as the FileError of a failed open, have no kind or offset of
        // their own, so fixed fields keep the line's shape.
        std::printf("error\tformat\t-\t%s\n", e.what());
        status = 1;
    }
    // Flushed before the clock is read, so the time includes writing out what is still buffered.
    std::fflush(stdout);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "seconds %.4f\npeak_kib %ld\n", s, bench::peakKib());
    return status;
}
