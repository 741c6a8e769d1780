/*
 * Shows a help file in its own window, serving pages and pictures from content already held in
 * memory. The viewer reads the whole file first and shows a message if that fails, leaving an
 * earlier window open. Otherwise it closes the earlier window and hands the content to a new one,
 * which looks up each resource by its path.
 */
#include "ChmHelpViewer.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QUrl>

#include "WindowPlacement.h"

namespace zpeek {

HelpWindow::HelpWindow(HelpContent content, QWidget* parent)
    : QTextBrowser(parent), m_content(std::move(content)) {
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Zpeek Help");
    setOpenExternalLinks(false);
    resize(640, 520);
}

QVariant HelpWindow::loadResource(int type, const QUrl& name) {
    QString path = name.path();
    if (!path.startsWith('/')) path.prepend('/');
    const auto it = m_content.objects.find(path.toStdString());
    // Names that are not in the help file go to the base class.
    if (it == m_content.objects.end()) return QTextBrowser::loadResource(type, name);
    const QByteArray data = QByteArray::fromStdString(it->second);
    // Pages and style sheets are decoded here as UTF-8; pictures and the rest stay raw bytes.
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void ChmHelpViewer::showHelp(std::uintptr_t, const std::string& file, int, std::uintptr_t) {
    // A bare name is looked for in the current folder, which start-up makes the program's own.
    HelpContent content;
    const HelpRead read = readHelpFile(file, content);
    if (read != HelpRead::Ok) {
        const std::string where =
            QDir::current().absoluteFilePath(QFile::decodeName(file.c_str())).toStdString();
        m_messages.show("The help file " + where +
                            (read == HelpRead::Missing ? " is missing." : " cannot be read as a help file."),
                        MessageIcon::Exclamation, "ZPEEK");
        return;
    }
    if (m_window) m_window->close();
    // Copied out before content is moved into the window.
    const QString topic = QString::fromStdString(content.defaultTopic);
    m_window = new HelpWindow(std::move(content), m_owner.data());
    m_window->setSource(QUrl(topic), QTextDocument::HtmlResource);
    // The lambda holds its own guarded pointer, so an owner destroyed before it is called yields
    // an empty rectangle.
    if (m_owner)
        centreWindowFramed(m_window, [owner = m_owner] { return owner ? owner->frameGeometry() : QRect(); });
    m_window->show();
    m_window->raise();
}

}  // namespace zpeek
