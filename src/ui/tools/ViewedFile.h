#pragma once

#include <cstdint>
#include <optional>

namespace zpeek {

class zPeek;

// The file on view as it was read: which open, which F5, and its length. A tool's result belongs to one;
// another file, F5 or a change of length makes it a result of another file.
struct ViewedFile {
    std::uint64_t opens = 0;
    std::uint64_t reloads = 0;
    std::int64_t length = -1;  // -1: none, or not to be had
    friend bool operator==(const ViewedFile&, const ViewedFile&) = default;
};

// The file on view now, with its length as given.
ViewedFile viewedFile(const zPeek& viewer, std::optional<std::int64_t> length);
// The file on view now, its length asked afresh.
ViewedFile viewedFile(zPeek& viewer);

// The file a panel's result was worked out for, if the panel shows one.
class ResultOwner {
public:
    void own(const ViewedFile& file) { m_for = file; }
    void forget() { m_for.reset(); }
    // Whether the panel shows a result of another file than now; forgets it when so, so that a panel is
    // cleared once.
    bool lostTo(const ViewedFile& now) {
        if (!m_for || *m_for == now) return false;
        m_for.reset();
        return true;
    }

private:
    std::optional<ViewedFile> m_for;
};

}  // namespace zpeek
