#include "QtServices.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

namespace zpeek {

void QtEventPump::processEvents() {
    const auto now = std::chrono::steady_clock::now();
    if (!m_view || now - m_lastPaint >= m_paintInterval) {
        m_lastPaint = now;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // Its changes are painted at the next pause that paints, which re-enabling schedules.
    m_view->setUpdatesEnabled(false);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (m_view) m_view->setUpdatesEnabled(true);
}

void QtMessageBox::show(const std::string& text, MessageIcon icon, const std::string& title) {
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(title), QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok,
                    m_parent.data());
    box.exec();
}

std::string QtHelpEnvironment::applicationDir() {
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

std::string QtHelpEnvironment::variable(const std::string& name) {
    return qgetenv(name.c_str()).toStdString();
}

bool QtHelpEnvironment::fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace zpeek
