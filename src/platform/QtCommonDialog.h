#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "CommonDialog.h"

namespace zpeek {

// The common dialog over QFileDialog, QFontDialog and QColorDialog.
class QtCommonDialog : public CommonDialog {
public:
    explicit QtCommonDialog(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    bool ShowOpen() override;
    bool ShowFont() override;
    bool ShowColor() override;

    // The Filter as Qt name filters: each description followed by its pattern in parentheses.
    static QStringList nameFilters(const std::string& filter);

private:
    QPointer<QWidget> m_parent;
};

}  // namespace zpeek
