#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "zPeek.h"

namespace zpeek {

// Looks once a second at the file on view and says in the status line when it grew, shrank, was
// rewritten, replaced or deleted; never reloads behind the user's back. F5 reads it again, and the
// notice goes with F5 or another file; a path F5 finds empty keeps the file shown, and the line says so.
class ChangeWatch : public QObject {
public:
    // say puts a line in the status bar (empty: clears it); busy tells when a search runs, whose own
    // line the notice waits for.
    ChangeWatch(zPeek& viewer, std::function<void(const QString&)> say, std::function<bool()> busy,
                std::function<std::string()> separator);

    // Looks now, as the timer does.
    void check();
    // F5: reads the file again, and clears its notice once nothing differs. (A notice about a file no
    // longer on view goes with the status line the host clears when another file is shown.)
    void reload();

private:
    void notice(const zPeek::FileChange& change);

    zPeek& m_viewer;
    std::function<void(const QString&)> m_say;
    std::function<bool()> m_busy;
    std::function<std::string()> m_separator;
    QTimer m_timer;
    bool m_noticed = false;          // the status line holds a notice
    std::uint64_t m_noticeOpen = 0;  // the open of the file it is about
    std::uint64_t m_goneOpen = 0;    // the open of a file F5 found its path empty for (0: none)
};

}  // namespace zpeek
