/*
 * Turns the selected bytes into text and puts it on the clipboard, once for each triggered menu
 * item. The size is checked before anything is read, and the clipboard is touched only after the
 * whole selection has been read, so a refusal or a failed read leaves its old content in place.
 */
#include "CopyAsController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

#include "Cp437.h"
#include "RowText.h"
#include "Services.h"
#include "ToolContext.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

CopyAsController::CopyAsController(const ToolContext& tools) : m_tools(tools) {
    frmEditor& window = tools.window;
    // The item's index doubles as its CopyFormat value, so the menu's order and the enum's must
    // agree.
    for (int i = 0; i < kCopyFormats; ++i)
        QObject::connect(window.copyAsItem(i), &QAction::triggered, &window,
                         [this, i] { copy(static_cast<CopyFormat>(i)); });
}

void CopyAsController::copy(CopyFormat format) {
    const auto span = m_tools.selection();
    if (!span) return;
    // Exactly 16,777,216 bytes still pass. The limit also bounds the buffer allocated below.
    if (span->length > kMostCopied) {
        m_tools.messages.show("The selection is " + groupedNumber(span->length, m_tools.separator()) +
                                  " bytes long, more than the 16 MiB Copy As puts on the clipboard.\n"
                                  "File > Save Selection As... writes it to a file instead.",
                              MessageIcon::Exclamation, "Copy As");
        return;
    }
    const std::vector<std::uint8_t> bytes =
        m_tools.viewer.bytesAt(span->start, static_cast<std::size_t>(span->length));
    // Fewer bytes than asked for means an incomplete read, and a partial copy could pass for the
    // whole selection.
    if (static_cast<std::int64_t>(bytes.size()) != span->length) {
        m_tools.messages.show("The selection could not be read from the file, so nothing was copied.",
                              MessageIcon::Exclamation, "Copy As");
        return;
    }
    const std::string text = formatBytes(bytes.data(), bytes.size(), format);
    // The characters are the rows' own; every other format is plain ASCII.
    QApplication::clipboard()->setText(format == CopyFormat::Characters ? cp437ToUnicode(text)
                                                                        : QString::fromLatin1(text));
}

}  // namespace zpeek
