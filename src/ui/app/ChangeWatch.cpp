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
    m_noticeOpen = m_viewer.opens();
}

void ChangeWatch::reload() {
    const bool ours = m_noticed && m_noticeOpen == m_viewer.opens();
    m_viewer.Reload();
    m_noticed = false;
    if (ours && !m_viewer.fileChange()) m_say({});
}

}  // namespace zpeek
