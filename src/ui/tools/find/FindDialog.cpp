/*
 * Builds a dialog that turns the state of its fields into a FindRequest and is accepted only with
 * a usable pattern. The constructor fills the fields from the last request, and kindChanged fits
 * the offered patterns, the hint and the enabled options to the kind. Each Find button calls
 * choose, which either stores m_choice and accepts, or shows the error and leaves the dialog open
 * for another try. Box indexes are cast straight to FindKind, TextEncoding and NumberType, so the
 * items must stay in the order of those enumerators.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Cp437.h"

namespace zpeek {
namespace {

// Indexed by the current item of the kind box: one hint for each kind, in the same order.
const char* const kHints[] = {
    "Hex digits, spaces ignored; ?? stands for any byte, ? for any digit.",
    "Letters match either case unless Match case is on.",
    "Decimal, 0x hex, or a fraction for the float types.",
    "RE2's syntax over bytes: . is any byte, \\xNN a byte; matches as long as 64 KiB.",
};

// An item's index becomes the NumberType, so a type added here needs its enumerator at the same
// place.
const char* const kTypes[] = {"8-bit signed",  "8-bit unsigned",  "16-bit signed", "16-bit unsigned",
                              "32-bit signed", "32-bit unsigned", "64-bit signed", "64-bit unsigned",
                              "32-bit float",  "64-bit float"};

QComboBox* choices(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const char* item : items) box->addItem(item);
    return box;
}

}  // namespace

FindDialog::FindDialog(QWidget* parent, const FindRequest& last, History history, Check check)
    : QDialog(parent), m_history(std::move(history)), m_check(std::move(check)) {
    setWindowTitle("Find");
    setObjectName("FindDialog");
    auto* form = new QFormLayout(this);
    m_kind = choices(this, "FindKind", {"Hex with wildcards", "Text", "Number", "Regular expression"});
    form->addRow("&Kind:", m_kind);
    m_pattern = new QComboBox(this);
    m_pattern->setObjectName("FindPattern");
    m_pattern->setEditable(true);
    // By default Enter would add the typed text to the list, which is to hold only what m_history
    // returns.
    m_pattern->setInsertPolicy(QComboBox::NoInsert);
    m_pattern->setMinimumWidth(320);
    form->addRow("&Pattern:", m_pattern);
    m_hint = new QLabel(this);
    form->addRow(m_hint);
    m_encoding =
        choices(this, "FindEncoding", {"CP437, as the rows show it", "UTF-8", "UTF-16LE", "UTF-16BE"});
    form->addRow("&Encoding:", m_encoding);
    m_matchCase = new QCheckBox("Match &case", this);
    m_matchCase->setObjectName("FindMatchCase");
    form->addRow(m_matchCase);
    m_type = new QComboBox(this);
    m_type->setObjectName("FindType");
    for (const char* type : kTypes) m_type->addItem(type);
    form->addRow("&Type:", m_type);
    m_bigEndian = new QCheckBox("&Big-endian (most significant byte first)", this);
    m_bigEndian->setObjectName("FindBigEndian");
    form->addRow(m_bigEndian);
    m_aligned = new QCheckBox("Only at offsets that are a multiple of its si&ze", this);
    m_aligned->setObjectName("FindAligned");
    form->addRow(m_aligned);
    m_error = new QLabel(this);
    m_error->setObjectName("FindError");
    m_error->setWordWrap(true);
    m_error->setStyleSheet("color: #c00000");
    form->addRow(m_error);
    auto* buttons = new QDialogButtonBox(this);
    const struct {
        const char* caption;
        const char* name;
        FindChoice::Action action;
    } actions[] = {{"Find &Next", "FindNext", FindChoice::Action::Next},
                   {"Find Pre&vious", "FindPrevious", FindChoice::Action::Previous},
                   {"Find &All", "FindAllButton", FindChoice::Action::All}};
    for (const auto& a : actions) {
        // A button with the action role does not close the dialog by itself, so choose can keep it
        // open when the pattern is refused.
        QPushButton* button = buttons->addButton(a.caption, QDialogButtonBox::ActionRole);
        button->setObjectName(a.name);
        // Enter in the pattern field presses Find Next.
        button->setDefault(a.action == FindChoice::Action::Next);
        // The action is copied into the lambda, as the local array is gone by the time a button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, action = a.action] { choose(action); });
    }
    buttons->addButton(QDialogButtonBox::Close)->setObjectName("FindClose");
    // Close has the reject role, so it ends exec() without Accepted and ask returns nothing.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    m_kind->setCurrentIndex(static_cast<int>(last.kind));
    m_encoding->setCurrentIndex(static_cast<int>(last.encoding));
    m_matchCase->setChecked(last.matchCase);
    m_type->setCurrentIndex(static_cast<int>(last.type));
    m_bigEndian->setChecked(last.bigEndian);
    m_aligned->setChecked(last.aligned);
    // Called by hand, since the signal is connected only below, and a last kind at index 0 would
    // change nothing and emit no signal.
    kindChanged();
    m_pattern->setEditText(QString::fromStdString(last.text));
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
}

std::optional<FindChoice> FindDialog::ask() {
    // With the last pattern selected, typing replaces it and Enter repeats it.
    m_pattern->lineEdit()->selectAll();
    m_pattern->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return m_choice;
}

void FindDialog::kindChanged() {
    const auto kind = static_cast<FindKind>(m_kind->currentIndex());
    // clear() empties the edit field too, and the first item added to an empty box becomes its
    // text. What was typed is therefore kept here and put back after the list is filled.
    const QString text = m_pattern->currentText();
    m_pattern->clear();
    if (m_history)
        for (const std::string& pattern : m_history(kind))
            m_pattern->addItem(QString::fromStdString(pattern));
    m_pattern->setEditText(text);
    m_hint->setText(kHints[m_kind->currentIndex()]);
    // A disabled option keeps its value, which choose still copies into the request and which is
    // there again when the kind is switched back.
    m_encoding->setEnabled(kind == FindKind::Text);
    m_matchCase->setEnabled(kind == FindKind::Text);
    m_type->setEnabled(kind == FindKind::Number);
    m_bigEndian->setEnabled(kind == FindKind::Number);
    m_aligned->setEnabled(kind == FindKind::Number);
    m_error->clear();
}

void FindDialog::choose(FindChoice::Action action) {
    FindRequest r;
    r.kind = static_cast<FindKind>(m_kind->currentIndex());
    // Kept apart from r.text, which may become CP437 bytes below; the history gets the text as
    // typed, in UTF-8.
    const QString typed = m_pattern->currentText();
    r.text = typed.toStdString();
    r.encoding = static_cast<TextEncoding>(m_encoding->currentIndex());
    r.matchCase = m_matchCase->isChecked();
    r.type = static_cast<NumberType>(m_type->currentIndex());
    r.bigEndian = m_bigEndian->isChecked();
    r.aligned = m_aligned->isChecked();
    std::string wrong;
    if (r.kind == FindKind::Text && r.encoding == TextEncoding::Cp437) {
        // The search compares file bytes, so the text is turned into the rows' set: an é becomes
        // the one byte 0x82, not UTF-8's two. The loop then takes each character there and back,
        // and one that does not return as itself has no byte in the set.
        r.text = unicodeToCp437(typed);
        // The rows' set lacks some characters; a text with one would look for what was not typed.
        for (const QChar c : typed)
            if (cp437ToUnicode(unicodeToCp437(QString(c))) != QString(c)) {
                wrong = "The rows' character set (CP437) has no " + QString(c).toStdString() +
                        ": choose UTF-8 or UTF-16 for it";
                // The first such character is enough for the message.
                break;
            }
    }
    // Text already refused skips m_check and carries its message in an empty pattern, so both
    // kinds of refusal are shown the same way below.
    FindPattern made = wrong.empty() && m_check ? m_check(r) : FindPattern{std::nullopt, nullptr, wrong};
    if (!made.usable()) {
        m_error->setText(QString::fromStdString(made.error));
        return;
    }
    // Set before accept(), which lets exec() return to ask, where m_choice is read. The pattern is
    // moved only after its error was looked at.
    m_choice = {r, typed.toStdString(), std::move(made), action};
    accept();
}

}  // namespace zpeek
