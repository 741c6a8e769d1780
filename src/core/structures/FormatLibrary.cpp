/*
 * Finds .ksy files in an ordered list of folders, loads them on request and matches files against
 * their signatures. Lookup by name and detection both go through list(), which reads the folders
 * afresh on each call, while load() keeps each parsed format by path for as long as the library
 * lives. A new file therefore shows up at once, but an edited one that was already loaded keeps
 * its earlier form.
 */
#include "FormatLibrary.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "FileHandles.h"
#include "KsError.h"

namespace zpeek::ks {

namespace fs = std::filesystem;

FormatLibrary::FormatLibrary(std::vector<std::string> folders, bool firstIsUsers)
    : m_folders(std::move(folders)), m_firstIsUsers(firstIsUsers) {}

std::vector<std::string> FormatLibrary::standardFolders(const std::string& exeDir,
                                                        const std::string& userFolder) {
    std::vector<std::string> out;
    // Without a user folder the first entry is a built-in one, so a library made from that list
    // must not be given firstIsUsers.
    if (!userFolder.empty()) out.push_back(userFolder);
    out.push_back(exeDir + "/formats");
    out.push_back(exeDir + "/../bin/formats");
    out.push_back(exeDir + "/../../share/zpeek/formats");
    return out;
}

std::string FormatLibrary::userFolder(const char* xdgConfigHome, const char* home) {
    // Where the settings are kept: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/ZPEEK/formats";
    if (home && *home) return std::string(home) + "/.config/ZPEEK/formats";
    return {};
}

std::vector<FormatLibrary::Entry> FormatLibrary::list() const {
    std::vector<Entry> out;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
        // An error in opening or advancing ends this folder's loop only, so a folder that does not
        // exist adds nothing and the later ones are still read.
        std::error_code ec;
        std::vector<Entry> here;
        for (fs::directory_iterator it(m_folders[i], ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.extension() != ".ksy" || !it->is_regular_file(ec)) continue;
            const std::string name = p.stem().string();
            if (seen.count(name)) continue;
            here.push_back({name, p.string(), m_firstIsUsers && i == 0});
        }
        // Directory order is unspecified; sorting makes the list, and so which format detect()
        // tries first, the same on each run. Folders keep their own order, each sorted within
        // itself.
        std::sort(here.begin(), here.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        for (const Entry& e : here) seen.insert(e.name);
        out.insert(out.end(), here.begin(), here.end());
    }
    return out;
}

std::shared_ptr<const Format> FormatLibrary::load(const std::string& nameOrPath) const {
    std::string path = nameOrPath;
    if (nameOrPath.find('/') == std::string::npos && !nameOrPath.ends_with(".ksy")) {
        path.clear();
        for (const Entry& e : list())
            if (e.name == nameOrPath) path = e.path;
        if (path.empty()) throw KsError(ErrorKind::Format, "no format named '" + nameOrPath + "'");
    }
    if (auto it = m_loaded.find(path); it != m_loaded.end()) return it->second;
    FormatPaths paths{m_folders};
    auto format = loadFormat(path, paths);
    // Reached only when loading did not throw, so a format that failed is tried again on the next
    // call.
    m_loaded[path] = format;
    return format;
}

std::optional<FormatLibrary::Entry> FormatLibrary::detect(FileHandles& files, int no, std::int64_t at) const {
    const std::int64_t length = files.length(no);
    for (const Entry& e : list()) {
        std::shared_ptr<const Format> format;
        try {
            format = load(e.path);
        } catch (const KsError&) {
            continue;
        }
        const auto sig = format->signature();
        if (!sig || sig->second.empty()) continue;
        const std::int64_t where = at + sig->first;
        // A signature of 4 bytes at offset 8, looked for at 100, needs bytes 108 to 112; a file
        // shorter than that cannot match and is not read.
        if (where < 0 || where + static_cast<std::int64_t>(sig->second.size()) > length) continue;
        std::string bytes(sig->second.size(), '\0');
        try {
            if (files.read(no, where, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()) !=
                bytes.size())
                continue;
        } catch (const FileError&) {
            continue;
        }
        if (bytes == sig->second) return e;
    }
    return std::nullopt;
}

}  // namespace zpeek::ks
