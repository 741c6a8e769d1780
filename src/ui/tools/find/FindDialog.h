#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FindPattern.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace zpeek {

// What Locate > Find was asked for: the pattern and its kind, and what to do with it.
struct FindChoice {
    enum class Action { Next, Previous, All };
    FindRequest request;  // a CP437 text already in the rows' bytes
    std::string typed;    // the pattern as typed (UTF-8), as the history keeps it
    FindPattern pattern;  // the request made into a pattern that can be used
    Action action = Action::Next;
};

// Locate > Find's question: a pattern's kind (hex with wildcards, text, number), the pattern with the
// last ones of its kind offered again, the kind's options, and Find Next, Find Previous or Find All. A
// pattern check refuses says what is wrong in the dialog, which stays open.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    using History = std::function<std::vector<std::string>(FindKind)>;
    using Check = std::function<FindPattern(const FindRequest&)>;  // the pattern, or what is wrong

    FindDialog(QWidget* parent, const FindRequest& last, History history, Check check);
    // Runs the dialog; nothing when the user closes it.
    std::optional<FindChoice> ask();

private:
    void kindChanged();
    void choose(FindChoice::Action action);

    History m_history;
    Check m_check;
    QComboBox* m_kind = nullptr;
    QComboBox* m_pattern = nullptr;
    QLabel* m_hint = nullptr;
    QComboBox* m_encoding = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QComboBox* m_type = nullptr;
    QCheckBox* m_bigEndian = nullptr;
    QCheckBox* m_aligned = nullptr;
    QLabel* m_error = nullptr;
    FindChoice m_choice;
};

}  // namespace zpeek
