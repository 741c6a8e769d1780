#pragma once

#include <string>

namespace zpeek {

// What the command line asks for: zpeek [OPTIONS] [FILE], or zpeek --compare FILE OTHER.
struct CommandLine {
    enum class Action { Run, Print, Fail };
    Action action = Action::Run;
    bool hasFile = false;
    std::string file;  // FILE with its bytes as given
    bool hasOther = false;
    std::string other;   // with --compare, the file FILE is compared with
    std::string output;  // with Print, for standard output; with Fail, for standard error
    int exitCode = 0;    // with Print or Fail
};

// Reads argv without needing a display: -h/--help and -v/--version give Print and exit code 0; an
// unknown option, more than one FILE, or --compare without FILE and OTHER gives Fail with a one-line error,
// the usage and exit code 2.
// "--" ends the options, so a FILE named "-x" can follow it.
CommandLine parseCommandLine(int argc, char** argv);

}  // namespace zpeek
