#include "FileTypeWords.h"

#include <magic.h>

#include <algorithm>
#include <vector>

namespace zpeek {

FileTypeWords::FileTypeWords() = default;

FileTypeWords::~FileTypeWords() {
    if (m_magic) magic_close(m_magic);
}

std::string FileTypeWords::describe(const std::uint8_t* bytes, std::size_t n) {
    // The database is loaded when first asked for: it takes longer than a scan that finds nothing.
    if (!m_loaded) {
        m_loaded = true;
        m_magic = magic_open(MAGIC_NONE);
        if (m_magic && magic_load(m_magic, nullptr) != 0) {
            magic_close(m_magic);
            m_magic = nullptr;
        }
    }
    if (!m_magic) return {};
    const char* words = magic_buffer(m_magic, bytes, n);
    return words ? words : "";
}

std::string FileTypeWords::describe(FileHandles& files, int no, std::int64_t offset, std::size_t most) {
    const std::int64_t left = std::max<std::int64_t>(0, files.length(no) - offset);
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(most))));
    bytes.resize(readOrSay(files, no, offset, bytes.data(), bytes.size()));
    return describe(bytes.data(), bytes.size());
}

}  // namespace zpeek
