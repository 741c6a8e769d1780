#include "QtServices.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

namespace zpeek {

void QtEventPump::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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
