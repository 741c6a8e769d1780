/*
 * Searches folders for the help file through the environment interface and passes a request for
 * product help to the viewer. The application's folder comes first, then PATH from left to right,
 * ending at the first hit.
 */
#include "HelpLookup.h"

#include <exception>

namespace zpeek {
namespace {

std::string asFolder(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool existsIn(HelpEnvironment& env, const std::string& dir) {
    try {
        // A folder whose check throws counts as lacking the file, so the search goes on to the
        // next one.
        return env.fileExists(dir + kHelpFileName);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool FindHelpFile(HelpEnvironment& env) {
    std::string dir;
    bool found = false;
    try {
        dir = asFolder(env.applicationDir());
        found = existsIn(env, dir);
    } catch (const std::exception&) {
    }
    if (!found) {
        std::string path;
        try {
            path = env.variable("PATH");
        } catch (const std::exception&) {
        }
        // The closing colon lets the loop, which takes the text before each colon, reach the last
        // entry too.
        if (!path.empty() && path.back() != ':') path += ':';
        for (auto pos = path.find(':'); !found && pos != std::string::npos; pos = path.find(':')) {
            dir = asFolder(path.substr(0, pos));
            found = existsIn(env, dir);
            path.erase(0, pos + 1);
        }
    }
    if (found) {
        try {
            env.setHelpFile(dir + kHelpFileName);
        } catch (const std::exception&) {
        }
    }
    return found;
}

void ShowProductHelp(HelpViewer& viewer, std::uintptr_t owner) {
    viewer.showHelp(owner, "ZPEEK.chm", 0, 0);
}

}  // namespace zpeek
