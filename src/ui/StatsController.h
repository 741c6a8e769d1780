#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ByteRange.h"
#include "PosixFileTable.h"
#include "RangeStats.h"

namespace zpeek {

class MessageBox;
class StatsPanel;
class StatusLine;
class frmEditor;
class zPeek;

// Wires Edit > Statistics to its panel: the byte statistics of the selected range, or of the whole file,
// worked out in the background with their progress in the status line; Esc stops them.
class StatsController : public QObject {
public:
    StatsController(zPeek& viewer, frmEditor& window, PosixFileTable& files, StatusLine& status,
                    MessageBox& messages, std::function<std::optional<RangeSpan>()> range,
                    std::function<std::string()> separator);
    ~StatsController() override;

    // Shows the panel and works the statistics out afresh; nothing without a file.
    void compute();
    void stop();
    bool running() const { return m_stats != nullptr; }
    // Called when the work starts or ends.
    std::function<void()> onRunning;

private:
    void poll();
    void end();

    zPeek& m_viewer;
    StatsPanel* m_panel;
    PosixFileTable& m_files;
    StatusLine& m_status;
    MessageBox& m_messages;
    std::function<std::optional<RangeSpan>()> m_range;
    std::function<std::string()> m_separator;
    PosixFileTable m_own;  // the work's own descriptor of the file on view
    std::unique_ptr<RangeStats> m_stats;
    QTimer m_timer;
    QString m_heading;
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace zpeek
