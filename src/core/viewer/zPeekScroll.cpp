/*
 * Keeps ReadPos and the two scroll bars in step. The Blobs bar picks a position in steps of
 * BlobSize, while the Bytes bar moves ReadPos by its distance from LastBytes. Setting either bar
 * from code raises its Change notification, which goes no further unless that bar is marked as
 * focused.
 */
#include <algorithm>

#include "RowText.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// Blob sizes are chosen so that the number of blobs stays below this.
constexpr double kMaxBlobs = 32676;
// The Bytes bar stands here once the read position is past what it can count in bytes.
constexpr double kBytesMiddle = 16384;

}  // namespace

void zPeek::setBar(Bar bar, double value) {
    const int v = std::clamp<int>(roundToInt16(value), m_surface.barMin(bar), m_surface.barMax(bar));
    m_surface.setBarValue(bar, v);
}

void zPeek::bytesToEnd() {
    m_state.ReadPos = static_cast<double>(fileLength());
    // LastBytes is set before the bar moves, so a Change raised by a focused Bytes bar computes a
    // distance of 0 and leaves ReadPos alone.
    m_state.LastBytes = m_surface.barMax(Bar::Bytes);
    setBar(Bar::Bytes, m_surface.barMax(Bar::Bytes));
}

void zPeek::bytesToStart() {
    setBar(Bar::Bytes, m_surface.barMin(Bar::Bytes));
    m_state.LastBytes = m_surface.barMin(Bar::Bytes);
}

void zPeek::blobsToReadPos() {
    const double blobs = m_state.ReadPos / m_state.BlobSize;
    setBar(Bar::Blobs, m_surface.barMin(Bar::Blobs) > blobs ? m_surface.barMin(Bar::Blobs) : blobs);
}

void zPeek::ComputeBlobSize() {
    const auto len = static_cast<double>(fileLength());
    const double x = len / kMaxBlobs;
    // 1,000,000 bytes give x of about 31 and a blob of 100; 10,000,000 give about 306 and 800;
    // 100,000,000 give about 3,060, so the blob becomes x + 2 and the bar's maximum about 32,655.
    m_state.BlobSize = x <= 100 ? 100 : 800;
    if (x > m_state.BlobSize) m_state.BlobSize = x + 2;
    // The maximum never drops below the minimum, which the clamp in setBar requires.
    m_surface.setBarMax(Bar::Blobs,
                        std::max<int>(m_surface.barMin(Bar::Blobs), roundToInt16(len / m_state.BlobSize)));
}

void zPeek::blobsProcedure() {
    auto& s = m_state;
    if (s.FileNo <= 0) return;
    ComputeBlobSize();
    s.ReadPos = s.BlobSize * m_surface.barValue(Bar::Blobs) + 1;
    if (s.ReadPos > kBytesMiddle) {
        s.LastBytes = kBytesMiddle;
        setBar(Bar::Bytes, kBytesMiddle);
    } else {
        s.LastBytes = s.ReadPos;
        setBar(Bar::Bytes, s.ReadPos);
    }
    // Pulls ReadPos back before the page is read: with 1,000 bytes and a blob of 100, bar value 10
    // gives 1,001, which becomes 1,000.
    if (s.ReadPos >= static_cast<double>(fileLength())) bytesToEnd();
    if (m_surface.barValue(Bar::Blobs) == 0) bytesToStart();
    readAndShow();
}

void zPeek::bytesProcedure() {
    auto& s = m_state;
    if (s.FileNo <= 0) return;
    // With ReadPos 80,001 and LastBytes 16,384, moving the bar to 16,394 gives 80,011.
    s.ReadPos = s.ReadPos + m_surface.barValue(Bar::Bytes) - s.LastBytes;
    s.LastBytes = m_surface.barValue(Bar::Bytes);
    if (s.ReadPos > static_cast<double>(fileLength())) bytesToEnd();
    blobsToReadPos();
    readAndShow();
}

void zPeek::BlobsScroll() {
    guarded([&] { blobsProcedure(); });
}

void zPeek::BytesScroll() {
    guarded([&] { bytesProcedure(); });
}

void zPeek::BlobsChange() {
    if (m_state.BlobsFocus == 1) BlobsScroll();
}

void zPeek::BytesChange() {
    if (m_state.BytesFocus == 1) BytesScroll();
}

void zPeek::SyncScrollBars() {
    auto& s = m_state;
    if (s.FileNo <= 0) return;
    ComputeBlobSize();
    s.LastBytes = kBytesMiddle;
    setBar(Bar::Bytes, kBytesMiddle);
    blobsToReadPos();
    if (s.ReadPos >= static_cast<double>(fileLength())) bytesToEnd();
    if (m_surface.barValue(Bar::Blobs) == 1) bytesToStart();
}

}  // namespace zpeek
