/*
 * Turns argv into one CommandLine value without printing or exiting, so the caller carries out the
 * outcome. Qt's parser decides which options are set and how many files were named, and the checks
 * that follow reject combinations that don't belong together. A second pass over argv recovers the
 * file names byte for byte, because the parser works on QString text. The two passes are matched
 * by count before the raw names are used.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <optional>

namespace zpeek {
namespace {

// The arguments that are not options, with their bytes kept (a file name need not be valid text).
std::vector<std::string> rawPositionals(int argc, char** argv) {
    std::vector<std::string> out;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only the first "--" is dropped; after it everything is a name, so "-- -- -x" yields "--"
        // and "-x". An empty argument and a lone "-" count as names too.
        if (!optionsEnded && a == "--")
            optionsEnded = true;
        else if (optionsEnded || a.empty() || a.front() != '-' || a == "-")
            out.push_back(a);
    }
    return out;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    // The parser words its help through the application object; a core one needs no display.
    int coreArgc = 1;
    // QCoreApplication keeps references to its argc and argv, so these locals are declared before
    // it and outlive it.
    char name[] = "zpeek";
    char* coreArgv[] = {name, nullptr};
    std::optional<QCoreApplication> core;
    // Only one application object may exist at a time. One made here ends with this function,
    // leaving the caller free to create its own.
    if (!QCoreApplication::instance()) core.emplace(coreArgc, coreArgv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Zpeek shows FILE 800 bytes a page in hexadecimal and searches it for text or hex bytes.");
    // Qt's own help option would also offer --help-all for Qt's options, which the program does not take.
    const QCommandLineOption help({"h", "help"}, "Displays this help.");
    const QCommandLineOption version({"v", "version"}, "Displays the version.");
    const QCommandLineOption compare("compare", "Compares FILE with OTHER: zpeek --compare FILE OTHER.");
    const QCommandLineOption structure(
        "structure",
        "Prints FILE's structure as JSON lines (path, offset, size, kind, value), without a window.");
    const QCommandLineOption scan(
        "scan",
        "Prints every file embedded in FILE, a line each: OFFSET, LENGTH (- where its format does not "
        "tell it), FORMAT and what it is, separated by tabs, without a window.");
    const QCommandLineOption format(
        "format",
        "With --structure, the format to read FILE with: a built-in or user format's "
        "name, or a .ksy file (by default the one whose signature FILE starts with).",
        "NAME|FILE.ksy");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(compare);
    parser.addOption(structure);
    parser.addOption(scan);
    parser.addOption(format);
    parser.addPositionalArgument("FILE", "The file to show (put -- before a name that starts with -).",
                                 "[FILE]");
    parser.addPositionalArgument("OTHER", "With --compare, the file to compare FILE with.", "[OTHER]");
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    CommandLine cl;
    auto fail = [&](const QString& why) {
        cl.action = CommandLine::Action::Fail;
        cl.exitCode = 2;
        cl.output = ("zpeek: " + why + "\n" + parser.helpText()).toStdString();
        return cl;
    };
    // parse() reports errors instead of exiting as process() would. It comes before the help
    // check, so an unknown option fails even beside --help.
    if (!parser.parse(args)) return fail(parser.errorText());
    if (parser.isSet(help)) {
        cl.action = CommandLine::Action::Print;
        cl.output = parser.helpText().toStdString();
        return cl;
    }
    if (parser.isSet(version)) {
        cl.action = CommandLine::Action::Print;
        // ZPEEK_VERSION must be a string literal, as it is joined to its neighbours at compile
        // time.
        cl.output = "zpeek " ZPEEK_VERSION "\n";
        return cl;
    }
    const QStringList files = parser.positionalArguments();
    const bool comparing = parser.isSet(compare);
    if (parser.isSet(scan)) {
        // Past this check neither --structure nor --format is set, so the next block can't replace
        // the Scan action.
        if (comparing || parser.isSet(structure) || parser.isSet(format) || files.size() != 1)
            return fail("--scan takes one FILE.");
        cl.action = CommandLine::Action::Scan;
    }
    if (parser.isSet(structure)) {
        if (comparing || files.size() != 1) return fail("--structure takes one FILE.");
        cl.action = CommandLine::Action::Structure;
        cl.format = QFile::encodeName(parser.value(format)).toStdString();
    } else if (parser.isSet(format)) {
        return fail("--format goes with --structure.");
    }
    if (comparing && files.size() != 2) return fail("--compare takes two files: FILE and OTHER.");
    // No file at all passes here: the action stays Run and hasFile false.
    if (!comparing && files.size() > 1) return fail("only one FILE can be shown at a time.");
    const std::vector<std::string> raw = rawPositionals(argc, argv);
    // With "--structure --format png a.bin" the raw pass finds two names, png and a.bin, but the
    // parser one, so the parser's name is encoded back. With "--format=png" both find one, and the
    // raw bytes are used.
    const auto rawAt = [&](qsizetype i) {
        return raw.size() == static_cast<std::size_t>(files.size())
                   ? raw[static_cast<std::size_t>(i)]
                   : QFile::encodeName(files.at(i)).toStdString();
    };
    if (!files.empty()) {
        cl.hasFile = true;
        cl.file = rawAt(0);
    }
    if (comparing) {
        cl.hasOther = true;
        cl.other = rawAt(1);
    }
    return cl;
}

}  // namespace zpeek
