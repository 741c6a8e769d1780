/*
 * Shows a modal box whose border and title bar are painted by the window itself, around a client
 * widget that holds the text and the OK button. Each showing sets the text first, then shrinks the
 * font until it fits, then centres the window and runs it. Close requests are put to the host
 * through onClose, unless unload has already marked the window as ending.
 */
#include "frmAbout.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include "Twips.h"
#include "WindowPlacement.h"

namespace zpeek {
namespace {

const QColor kGrey(192, 192, 192);
constexpr int kBorder = 1;    // the fixed single border
constexpr int kCaption = 20;  // the title bar

// "MS Sans Serif" 8.25 points bold where the system has it; otherwise the closest sans serif faces.
QFont aboutFont(double points) {
    QFont f;
    f.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    // The window manager draws nothing around it: the title bar and border below are the window's own.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // The client area plus the parts drawn by hand: 5790 by 4800 twips is 386 by 320 pixels, so
    // the window is 388 wide and 342 high with the border on both sides and the title bar on top.
    setFixedSize(px(5790) + 2 * kBorder, px(4800) + kCaption + 2 * kBorder);

    m_client = new QWidget(this);
    m_client->setObjectName("client");
    // Starts below the painted border and title bar, so the client never covers them; paintEvent
    // and mousePressEvent count on the same two constants.
    m_client->setGeometry(kBorder, kBorder + kCaption, px(5790), px(4800));
    m_client->setFont(aboutFont(8.25));
    QPalette grey = m_client->palette();
    grey.setColor(QPalette::Window, kGrey);
    m_client->setPalette(grey);
    m_client->setAutoFillBackground(true);

    auto* frame = new QFrame(m_client);
    frame->setObjectName("fraAbout");
    frame->setGeometry(twipRect(120, 120, 5532, 3732));
    frame->setFrameShape(QFrame::Box);
    frame->setPalette(grey);
    frame->setAutoFillBackground(true);

    m_label = new QLabel(frame);
    m_label->setObjectName("lblAbout");
    m_label->setGeometry(twipRect(120, 360, 5292, 3252));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setAttribute(Qt::WA_TranslucentBackground);

    m_ok = new QPushButton("OK", m_client);
    m_ok->setObjectName("cmdAbout");
    m_ok->setGeometry(twipRect(2160, 4080, 1452, 612));
    // As the default button it answers Enter wherever the focus is in the dialog.
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The first piece is a separate QStringLiteral, which makes the + chain a QString concatenation;
// QT_VERSION_STR is the Qt version compiled against, not the one loaded at run time.
QString frmAbout::aboutText() {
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

// Tries sizes from 8.25 down to 6 points in quarter steps, ten at most. If even 6 is too tall the
// label keeps that size. The label's text must be set beforehand, since its wrapped height is what
// is measured.
void frmAbout::fitText() {
    // The substitute face may run wider than the one asked for; the size comes down until all of the
    // text fits the label.
    for (double points = 8.25; points >= 6; points -= 0.25) {
        m_label->setFont(aboutFont(points));
        if (m_label->heightForWidth(m_label->width()) <= m_label->height()) return;
    }
}

// exec blocks until the dialog ends, so text, font and position must all be in place before it.
void frmAbout::showModal() {
    m_label->setText(aboutText());
    fitText();
    centreWindow(this, parentWidget() ? parentWidget()->frameGeometry() : availableArea(this));
    exec();
}

// The flag goes up before anything is closed, so a close event raised from here is accepted
// without calling onClose. Nothing lowers it again, so the host is not asked on later closes of
// this object either.
void frmAbout::unload() {
    m_unloading = true;
    reject();
    close();
}

// The host gets 0 for a close that came from the window system and 1 for one made by the program's
// own code. A false answer keeps the window open; with no callback set it closes.
void frmAbout::closeEvent(QCloseEvent* e) {
    if (m_unloading || !onClose || onClose(e->spontaneous() ? 0 : 1))
        e->accept();
    else
        e->ignore();
}

// Fills the whole window with the border colour, then lays the title bar over it one pixel in. The
// client widget hides the rest, which leaves the dark colour showing as a single line round the
// edge.
void frmAbout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect caption(kBorder, kBorder, width() - 2 * kBorder, kCaption);
    p.fillRect(caption, palette().color(QPalette::Active, QPalette::Highlight));
    p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // The text keeps 6 pixels clear at both ends of the title bar.
    p.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
}

void frmAbout::mousePressEvent(QMouseEvent* e) {
    // The title bar moves the window, as a window manager's would.
    if (e->button() == Qt::LeftButton && e->position().y() < kBorder + kCaption && windowHandle())
        windowHandle()->startSystemMove();
    // The press is passed on to the base class whether or not it started a move.
    QDialog::mousePressEvent(e);
}

}  // namespace zpeek
