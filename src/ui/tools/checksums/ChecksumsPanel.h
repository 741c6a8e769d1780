#pragma once

#include <QDockWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zpeek {

// The checksums panel: CRC-32, MD5, SHA-1, SHA-256 and SHA-512 of the selection or the whole file, each
// with a box that chooses it and a button that copies it. It only shows what its host hands it.
class ChecksumsPanel : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kSums = 5;
    explicit ChecksumsPanel(QWidget* parent = nullptr);

    // What the sums are of ("Selection 0x10 – 0x1F (16 bytes)"), and the sums in the order above; empty
    // values while they are being worked out.
    void showSums(const QString& heading, const std::array<QString, kSums>& values);
    QString heading() const;
    QString value(int i) const;
    // The sums chosen, as a set of bits in the order above (bit 0: CRC-32).
    unsigned chosen() const;
    void setChosen(unsigned sums);
    // The user ticked or cleared a sum's box.
    std::function<void()> onChosen;
    // The user asked for the sums of the selection as it is now.
    std::function<void()> onCompute;

private:
    QLabel* m_heading = nullptr;
    std::array<QLineEdit*, kSums> m_values{};
    std::array<QPushButton*, kSums> m_copy{};
    std::array<QCheckBox*, kSums> m_use{};
};

}  // namespace zpeek
