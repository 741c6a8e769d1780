#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace zpeek {

// The About window: a modal box that explains the display. It carries its own title bar and a fixed
// single border, with no minimise, maximise or close button, whatever the window manager would add.
// OK, Enter and Esc close it; a close request from the window manager is the user closing the program.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // The text, rebuilt for each showing.
    static QString aboutText();
    // Sets the text in a font that fits it whole, centres the window over its parent (on the screen
    // without one) and runs it modally until it is closed.
    void showModal();
    // Closes it without asking the host, when the program is ending anyway.
    void unload();

    std::function<bool(int mode)> onClose;

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void fitText();

    QWidget* m_client = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_unloading = false;
};

}  // namespace zpeek
