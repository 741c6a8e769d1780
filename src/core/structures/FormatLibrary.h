#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KsFormat.h"

namespace zpeek {
class FileHandles;
}

namespace zpeek::ks {

// The formats a user can pick: the .ksy files of a list of folders, an earlier folder's format hiding a
// later one of the same name (the user's folder comes first).
class FormatLibrary {
public:
    struct Entry {
        std::string name;  // the file's name without .ksy
        std::string path;
        bool user = false;  // from the first folder
    };

    explicit FormatLibrary(std::vector<std::string> folders, bool firstIsUsers = false);

    // The folders the program looks in: the user's, then the built-in ones beside the program
    // (exeDir/formats in a build, <prefix>/share/zpeek/formats when installed).
    static std::vector<std::string> standardFolders(const std::string& exeDir, const std::string& userFolder);
    // The user's formats folder, beside the settings: $XDG_CONFIG_HOME/ZPEEK/formats, or
    // ~/.config/ZPEEK/formats; empty when neither can be told.
    static std::string userFolder(const char* xdgConfigHome, const char* home);

    const std::vector<std::string>& folders() const { return m_folders; }
    // Every format, by name.
    std::vector<Entry> list() const;
    // A format by name, or a path to a .ksy file; throws KsError (Format) when neither is found or it
    // does not load.
    std::shared_ptr<const Format> load(const std::string& nameOrPath) const;
    // The first format (in list order) whose signature the file's bytes from offset at match; nothing
    // when none does. A format that does not load is passed over.
    std::optional<Entry> detect(FileHandles& files, int no, std::int64_t at = 0) const;

private:
    std::vector<std::string> m_folders;
    bool m_firstIsUsers;
    mutable std::map<std::string, std::shared_ptr<const Format>> m_loaded;
};

}  // namespace zpeek::ks
