#pragma once

#include <QPointer>
#include <QTextBrowser>

#include "HelpFileReader.h"
#include "HelpLookup.h"
#include "Services.h"

namespace zpeek {

// The program's help window: a QTextBrowser whose pages, pictures and style sheets all come from one
// compiled help file. Escape closes it.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    HelpWindow(HelpContent content, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    HelpContent m_content;
};

// Opens a help file in a HelpWindow. A file that is missing or cannot be read as a help file gets a
// message naming it instead.
class ChmHelpViewer : public HelpViewer {
public:
    ChmHelpViewer(QWidget* owner, MessageBox& messages) : m_owner(owner), m_messages(messages) {}
    void setOwner(QWidget* owner) { m_owner = owner; }
    void showHelp(std::uintptr_t owner, const std::string& file, int command, std::uintptr_t data) override;
    // The window last opened, if it is still open.
    HelpWindow* window() const { return m_window; }

private:
    QPointer<QWidget> m_owner;
    MessageBox& m_messages;
    QPointer<HelpWindow> m_window;
};

}  // namespace zpeek
