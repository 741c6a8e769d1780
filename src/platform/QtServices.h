#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "HelpLookup.h"
#include "Services.h"

namespace zpeek {

// Lets the window's pending events run, for a search's pause.
class QtEventPump : public EventPump {
public:
    void processEvents() override;
};

// A modal QMessageBox with one OK button over the given parent window.
class QtMessageBox : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    void show(const std::string& text, MessageIcon icon, const std::string& title) override;

private:
    QPointer<QWidget> m_parent;
};

// The application's folder, the process environment and the file system, for finding the help file.
class QtHelpEnvironment : public HelpEnvironment {
public:
    std::string applicationDir() override;
    std::string variable(const std::string& name) override;
    bool fileExists(const std::string& path) override;
    void setHelpFile(const std::string& path) override { m_helpFile = path; }
    // The registered help file; "ZPEEK.HLP" until one is found.
    const std::string& helpFile() const { return m_helpFile; }

private:
    std::string m_helpFile = "ZPEEK.HLP";
};

}  // namespace zpeek
