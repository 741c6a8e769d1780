#pragma once

#include <chrono>
#include <map>
#include <string>

namespace zpeek {

// The pages of a compiled HTML help file, read out of it.
struct HelpContent {
    std::string defaultTopic;                    // the page it opens on, "/index.html"
    std::map<std::string, std::string> objects;  // every page, picture and style sheet, by path
};

enum class HelpRead { Ok, Missing, Unreadable };

// Reads the help file at path. Missing when nothing is there; Unreadable when it is not a regular file
// (refused without being opened, so a FIFO cannot block), when the help library cannot read it or
// finds no page in it, and when the library crashes or runs past timeout on a damaged file: the library
// runs in a short-lived child process, so no fault inside it reaches the caller.
// Safe to call from several threads at once.
HelpRead readHelpFile(const std::string& path, HelpContent& content,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));

// What the child process runs: reads path into content, which the caller then writes down out. Tests
// give one that faults, hangs or floods out, to see that the caller still answers. out is the only
// descriptor besides 0, 1 and 2 that the child keeps.
using HelpChildWork = HelpRead (*)(const std::string& path, HelpContent& content, int out);
HelpRead readHelpFile(const std::string& path, HelpContent& content, std::chrono::milliseconds timeout,
                      HelpChildWork work);

// The same read in the calling process, without that protection: what the child process runs.
HelpRead readHelpFileHere(const std::string& path, HelpContent& content);

}  // namespace zpeek
