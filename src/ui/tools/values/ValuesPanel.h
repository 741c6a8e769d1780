#pragma once

#include <QDockWidget>
#include <functional>
#include <string>
#include <vector>

#include "ByteValues.h"

class QCheckBox;
class QLabel;
class QTableWidget;

namespace zpeek {

// The data inspector: what the bytes at the selected position mean as numbers, a character and a time.
// It only shows what its host hands it.
class ValuesPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit ValuesPanel(QWidget* parent = nullptr);

    // Shows the values of the bytes at a position; heading names it ("Offset 0x1F4 (500)").
    void showValues(const QString& heading, const std::vector<ByteValue>& values);
    // Shows that no byte is selected.
    void showNothing();
    bool bigEndian() const;
    // Sets the byte order switch, as the user would.
    void setBigEndian(bool on);
    // Called when the byte order switch changes.
    std::function<void()> onByteOrder;
    // Called when the user closes the panel by its own button (not when its tab goes behind another).
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* m_heading = nullptr;
    QCheckBox* m_bigEndian = nullptr;
    QTableWidget* m_table = nullptr;
};

}  // namespace zpeek
