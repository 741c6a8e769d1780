#pragma once

#include <string>

namespace zpeek {

// What the command line asks for: zpeek [OPTIONS] [FILE], zpeek --compare FILE OTHER, or
// zpeek --structure [--format NAME|FILE.ksy] FILE.
struct CommandLine {
    enum class Action { Run, Print, Fail, Structure, Scan };
    Action action = Action::Run;
    bool hasFile = false;
    std::string file;  // FILE with its bytes as given
    bool hasOther = false;
    std::string other;   // with --compare, the file FILE is compared with
    std::string format;  // with Structure, the format named by --format (empty: the one that applies)
    std::string output;  // with Print, for standard output; with Fail, for standard error
    int exitCode = 0;    // with Print or Fail
};

// Reads argv without needing a display: -h/--help and -v/--version give Print and exit code 0; an
// unknown option, more than one FILE, or --compare without FILE and OTHER gives Fail with a one-line error,
// the usage and exit code 2. --structure with one FILE gives Structure, printed without a window.
// "--" ends the options, so a FILE named "-x" can follow it.
CommandLine parseCommandLine(int argc, char** argv);

}  // namespace zpeek
