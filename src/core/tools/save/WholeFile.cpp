/*
 * Checks a destination by file identity rather than by name, then writes a text in one go: begin,
 * write, commit, or abandon on a failure.
 */
#include "WholeFile.h"

#include <algorithm>

namespace zpeek {

void refuseViewed(SaveTarget& target, FileHandles& files, int no, const std::string& path,
                  const std::string& refusal, const std::vector<FileId>& alsoRead) {
    const std::optional<FileId> there = target.identityAt(path);
    // With no file there, or only a default identity, there is nothing to match.
    if (!there || *there == FileId{}) return;
    // A handle of 0 or below skips this test; alsoRead is still searched.
    if (no > 0 && *there == files.identity(no)) throw SaveRefused(refusal);
    if (std::find(alsoRead.begin(), alsoRead.end(), *there) != alsoRead.end())
        throw SaveRefused(kSaveOverRead);
}

void saveWhole(SaveTarget& target, FileHandles& files, int no, const std::string& path, std::string_view text,
               const std::string& refusal, const std::vector<FileId>& alsoRead) {
    refuseViewed(target, files, no, path, refusal, alsoRead);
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
