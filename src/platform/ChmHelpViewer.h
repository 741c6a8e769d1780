#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <memory>

#include "ChmFile.h"
#include "HelpLookup.h"

namespace zpeek {

// The program's help window: a QTextBrowser whose pages, pictures and style sheets all come from one
// compiled help file.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    HelpWindow(std::unique_ptr<ChmFile> chm, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::unique_ptr<ChmFile> m_chm;
};

// Opens a help file in a HelpWindow. A file that is missing or not a help file shows nothing.
class ChmHelpViewer : public HelpViewer {
public:
    explicit ChmHelpViewer(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }
    void showHelp(std::uintptr_t owner, const std::string& file, int command, std::uintptr_t data) override;
    // The window last opened, if it is still open.
    HelpWindow* window() const { return m_window; }

private:
    QPointer<QWidget> m_owner;
    QPointer<HelpWindow> m_window;
};

}  // namespace zpeek
