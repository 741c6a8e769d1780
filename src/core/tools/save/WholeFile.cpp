#include "WholeFile.h"

namespace zpeek {

void refuseViewed(SaveTarget& target, FileHandles& files, int no, const std::string& path,
                  const std::string& refusal) {
    if (no <= 0) return;
    const std::optional<FileId> there = target.identityAt(path);
    const FileId viewed = files.identity(no);
    if (there && *there == viewed && viewed != FileId{}) throw FileError(refusal);
}

void saveWhole(SaveTarget& target, FileHandles& files, int no, const std::string& path, std::string_view text,
               const std::string& refusal) {
    refuseViewed(target, files, no, path, refusal);
    target.begin(path);
    try {
        target.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        target.commit();
    } catch (...) {
        target.abandon();
        throw;
    }
}

}  // namespace zpeek
