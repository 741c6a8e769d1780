#include "ChmHelpViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "WindowPlacement.h"

namespace zpeek {

HelpWindow::HelpWindow(std::unique_ptr<ChmFile> chm, QWidget* parent)
    : QTextBrowser(parent), m_chm(std::move(chm)) {
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Zpeek Help");
    setOpenExternalLinks(false);
    resize(640, 520);
}

QVariant HelpWindow::loadResource(int type, const QUrl& name) {
    QString path = name.path();
    if (!path.startsWith('/')) path.prepend('/');
    const QByteArray data = m_chm->object(path);
    if (data.isEmpty()) return QTextBrowser::loadResource(type, name);
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}

void ChmHelpViewer::showHelp(std::uintptr_t, const std::string& file, int, std::uintptr_t) {
    // A bare name is looked for in the current folder, which start-up makes the program's own.
    auto chm = std::make_unique<ChmFile>(QFile::decodeName(file.c_str()));
    if (!chm->isOpen()) return;
    const QString topic = chm->defaultTopic();
    if (topic.isEmpty()) return;
    if (m_window) m_window->close();
    m_window = new HelpWindow(std::move(chm), m_owner.data());
    m_window->setSource(QUrl(topic), QTextDocument::HtmlResource);
    if (m_owner)
        centreWindowFramed(m_window, [owner = m_owner] { return owner ? owner->frameGeometry() : QRect(); });
    m_window->show();
    m_window->raise();
}

}  // namespace zpeek
