/*
 * Asks the viewer once a second whether the file on view has changed and hands a notice of it to
 * m_say. The notice is taken back by a reload that leaves no change, or by a page shown under
 * another open; m_noticed keeps both from blanking the text when no notice was given.
 */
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
    using Kind = zPeek::FileChange::Kind;
    const std::string text = change->kind == Kind::Replaced  ? replacedStatus()
                             : change->kind == Kind::Deleted ? deletedStatus()
                                                             : changedStatus(change->length, m_separator());
    m_say(QString::fromStdString(text));
    m_noticed = true;
    // Kept so that pageShown can tell a page of the same open, which leaves the notice standing,
    // from one of a later open.
    m_noticeOpen = m_viewer.opens();
}

void ChangeWatch::reload() {
    m_viewer.Reload();
    if (m_noticed && !m_viewer.fileChange()) {
        m_say({});
        m_noticed = false;
    }
}

void ChangeWatch::pageShown() {
    if (m_noticed && m_viewer.opens() != m_noticeOpen) {
        m_say({});
        m_noticed = false;
    }
}

}  // namespace zpeek
