#pragma once

#include <cstdint>
#include <string>

namespace zpeek {

// What finding the help file needs of the system.
class HelpEnvironment {
public:
    virtual ~HelpEnvironment() = default;
    virtual std::string applicationDir() = 0;
    virtual std::string variable(const std::string& name) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    // Registers the application's help file.
    virtual void setHelpFile(const std::string& path) = 0;
};

// Shows a compiled HTML help file; the program relies on no result.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showHelp(std::uintptr_t owner, const std::string& file, int command,
                          std::uintptr_t data) = 0;
};

// The help file's name as looked up at start-up.
inline const std::string kHelpFileName = "ZPEEK.CHM";

// Looks for the help file in the application's folder, then in each folder of PATH in order (an empty
// entry stands for "/"), and registers the first one found. Never fails; returns whether it found one.
bool FindHelpFile(HelpEnvironment& env);

// The Help menu's product help: the viewer is handed "ZPEEK.chm" with no folder, topic command 0.
void ShowProductHelp(HelpViewer& viewer, std::uintptr_t owner);

}  // namespace zpeek
