#pragma once

#include "CommonDialog.h"

namespace zpeek {

class frmEditor;

// The Edit menu (Copy, Paste, by item index) and the Settings menu (Font, BackColor, ForeColor).
// A cancelled dialog changes nothing.
class EditCommands {
public:
    EditCommands(frmEditor& window, CommonDialog& dialog) : m_window(window), m_dialog(dialog) {}

    void mnuEditItem(int index);
    void mnuFontSizesItem();
    void mnuBackColorItem();
    void mnuForeColorItem();

private:
    void copy();
    void paste();
    bool chooseColor();

    frmEditor& m_window;
    CommonDialog& m_dialog;
};

}  // namespace zpeek
