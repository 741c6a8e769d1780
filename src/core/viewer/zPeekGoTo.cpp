/*
 * Parses a typed byte position, checks it against the file's length, and either shows the page
 * starting there or explains in a message why it can't.
 */
#include "Offset.h"
#include "RowText.h"
#include "zPeek.h"

namespace zpeek {
namespace {

const std::string kGoToTitle = "Go To";

}  // namespace

void zPeek::GoTo(const std::string& text) {
    guarded([&] {
        if (m_state.FileNo <= 0) return;
        // Comes before parsing, so even a text that is then rejected ends a running search.
        stopRunningSearch();
        const auto offset = parseOffset(text, m_sep);
        if (!offset) {
            m_messages.show("\"" + text +
                                "\" is not an offset. Give the position of a byte, the first being 1, " +
                                "in decimal or, after 0x, in hexadecimal.",
                            MessageIcon::Exclamation, kGoToTitle);
            return;
        }
        const std::int64_t length = fileLength();
        if (*offset < 1 || *offset > length || *offset > kMaxStart) {
            const std::string range = length == 0
                                          ? "the file is empty"
                                          : "the file's bytes are 1 to " + groupedNumber(length, m_sep);
            m_messages.show("Offset " + (*offset == 0 ? std::string("0") : groupedNumber(*offset, m_sep)) +
                                " is outside the file: " + range + ".",
                            MessageIcon::Exclamation, kGoToTitle);
            return;
        }
        // The byte asked for comes first on the page, even near the end: offset 950 of a
        // 1,000-byte file shows 51 bytes, where paging would stop at 201.
        showFrom(*offset);
    });
}

}  // namespace zpeek
