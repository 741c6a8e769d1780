#include "StatusLine.h"

#include <QAction>

#include "Cp437.h"
#include "StatusText.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

StatusLine::StatusLine(zPeek& viewer, frmEditor& window, std::function<std::string()> separator)
    : m_viewer(viewer), m_window(window), m_separator(std::move(separator)) {}

void StatusLine::say(const QString& text) {
    m_window.setStatus(text);
    m_holding = !text.isEmpty();
}

void StatusLine::unsay(const QString& text) {
    if (m_window.status() == text) say({});
}

void StatusLine::pointerAt(int index) {
    m_pointer = index;
    const auto offset = index < 0 ? std::nullopt : m_viewer.offsetOf(index);
    const std::uint8_t value = offset ? m_viewer.state().PageBuf[static_cast<std::size_t>(index)] : 0;
    // A line that stays does so until the pointer names a byte.
    if (!offset && m_holding) return;
    m_holding = false;
    m_pointerLine = cp437ToUnicode(pointerStatus(offset, value, m_separator()));
    if (const auto field = offset && fieldAt ? fieldAt(*offset) : std::nullopt)
        m_pointerLine += QString::fromStdString("  in " + *field);
    m_window.setStatus(m_pointerLine);
}

void StatusLine::pageShown(std::optional<std::int64_t> length) {
    m_window.setLengthStatus(QString::fromStdString(lengthStatus(length, m_separator())));
    // A line about another file (how its search or count ended) does not stay beside this one.
    if (m_open != m_viewer.opens()) {
        m_open = m_viewer.opens();
        if (m_holding && !(busy ? busy() : m_viewer.searching())) say({});
    }
    // Another page under a pointer that stayed where it was: the byte it names is another.
    if (!m_holding && m_pointer >= 0 && m_window.status() == m_pointerLine) pointerAt(m_pointer);
}

void StatusLine::searchStarted(std::int64_t from) {
    m_searchStarted = std::chrono::steady_clock::now();
    m_searchFrom = from;
    // Esc stops it from now on.
    m_window.action("actStopSearch")->setEnabled(true);
}

void StatusLine::searchProgress(std::int64_t examined, std::int64_t length) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_searchStarted).count();
    const double rate = seconds > 0 ? static_cast<double>(examined - m_searchFrom) / seconds : 0;
    say(QString::fromStdString(progressStatus(examined, length, rate, m_separator())));
}

void StatusLine::searchEnded(End how, std::int64_t offset) {
    say(QString::fromStdString(endStatus(how, offset, m_separator())));
    if (how == End::Found && onFound) onFound(offset);
    if (onEnded) onEnded();
}

}  // namespace zpeek
