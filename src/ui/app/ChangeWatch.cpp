#include "ChangeWatch.h"

#include "StatusText.h"

namespace zpeek {

ChangeWatch::ChangeWatch(zPeek& viewer, std::function<void(const QString&)> say, std::function<bool()> busy,
                         std::function<std::string()> separator)
    : m_viewer(viewer), m_say(std::move(say)), m_busy(std::move(busy)), m_separator(std::move(separator)) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer.start();
}

void ChangeWatch::check() {
    if (m_busy()) return;
    const auto change = m_viewer.fileChange();
    if (!change) return;
    notice(*change);
}

void ChangeWatch::notice(const zPeek::FileChange& change) {
    using Kind = zPeek::FileChange::Kind;
    const bool gone = m_goneOpen == m_viewer.opens();
    const std::string text = change.kind == Kind::Replaced  ? replacedStatus()
                             : change.kind == Kind::Deleted ? (gone ? goneStatus() : deletedStatus())
                             : change.sameLength            ? rewrittenStatus(change.length, m_separator())
                                                            : changedStatus(change.length, m_separator());
    m_say(QString::fromStdString(text));
    m_noticed = true;
    m_noticeOpen = m_viewer.opens();
}

void ChangeWatch::reload() {
    // The notice goes before the file is read again, so that what reading it says (bookmarks a shorter
    // file dropped) stays.
    if (m_noticed && m_noticeOpen == m_viewer.opens()) m_say({});
    m_noticed = false;
    m_viewer.Reload();
    const auto change = m_viewer.fileChange();
    // F5 found the path empty: the file stays shown as it was, and the line says so until a file is back.
    m_goneOpen = change && change->kind == zPeek::FileChange::Kind::Deleted ? m_viewer.opens() : 0;
    if (m_goneOpen != 0) notice(*change);
}

}  // namespace zpeek
