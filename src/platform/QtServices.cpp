#include "QtServices.h"

#include <sys/stat.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QWindow>

namespace zpeek {

void QtEventPump::setView(QWidget* view, std::chrono::milliseconds paintInterval) {
    m_view = view;
    m_paintInterval = paintInterval;
    view->installEventFilter(this);
    // Only a loop of its own waits for events inside a pause, which itself never waits.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { release(); });
}

void QtEventPump::processEvents() {
    const auto now = std::chrono::steady_clock::now();
    // A pause that comes long after the last one starts a new run of them: its first frames wait too.
    if (now - m_lastPause > m_paintInterval) m_lastPaint = now;
    if (!m_view || now - m_lastPaint >= m_paintInterval) {
        m_lastPaint = now;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // The request to paint goes to the view or to its native window, depending on the Qt version;
        // the window exists once the view has been shown.
        if (!m_window && m_view->windowHandle()) {
            m_window = m_view->windowHandle();
            m_window->installEventFilter(this);
        }
        m_holding = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        release();
    }
    m_lastPause = std::chrono::steady_clock::now();
}

bool QtEventPump::eventFilter(QObject* watched, QEvent* event) {
    if (!m_holding || event->type() != QEvent::UpdateRequest) return false;
    m_heldPaint = watched;
    return true;
}

void QtEventPump::release() {
    m_holding = false;
    // Asked again, the request is met by the next pause that paints, or by the event loop after them.
    if (m_heldPaint)
        QCoreApplication::postEvent(m_heldPaint, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    m_heldPaint = nullptr;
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
