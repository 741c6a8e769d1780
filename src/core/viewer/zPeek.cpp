/*
 * Opens a file and turns the 800 bytes at ReadPos into text rows for the window. OpenFile swaps in
 * the new handle, fileOK resets the position, and readAndShow runs ReadPage and then ShowPage.
 * That order matters, because ShowPage takes the rows, m_lastPos and m_shortRead as ReadPage left
 * them. Scrolling, paging and Go To also work by setting ReadPos and calling readAndShow.
 */
#include "zPeek.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "RowText.h"

namespace zpeek {
namespace {

const std::string kOpenError = "OpenFile Error encountered while trying to open file, please retry.";
const std::string kOpenErrorTitle = "Text Editor";
const std::string kFileOkError = "fileOK Error encountered";
const std::string kAppTitle = "ZPEEK";
const std::string kCaptionPrefix = "Zpeek V2007 - ";

// Both digits of every byte value, so a page's hex text is built with one copy per byte.
const std::array<std::array<char, 2>, 256> kHexPairs = [] {
    // Index 0 holds the high digit and index 1 the low one; ReadPage relies on this order to fill
    // HighRow and LowRow.
    std::array<std::array<char, 2>, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = {hexDigit(b >> 4), hexDigit(b)};
    return t;
}();

}  // namespace

// The services are kept as references, so they must outlive this object.
zPeek::zPeek(ViewSurface& surface, FileHandles& files, MessageBox& messages, EventPump& pump,
             OpenRecorder& recorder)
    : m_surface(surface), m_files(files), m_messages(messages), m_pump(pump), m_recorder(recorder) {}

void zPeek::ReadPage() {
    auto& s = m_state;
    s.AsciiRow.assign(kPageSize, ' ');
    s.HighRow.assign(kPageSize, ' ');
    s.LowRow.assign(kPageSize, ' ');
    s.HexText.clear();
    // The correction goes into the shared state, so later scroll steps also count from 1.
    if (s.ReadPos < 1) s.ReadPos = 1;
    std::int64_t start = kMaxStart + 1;
    // ReadPos can carry a fraction, since ComputeBlobSize may choose a fractional blob size, so it
    // is rounded to a whole start here while the state keeps the fraction.
    if (s.ReadPos <= static_cast<double>(kMaxStart))
        start = static_cast<std::int64_t>(roundHalfEven(s.ReadPos));
    else if (m_files.length(s.FileNo) > kMaxStart)
        // Bytes are there, but no position past this can be named exactly: the command ends here.
        throw FileError("position beyond the exact range of the read position");

    // The offset is 0-based, hence start - 1. The page fields below change only once the read has
    // succeeded; a throw leaves them describing the earlier page.
    const std::size_t n = readOrSay(m_files, s.FileNo, start - 1, s.PageBuf.data(), kPageSize);
    std::fill(s.PageBuf.begin() + static_cast<std::ptrdiff_t>(n), s.PageBuf.end(), 0);
    m_pageBytes = n;
    m_pageStart = start;
    m_shortRead = false;
    m_lastPos = start + kPageSize - 1;
    // In a 1,000-byte file, start 801 gets 200 bytes, so end and m_lastPos are both 1,000. From
    // start 2,001 nothing is read, end is 2,000, and the minimum brings m_lastPos back to 1,000.
    if (n < static_cast<std::size_t>(kPageSize)) {
        const std::int64_t length = m_files.length(s.FileNo);
        const std::int64_t end = start - 1 + static_cast<std::int64_t>(n);
        m_shortRead = end < length;
        m_lastPos = std::min(end, length);
    }

    // HexText covers just the bytes read, while the rows keep their full 800 characters, blank
    // past the end of the file.
    s.HexText.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = s.PageBuf[i];
        s.AsciiRow[i] = asciiChar(b);
        s.HighRow[i] = kHexPairs[b][0];
        s.LowRow[i] = kHexPairs[b][1];
        s.HexText[2 * i] = kHexPairs[b][0];
        s.HexText[2 * i + 1] = kHexPairs[b][1];
    }
}

void zPeek::ShowPage() {
    const std::string* rows[] = {&m_state.AsciiRow, &m_state.HighRow, &m_state.LowRow};
    // Each group of 100 bytes takes three boxes, one per pass: group 1 fills boxes 1 to 3, and
    // group 8 fills 22 to 24 with characters 700 to 799.
    for (int pass = 0; pass < 3; ++pass)
        for (int g = 1; g <= kGroups; ++g)
            m_surface.setText(hexLine(3 * g - 2 + pass),
                              std::string_view(*rows[pass]).substr(kGroupSize * (g - 1), kGroupSize));
    const std::int64_t len = fileLength();
    // changedLength compares the file with this length and the time below, so both must be taken
    // whenever a page is shown.
    m_shownLength = len;
    m_shownModified = m_files.modifiedTime(m_state.FileNo);
    m_surface.setText(Element::ByteOffset, atEnd(len) ? "EOF" : groupedNumber(m_lastPos, m_sep));
    m_surface.setText(Element::LOFile, groupedNumber(len, m_sep));
}

std::int64_t zPeek::fileLength() {
    return m_files.length(m_state.FileNo);
}

bool zPeek::atEnd(std::int64_t length) const {
    // A short read is the end for now, whatever the file reports (a pseudo-file's size is a placeholder).
    return m_shortRead || m_lastPos >= length;
}

std::shared_ptr<PageScanner> zPeek::scanner() {
    if (!m_scanner)
        m_scanner = std::make_shared<PageScanner>(m_pacing.scanBlock, m_pacing.threads, m_pacing.readChunk);
    return m_scanner;
}

void zPeek::readFailed(std::int64_t offset) {
    if (m_observer) m_observer->searchEnded(SearchObserver::End::ReadError, offset);
    m_messages.show(kFileOkError, MessageIcon::None, kAppTitle);
}

void zPeek::readAndShow() {
    ReadPage();
    ShowPage();
}

bool zPeek::OpenFile(const std::string& path) {
    const std::string oldCaption = m_surface.caption();
    int no = 0;
    try {
        no = m_files.freeHandle();
        m_files.open(no, path);
        m_surface.setCaption(kCaptionPrefix + path);
        m_recorder.recordOpened(path);
    } catch (const std::exception&) {
        m_messages.show(kOpenError, MessageIcon::Exclamation, kOpenErrorTitle);
        // no is still 0 when freeHandle itself threw. The caption is put back because a failure in
        // recordOpened comes after it was changed.
        if (no > 0) m_files.close(no);
        m_surface.setCaption(oldCaption);
        return false;
    }
    // Only now is the file on view given up, so a failed open leaves it working.
    if (m_state.FileNo > 0) m_files.close(m_state.FileNo);
    m_state.FileNo = static_cast<std::int16_t>(no);
    m_path = path;
    ++m_opens;
    return true;
}

void zPeek::fileOK() {
    try {
        m_state.ReadPos = 1;
        m_state.BlobSize = 1;
        m_state.SearchMode = 0;
        setBar(Bar::Blobs, 0);
        setBar(Bar::Bytes, 0);
        // Set after the bars, because a Change raised by a focused Bytes bar runs bytesProcedure,
        // which stores the bar's value here.
        m_state.LastBytes = 1;
        readAndShow();
    } catch (const std::exception&) {
        m_messages.show(kFileOkError, MessageIcon::None, kAppTitle);
    }
}

bool zPeek::openAndShow(const std::string& path) {
    if (!OpenFile(path)) return false;
    fileOK();
    return true;
}

}  // namespace zpeek
