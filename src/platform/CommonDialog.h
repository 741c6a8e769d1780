#pragma once

#include <string>

#include "ViewSurface.h"

namespace zpeek {

// The open, font and colour dialogs as one component with properties that persist between uses:
// each Show reads the properties it needs and, on a choice, writes the result back. A Show returns
// false when the user cancels, and then changes no property.
class CommonDialog {
public:
    virtual ~CommonDialog() = default;

    // Description and pattern pairs separated by "|", e.g. "All Files (*.*)|*|Text Files (*.txt)|*.txt".
    std::string Filter;
    int FilterIndex = 1;  // 1-based pair shown first
    std::string InitDir;  // the folder the open dialog starts in; its own choice when empty
    std::string FileName;
    std::string DialogTitle;  // the open dialog's title; "Open" when empty
    bool CancelError = false;
    int Flags = 0;
    double FontSize = 0;
    std::string FontName;
    Rgb Color{0, 0, 0};

    virtual bool ShowOpen() = 0;
    virtual bool ShowFont() = 0;
    virtual bool ShowColor() = 0;
};

}  // namespace zpeek
