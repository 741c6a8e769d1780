#include "FileTypeWords.h"

#include <magic.h>

#include <algorithm>
#include <vector>

namespace zpeek {

namespace {

// libmagic's database as this thread has it, loaded when first asked for (it takes longer than a scan
// that finds nothing) and shared by every tool on the thread; nothing where it cannot be loaded.
magic_set* threadMagic() {
    struct Loaded {
        magic_set* magic = magic_open(MAGIC_NONE);
        Loaded() {
            if (magic && magic_load(magic, nullptr) != 0) {
                magic_close(magic);
                magic = nullptr;
            }
        }
        ~Loaded() {
            if (magic) magic_close(magic);
        }
    };
    thread_local Loaded loaded;
    return loaded.magic;
}

}  // namespace

std::string FileTypeWords::describe(const std::uint8_t* bytes, std::size_t n) {
    magic_set* magic = threadMagic();
    if (!magic) return {};
    const char* words = magic_buffer(magic, bytes, n);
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
