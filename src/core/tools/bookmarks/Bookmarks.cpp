/*
 * Keeps the marks of a file in one vector sorted by offset, then length, and turns them into CSV
 * or into a line of settings text. add is the one way in, for decode as well, so the order, the
 * limit and the bounds on offset and length hold for restored marks too. next and previous rely on
 * that order to stop at the first match. encode escapes names, so that decode can split at
 * semicolons and commas before it unescapes.
 */
#include "Bookmarks.h"

#include <algorithm>
#include <charconv>

namespace zpeek {
namespace {

// Names are kept with their separators and non-printing bytes written as %XX.
std::string escape(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // The separators must go, or decode would split inside a name; '%' must go, or unescape
        // would take it for an escape. A comma (0x2C) becomes %2C.
        if (c < 0x20 || c == '%' || c == ',' || c == ';' || c >= 0x7F) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned v = 0;
        // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it.
        if (i + 2 >= text.size()) return std::nullopt;
        const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
        // Stopping short of two digits means one was not hexadecimal, as in "%4G".
        if (r.ptr != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
    }
    return out;
}

std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be the number: "12x" stops at the x and is refused, as are empty text
    // and values past 64 bits.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// Length breaks ties, so marks of different lengths can share an offset, and lower_bound in add
// lands right on a mark of the same bytes.
bool before(const Bookmark& a, const Bookmark& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
}

}  // namespace

bool Bookmarks::add(const Bookmark& b) {
    if (b.offset < 0 || b.length < 1) return false;
    const auto at = std::lower_bound(m_marks.begin(), m_marks.end(), b, before);
    // Looked at before the limit, so a mark can still be renamed when the list is full.
    if (at != m_marks.end() && at->offset == b.offset && at->length == b.length) {
        at->name = b.name;
        return true;
    }
    if (m_marks.size() >= kMost) return false;
    m_marks.insert(at, b);
    return true;
}

void Bookmarks::remove(std::size_t i) {
    if (i < m_marks.size()) m_marks.erase(m_marks.begin() + static_cast<std::ptrdiff_t>(i));
}

std::optional<Bookmark> Bookmarks::next(std::int64_t offset) const {
    if (m_marks.empty()) return std::nullopt;
    for (const Bookmark& b : m_marks)
        if (b.offset > offset) return b;
    return m_marks.front();
}

std::optional<Bookmark> Bookmarks::previous(std::int64_t offset) const {
    if (m_marks.empty()) return std::nullopt;
    for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it)
        if (it->offset < offset) return *it;
    return m_marks.back();
}

std::size_t Bookmarks::fitTo(std::int64_t length) {
    const std::size_t before = m_marks.size();
    // Said without adding, so that a mark read damaged from the settings, whose end no number holds,
    // goes too.
    std::erase_if(m_marks, [length](const Bookmark& b) { return b.offset > length - b.length; });
    return before - m_marks.size();
}

std::string Bookmarks::csv() const {
    std::string out = "offset,length,name\n";
    for (const Bookmark& b : m_marks) {
        std::string name = b.name;
        // Quotes inside are doubled: a"b is written as "a""b".
        if (name.find_first_of(",\"\n\r") != std::string::npos) {
            std::string quoted = "\"";
            for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            name = quoted + "\"";
        }
        out += std::to_string(b.offset) + "," + std::to_string(b.length) + "," + name + "\n";
    }
    return out;
}

std::string Bookmarks::encode() const {
    std::string out;
    for (const Bookmark& b : m_marks) {
        if (!out.empty()) out += ';';
        out += std::to_string(b.offset) + "," + std::to_string(b.length) + "," + escape(b.name);
    }
    return out;
}

Bookmarks Bookmarks::decode(const std::string& text) {
    Bookmarks marks;
    std::size_t from = 0;
    while (from < text.size()) {
        // Without a further semicolon find gives npos, which min turns into the text's end; from
        // then passes it and the loop ends.
        const std::size_t end = std::min(text.find(';', from), text.size());
        const std::string_view item(text.data() + from, end - from);
        from = end + 1;
        const std::size_t c1 = item.find(','),
                          c2 = c1 == std::string_view::npos ? c1 : item.find(',', c1 + 1);
        if (c2 == std::string_view::npos) return {};
        const auto offset = number(item.substr(0, c1));
        const auto length = number(item.substr(c1 + 1, c2 - c1 - 1));
        const auto name = unescape(item.substr(c2 + 1));
        // One bad item drops the whole list, not just itself.
        if (!offset || !length || !name || !marks.add({*offset, *length, *name})) return {};
    }
    return marks;
}

}  // namespace zpeek
