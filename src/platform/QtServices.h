#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <string>

#include "HelpLookup.h"
#include "Services.h"

namespace zpeek {

// Lets the window's pending events run, for a search's pause. Input and every other event are handled
// at each pause; the view given by setView is painted at most every paintInterval, and not before a run
// of pauses has gone on that long, since painting it costs more than the rest of a pause. A pause that
// opens a window of its own (a dialog, a menu run by exec) paints the view all the while it is open.
class QtEventPump : public QObject, public EventPump {
public:
    void setView(QWidget* view, std::chrono::milliseconds paintInterval);
    void processEvents() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QPointer<QWidget> m_view;
    QPointer<QWindow> m_window;
    std::chrono::milliseconds m_paintInterval{0};
    std::chrono::steady_clock::time_point m_lastPaint, m_lastPause;
    bool m_holding = false;
    QPointer<QObject> m_heldPaint;  // where the paint request held back goes once painting may go on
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
