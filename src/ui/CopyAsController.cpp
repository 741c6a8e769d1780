/*
 * Turns the selected bytes into text and puts it on the clipboard, all or nothing. copy checks the
 * length before it reads, then checks that every byte arrived, and only then formats; each refusal
 * leaves the clipboard as it was.
 */
#include "CopyAsController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

#include "Cp437.h"
#include "RowText.h"
#include "Services.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

CopyAsController::CopyAsController(zPeek& viewer, frmEditor& window, MessageBox& messages,
                                   std::function<std::optional<RangeSpan>()> selection,
                                   std::function<std::string()> separator)
    : m_viewer(viewer),
      m_messages(messages),
      m_selection(std::move(selection)),
      m_separator(std::move(separator)) {
    // i is both the index of the menu item and the value of the CopyFormat, so the items must
    // stand in the order of the enum, with values running from 0 to kCopyFormats - 1.
    for (int i = 0; i < kCopyFormats; ++i)
        QObject::connect(window.copyAsItem(i), &QAction::triggered, &window,
                         [this, i] { copy(static_cast<CopyFormat>(i)); });
}

void CopyAsController::copy(CopyFormat format) {
    const auto span = m_selection();
    if (!span) return;
    // Exactly 16777216 bytes still pass; one more is refused before any memory is taken for them.
    if (span->length > kMostCopied) {
        m_messages.show("The selection is " + groupedNumber(span->length, m_separator()) +
                            " bytes long, more than the 16 MiB Copy As puts on the clipboard.\n"
                            "File > Save Selection As... writes it to a file instead.",
                        MessageIcon::Exclamation, "Copy As");
        return;
    }
    const std::vector<std::uint8_t> bytes =
        m_viewer.bytesAt(span->start, static_cast<std::size_t>(span->length));
    // A short read would otherwise put part of the selection on the clipboard as if it were the
    // whole.
    if (static_cast<std::int64_t>(bytes.size()) != span->length) {
        m_messages.show("The selection could not be read from the file, so nothing was copied.",
                        MessageIcon::Exclamation, "Copy As");
        return;
    }
    const std::string text = formatBytes(bytes.data(), bytes.size(), format);
    // The characters are the rows' own; every other format is plain ASCII.
    QApplication::clipboard()->setText(format == CopyFormat::Characters ? cp437ToUnicode(text)
                                                                        : QString::fromLatin1(text));
}

}  // namespace zpeek
