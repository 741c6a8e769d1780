/*
 * Looks at the identity now at the path first, since a handle goes on describing the file it
 * opened even after another takes its name.
 */
#include "FileStamp.h"

namespace zpeek {

FileStamp stampOf(FileHandles& files, int no) {
    return {files.identity(no), files.length(no), files.modifiedTime(no)};
}

StampChange changeSince(FileHandles& files, int no, const std::string& path, const FileStamp& stamp) {
    const std::optional<FileId> atPath = files.identityAt(path);
    if (!atPath) return StampChange::Deleted;
    if (!(*atPath == stamp.id)) return StampChange::Replaced;
    try {
        const FileStamp now = stampOf(files, no);
        // Both are compared, as a rewrite of equal size shows only in the time.
        return now.length == stamp.length && now.modified == stamp.modified ? StampChange::None
                                                                            : StampChange::Changed;
    } catch (const FileError&) {
        return StampChange::Changed;
    }
}

}  // namespace zpeek
