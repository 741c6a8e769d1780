#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zpeek {

// A marked place of a file: a byte or a range, with a name of the user's (may be empty).
struct Bookmark {
    std::int64_t offset = 0, length = 1;
    std::string name;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The bookmarks of one file, in the order of their offsets, at most kMost of them.
class Bookmarks {
public:
    static constexpr std::size_t kMost = 1000;

    // Marks b; a mark of the same bytes gets b's name instead. Returns false, marking nothing, when
    // kMost are marked already or b covers no byte.
    bool add(const Bookmark& b);
    void remove(std::size_t i);
    void clear() { m_marks.clear(); }
    const std::vector<Bookmark>& list() const { return m_marks; }
    // The first mark that starts after offset, or else the first of all (F2 goes round); nothing when
    // none is marked. previous does the same backwards.
    std::optional<Bookmark> next(std::int64_t offset) const;
    std::optional<Bookmark> previous(std::int64_t offset) const;
    // Drops the marks that reach past a file of length bytes (length >= 0), those whose end lies past
    // any offset among them; returns how many it dropped.
    std::size_t fitTo(std::int64_t length);

    // The marks as comma-separated values with a heading: offset, length, name (quoted where needed).
    std::string csv() const;
    // The marks as one line of text for the settings, and back; a text that is not one reads as none.
    std::string encode() const;
    static Bookmarks decode(const std::string& text);

private:
    std::vector<Bookmark> m_marks;
};

}  // namespace zpeek
