/*
 * Shows a fixed-size modal box of program text and asks the rest of the program whether it may
 * close. The constructor lays out the parts once; showModal() fills in the text, centres the box
 * and blocks until it is dismissed. OK ends it through accept(), unload() ends it from code, and
 * closeEvent() puts other close requests to onClose.
 */
#include "frmAbout.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "Twips.h"

namespace zpeek {
namespace {

QFont aboutFont() {
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(px(5790), px(4800));
    setFont(aboutFont());
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    auto* frame = new QFrame(this);
    frame->setObjectName("fraAbout");
    frame->setGeometry(twipRect(120, 120, 5532, 3732));
    frame->setFrameShape(QFrame::Box);
    frame->setPalette(grey);
    frame->setAutoFillBackground(true);

    // The label's place is counted from the frame's corner, not the window's: it ends at 120 +
    // 5292 = 5412 across, 120 short of the frame's 5532.
    m_label = new QLabel(frame);
    m_label->setObjectName("lblAbout");
    m_label->setGeometry(twipRect(120, 360, 5292, 3252));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setAttribute(Qt::WA_TranslucentBackground);

    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("cmdAbout");
    m_ok->setGeometry(twipRect(2160, 4080, 1452, 612));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmAbout::aboutText() {
    // QT_VERSION_STR is the Qt compiled against, not the one loaded at run time.
    return QStringLiteral(
               "Zpeek is a hexadecimal file viewer that shows any file, 800 bytes at a time.  "
               "Display is comprised of 8 groups ") +
           "for a total of 800 bytes.  Each group is 100 bytes long with the top row showing " +
           "the ASCII value, second row showing the high order 4 bits and third row showing " +
           "the low order 4 bits.  Byte offset into the file is shown in the box at the bottom " +
           "left of the screen with EOF for end of file.  Vertical scroll is BLOBS, Horizontal " +
           "scroll is BYTES.  Values to search for are entered in the box at screen bottom." +
           "\n\nCopyright (c) 2026 the Zpeek developers.  All rights reserved." +
           "\n\nQuestions and reports: the Zpeek project's issue tracker." +
           "\nZpeek for Linux, built with Qt " QT_VERSION_STR ".";
}

void frmAbout::showModal() {
    m_label->setText(aboutText());
    // Without a screen the move is skipped and the box still opens.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.width() / 2 - width() / 2, s.height() / 2 - height() / 2);
    }
    exec();
}

// The flag must be set first: close() sends a close event, and closeEvent() would otherwise ask
// onClose, which could refuse it.
void frmAbout::unload() {
    m_unloading = true;
    reject();
    close();
}

// A close from the window system is passed on as 0, one from code as 1. With no handler set, the
// close goes ahead.
void frmAbout::closeEvent(QCloseEvent* e) {
    if (m_unloading || !onClose || onClose(e->spontaneous() ? 0 : 1))
        e->accept();
    else
        e->ignore();
}

}  // namespace zpeek
