/*
 * Compares the file on view with another, byte x of this one against byte x + m_delta of the
 * other, through a handle table of its own where 1 is the file on view and 2 the other.
 * compareWith() opens the pair, after which heading, page marks and the count are filled in that
 * order; a new offset, F5 or a new length goes through the same three again. m_compare is null
 * when nothing is compared, and nearly every entry point tests it first. The count and the walk to
 * a difference are separate tasks that work from m_compare and m_delta, so both are stopped before
 * either is replaced.
 */
#include "CompareController.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "ComparePanel.h"
#include "DifferencesCsv.h"
#include "DifferencesPanel.h"
#include "PosixSaveTarget.h"
#include "RowText.h"
#include "Services.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "WholeFile.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// The divisor for the slice length in recount(), not a limit on slices: where the compared range
// runs past this file's end there are more of them.
constexpr std::int64_t kMapSlices = 1024;
constexpr std::size_t kListedBytes = 8;  // of each side, beside a listed run
const char kNothingCompared[] = "Nothing is compared: File > Compare With... chooses a file to compare with";
const char kExportOverViewed[] = "The list was not exported: that is the file on view.";

QString hex(std::int64_t v) {
    return QString::fromStdString(signedHex(v));
}

// "1,234 (0x4D2)"
QString offsetText(std::int64_t v, const std::string& sep) {
    return QString::fromStdString(countText(v, sep)) + " (" + hex(v) + ")";
}

QString countOf(std::int64_t n, const char* one, const char* many, const std::string& sep) {
    return QString::fromStdString(countText(n, sep)) + " " + (n == 1 ? one : many);
}

// A number as the user types it: decimal, or hex after 0x, either with a sign.
std::optional<std::int64_t> parseDelta(const std::string& text) {
    // strtoll() leaves errno alone when it succeeds, so an old error has to be cleared before the
    // test below means anything.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    // No digits at all leaves end at the start of the text; a number too large for the type sets
    // errno. Either way there is no offset.
    if (errno != 0 || end == text.c_str()) return std::nullopt;
    while (*end == ' ') ++end;
    // Spaces after the number are let through, but anything else refuses the whole text: "3 "
    // gives 3, "3x" gives nothing.
    if (*end != '\0') return std::nullopt;
    return v;
}

}  // namespace

CompareController::CompareController(const ToolContext& tools)
    : m_tools(tools), m_count(tools), m_step(tools), m_folder(tools) {
    frmEditor& window = tools.window;
    m_panel =
        new ComparePanel(&window, {window.action("mnuPreviousDifference"), window.action("mnuNextDifference"),
                                   window.action("mnuShiftOtherBack"), window.action("mnuShiftOtherOn"),
                                   window.action("mnuCompareOffset"), window.action("mnuRealign"),
                                   window.action("mnuDifferences")});
    m_list = new DifferencesPanel(&window);
    window.addPanel(m_panel, Qt::BottomDockWidgetArea);
    window.addPanel(m_list);
    // The box starts with the offset in force, so that it can be adjusted rather than typed anew.
    // A cancelled box gives nothing, which askForDelta() tells apart from an empty text: that one
    // is refused with a message.
    askDelta = [this, &window]() -> std::optional<std::string> {
        bool ok = false;
        const QString text = QInputDialog::getText(&window, "Compare Offset",
                                                   "Compare this file's byte x with the other file's byte x "
                                                   "+ offset.\nOffset (negative or 0x hex too):",
                                                   QLineEdit::Normal, QString::number(m_delta), &ok);
        if (!ok) return std::nullopt;
        return text.trimmed().toStdString();
    };
    askExportPath = [this, &window]() -> std::optional<std::string> {
        // Paths are kept as the file system's bytes and turned into text only for Qt, here and
        // back again below.
        const QString folder = QFile::decodeName(m_folder.start().c_str());
        const QString path = QFileDialog::getSaveFileName(
            &window, "Export Differences", folder.isEmpty() ? "differences.csv" : folder + "/differences.csv",
            "CSV files (*.csv)");
        if (path.isEmpty()) return std::nullopt;
        return QFile::encodeName(path).toStdString();
    };
    // Without askPath set, or when it gives nothing, the command does nothing and a comparison
    // under way goes on.
    connect(window.action("mnuCompareWith"), &QAction::triggered, this, [this] {
        if (const auto path = askPath ? askPath() : std::nullopt) compareWith(*path);
    });
    connect(window.action("mnuNextDifference"), &QAction::triggered, this, [this] { step(true); });
    connect(window.action("mnuPreviousDifference"), &QAction::triggered, this, [this] { step(false); });
    connect(window.action("mnuShiftOtherBack"), &QAction::triggered, this, [this] { shift(-1); });
    connect(window.action("mnuShiftOtherOn"), &QAction::triggered, this, [this] { shift(1); });
    connect(window.action("mnuCompareOffset"), &QAction::triggered, this, [this] { askForDelta(); });
    connect(window.action("mnuRealign"), &QAction::triggered, this, [this] { realign(); });
    connect(window.action("mnuDifferences"), &QAction::triggered, this, [this] {
        if (!comparing()) return;
        m_list->show();
        m_list->raise();
    });
    // Closing the panel ends the comparison, so nothing goes on being counted or watched behind a
    // closed panel.
    m_panel->onClosed = [this] { end(); };
    // A run holds a start and a length, while land() takes a start and the offset just past the
    // end.
    m_list->onPick = [this](const FileCompare::Run& run) { land(run.offset, run.offset + run.length); };
    m_list->onExport = [this] { exportCsv(); };
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, [this] { watch(); });
}

CompareController::~CompareController() = default;

// Starts a comparison at offset 0; true when it is under way. Without a file on view a comparison
// already running is left as it was, but a failure to open ends it.
bool CompareController::compareWith(const std::string& path) {
    if (!lengthOnView(m_tools.viewer)) {
        m_tools.status.say("Open a file first: it is compared with the one chosen then");
        return false;
    }
    // Both are set before open(), which builds the comparison with m_delta; m_path is kept because
    // pageShown() opens the same file again from it.
    m_delta = 0;
    m_path = path;
    if (!open(path)) return false;
    m_panel->show();
    m_watch.start();
    showHeading();
    showPage();
    recount();
    return true;
}

// Opens both files afresh and builds the comparison at the present m_delta, which is why F5 keeps
// the offset. On failure it calls end(), so callers have only to return. It fills nothing in on
// the panels: heading, page and count are left to the caller.
bool CompareController::open(const std::string& path) {
    m_count.stop();
    m_step.stop();
    if (!openOwn(m_own, m_tools.files, m_tools.viewer)) {
        end();
        return false;
    }
    // Handle 2 may not be open yet, as on the first comparison; the error from closing it then
    // means nothing.
    try {
        m_own.close(2);
    } catch (const FileError&) {
    }
    try {
        m_own.open(2, path);
        // The stamp is taken as soon as the file is open: watch() measures later changes against
        // it.
        m_stamp = stampOf(m_own, 2);
        m_compare = std::make_unique<FileCompare>(m_own, 1, 2, m_delta);
    } catch (const FileError& e) {
        m_tools.messages.show("The file to compare with could not be opened: " + path + "\n" + e.what(),
                              MessageIcon::Exclamation, "Compare With");
        end();
        return false;
    }
    // A fresh opening has its own changes to report, so watch() may speak once more.
    m_noticed = false;
    m_for = viewedFile(m_tools.viewer);
    return true;
}

// Puts everything back to the state with nothing compared. It can be called at any point, also
// twice or after an opening that got only half way: each step allows for there being nothing to
// undo.
void CompareController::end() {
    m_count.stop();
    m_step.stop();
    m_watch.stop();
    // Only after the tasks have stopped, since the walk's steps use m_compare without testing it.
    m_compare.reset();
    m_for.reset();
    m_counted = false;
    m_all = {};
    try {
        m_own.close(2);
    } catch (const FileError&) {
    }
    m_tools.window.markDifferences({});
    m_panel->page()->showBytes({}, {});
    m_list->showRuns({}, nullptr);
    m_list->showCount("Nothing is compared");
    m_list->hide();
    // Hidden only if still on view, as end() also runs from the panel's own closing.
    if (m_panel->isVisible()) m_panel->hide();
    if (onSlices) onSlices({});
}

// The compared file's identity, which exportCsv() hands on so that the export does not write over
// it; empty with no comparison.
std::vector<FileId> CompareController::filesRead() {
    if (!m_compare) return {};
    try {
        return {m_own.identity(2)};
    } catch (const FileError&) {
        return {};
    }
}

// Whether any byte would lie against another at this offset. The lengths are asked anew each time,
// and a length that cannot be had counts as no.
bool CompareController::allows(std::int64_t delta) {
    try {
        return FileCompare::allows(delta, m_own.length(1), m_own.length(2));
    } catch (const FileError&) {
        return false;
    }
}

void CompareController::shift(std::int64_t by) {
    if (!comparing()) return;
    std::int64_t delta = 0;
    // The sum is checked for overflow before allows() sees it; at the limit the offset stays where
    // it was.
    if (__builtin_add_overflow(m_delta, by, &delta) || !allows(delta)) {
        m_tools.status.say(
            "The offset goes no further: past it no byte of one file lies against the other's");
        return;
    }
    setDelta(delta);
}

// Moves the comparison to another offset without opening the files again. An offset that is not
// allowed changes nothing and is not reported, so shift() and askForDelta() test it themselves
// first to be able to say why.
void CompareController::setDelta(std::int64_t delta) {
    if (!m_compare || !allows(delta)) return;
    // Both tasks were begun for the old offset and use the object replaced below, so they stop
    // first.
    m_count.stop();
    m_step.stop();
    m_delta = delta;
    m_compare = std::make_unique<FileCompare>(m_own, 1, 2, m_delta);
    showHeading();
    showPage();
    recount();
}

// Decides what a newly shown page means for the comparison. With opens going from 4 to 5 and
// reloads staying at 2, another file was opened and the comparison ends; with reloads going to 3
// as well, it was F5 and both files are read again. When nothing but the page has changed, only
// the page is compared.
void CompareController::pageShown(const ViewedFile& now) {
    if (!m_compare) return;
    if (now.length < 0) {
        end();
        return;
    }
    // Another file on view ends the comparison, as it clears every panel; F5 (which opens the file at the
    // path anew where another was put there) or a new length reads both files again.
    if (m_for && m_for->opens != now.opens && m_for->reloads == now.reloads) {
        end();
        m_tools.status.say(
            "The comparison ended: another file is on view (File > Compare With... starts one)");
        return;
    }
    if (!m_for || !(*m_for == now)) {
        // open() stores the new state in m_for, so the next page of the same file does not start
        // another count.
        if (!open(m_path)) return;
        showHeading();
        recount();
    }
    showPage();
}

std::optional<std::int64_t> CompareController::pageStart() const {
    return m_tools.viewer.offsetOf(0);
}

// Compares just the page on view, apart from the count, so its marks are right while the count is
// still running or after it was stopped.
void CompareController::showPage() {
    const auto start = pageStart();
    if (!m_compare || !start) return;
    try {
        FileCompare::Page page = m_compare->page(*start, kPageSize);
        // The rows show only this file's bytes: a byte it lacks is marked in the panel alone.
        std::vector<bool> rows = page.differ;
        // A negative value in mine stands for a byte this file does not have. In a page where this
        // file ends after 20 bytes and the other goes on, entry 20 differs for the panel but is
        // not marked in the window.
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = rows[i] && page.mine[i] >= 0;
        m_tools.window.markDifferences(rows);
        // The page's vectors are moved away here, so the rows had to be copied out of differ
        // before.
        m_panel->page()->showBytes(std::move(page.other), std::move(page.differ));
    } catch (const ReadError& e) {
        // Marks left from the page before would lie on the wrong bytes, so both views are cleared.
        m_tools.window.markDifferences({});
        m_panel->page()->showBytes({}, {});
        m_tools.status.say("The page could not be compared: reading failed at offset " +
                           offsetText(e.offset(), m_tools.separator()));
    }
}

void CompareController::showHeading() {
    std::int64_t length = -1;
    try {
        length = m_own.length(2);
    } catch (const FileError&) {
    }
    const std::string sep = m_tools.separator();
    QString text =
        "Compared with " + QFile::decodeName(m_path.c_str()) + ", " + countOf(length, "byte", "bytes", sep);
    // The sign is written apart from the number: an offset of -3 reads "its x - 3", not "x + -3".
    text += m_delta == 0 ? QString(", at the same offsets")
                         : QString(", this file's byte x against its x %1 %2")
                               .arg(m_delta < 0 ? "-" : "+")
                               .arg(QString::fromStdString(groupedNumber(std::abs(m_delta), sep)));
    m_panel->showHeading(text);
}

// The whole result, or nothing while the count runs and after it was stopped or failed: m_counted
// is set only by showCounts(), though a stopped count leaves its partial figures in m_all.
std::optional<FileCompare::Differences> CompareController::counted() const {
    if (!m_counted) return std::nullopt;
    return m_all;
}

// Starts the count over from nothing. The results are cleared first, so neither counted() nor the
// export can give figures of an earlier offset or file while the new count runs.
void CompareController::recount() {
    m_count.stop();
    if (!m_compare) return;
    const FileCompare& compare = *m_compare;
    m_all = {};
    m_counted = false;
    FileCompare::Differences all;
    const std::int64_t length = m_for ? std::max<std::int64_t>(1, m_for->length) : 1;
    // Rounded up, and at least one byte: a file of 5000 bytes gets slices of 6023 / 1024 = 5
    // bytes. If the comparison ends at 6000, the line below makes 1200 of them.
    all.sliceLength = std::max<std::int64_t>(1, (length + kMapSlices - 1) / kMapSlices);
    all.slices.assign(static_cast<std::size_t>((compare.end() + all.sliceLength - 1) / all.sliceLength),
                      false);
    // Taken before the first byte is read, so that a change at any time during the count shows up
    // in changedWhileCounted().
    m_countStamps = stamps();
    try {
        // The count reads through descriptors of its own, on threads of its own.
        for (const int no : {1, 2}) {
            try {
                m_countFiles.close(no);
            } catch (const FileError&) {
            }
            m_countFiles.openSame(no, m_own, no);
        }
        m_counter = std::make_unique<CompareCount>(m_countFiles, 1, 2, m_delta, std::move(all));
    } catch (const FileError& e) {
        failed("The differences", -1, QString::fromStdString(e.what()));
        return;
    }
    m_panel->showCount("Counting the differences... (Esc stops)");
    m_list->showCount(m_panel->count());
    m_list->showRuns({}, nullptr);
    if (onSlices) onSlices({});
    RangeTask::Work work;
    work.name = "Differences";
    work.total = compare.end() - compare.begin();
    work.interval = std::chrono::milliseconds(5);  // the slices only look at how the count goes
    // Called again and again until it returns true. It reads nothing itself: the counter works on
    // its threads, and this only asks whether it has finished and fetches the result or the error.
    work.step = [this](RangeTask::Clock::time_point) {
        if (!m_counter->finished()) return false;
        if (const std::exception_ptr error = m_counter->error()) {
            try {
                std::rethrow_exception(error);
            } catch (const ReadError& e) {
                // The task's failed callback is given only a text, so the offset is put aside here
                // before the error goes on.
                m_readErrorAt = e.offset();
                throw;
            }
        }
        m_all = m_counter->take();
        m_counter.reset();
        return true;
    };
    // The last step drops the counter, so progress may be asked for when there is none.
    work.done = [this] { return m_counter ? m_counter->done() : 0; };
    // The length is the one the slices were cut by, not the one at the end of the count.
    work.finished = [this, length] { showCounts(length); };
    work.failed = [this](const QString& why) {
        m_counter.reset();
        m_panel->showCount("Not counted: a file could not be read");
        m_list->showCount(m_panel->count());
        failed("The differences", m_readErrorAt, why);
    };
    work.stopped = [this] {
        if (m_counter) {
            // The threads are stopped before the figures are taken. They are shown as a count so
            // far, but m_counted stays false, so they cannot be exported.
            m_counter->stop();
            m_all = m_counter->take();
            m_counter.reset();
        }
        const QString text =
            "Counting stopped before the end: " + countOf(m_all.runs, "run", "runs", m_tools.separator()) +
            " so far";
        m_panel->showCount(text);
        m_list->showCount(text);
        m_tools.status.say("Counting the differences stopped");
    };
    m_count.start(std::move(work));
}

// A file whose stamp cannot be had keeps the default one, so one failure does not lose the other's
// stamp.
std::array<FileStamp, 2> CompareController::stamps() {
    std::array<FileStamp, 2> both{};
    for (int no = 1; no <= 2; ++no) {
        try {
            both[static_cast<std::size_t>(no - 1)] = stampOf(m_own, no);
        } catch (const FileError&) {
        }
    }
    return both;
}

// Compares the stamps with those from before the count. A negative length now counts as a change
// even if it was negative then too, since nothing is known of the file.
bool CompareController::changedWhileCounted() {
    const auto now = stamps();
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].length != m_countStamps[i].length || now[i].modified != m_countStamps[i].modified ||
            now[i].length < 0)
            return true;
    return false;
}

void CompareController::showCounts(std::int64_t length) {
    m_counted = true;
    const std::string sep = m_tools.separator();
    QString text;
    // The bytes read may be of before and after a change: the figure is not of the files as they are.
    if (changedWhileCounted()) text = "Out of date, a file changed while it was counted (F5 counts again): ";
    if (m_all.runs == 0) {
        text += "No differences: the files are equal where they are compared";
    } else {
        text += countOf(m_all.runs, "run", "runs", sep) + " of differing bytes, " +
                countOf(m_all.bytes, "byte differs", "bytes differ", sep);
        if (m_all.runs > static_cast<std::int64_t>(m_all.listed.size()))
            text += ", the first " +
                    countOf(static_cast<std::int64_t>(m_all.listed.size()), "listed", "listed", sep);
    }
    m_panel->showCount(text);
    m_list->showCount(text);
    m_tools.status.say(text);
    // The list calls this for a run's text, perhaps after the comparison has ended, so m_compare
    // is tested at each call. It reads only the first few bytes of each side, however long the
    // run.
    m_list->showRuns(m_all.listed, [this](const FileCompare::Run& run) {
        if (!m_compare) return QString();
        try {
            const FileCompare::Page page = m_compare->page(
                run.offset, static_cast<std::size_t>(std::min<std::int64_t>(run.length, kListedBytes)));
            return QString::fromStdString("this " + bytesText(page.mine) + " | other " +
                                          bytesText(page.other) + fieldText(run.offset));
        } catch (const FileError&) {
            return QString();
        }
    });
    if (onSlices) onSlices(markedSlices(length));
}

// Turns the slices that hold a difference into (start, length) pairs within this file, joining
// neighbours. With slices of 5 bytes and numbers 0, 1 and 3 marked, the result is (0, 10) and (15,
// 5). The length is at least 1, as recount() sees to, so no start falls below 0.
std::vector<std::pair<std::int64_t, std::int64_t>> CompareController::markedSlices(
    std::int64_t length) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> slices;
    for (std::size_t i = 0; i < m_all.slices.size(); ++i) {
        if (!m_all.slices[i]) continue;
        // A difference past this file's end shows at its end.
        const std::int64_t at = std::min(static_cast<std::int64_t>(i) * m_all.sliceLength, length - 1);
        // Cut at the file's end: in a file of 5000 bytes, a slice that would start at 5500 is
        // moved to 4999 and given a length of 1.
        const std::int64_t n = std::min(m_all.sliceLength, length - at);
        if (!slices.empty() && slices.back().first + slices.back().second >= at)
            slices.back().second = std::max(slices.back().second, at + n - slices.back().first);
        else
            slices.emplace_back(at, n);
    }
    return slices;
}

void CompareController::failed(const QString& what, std::int64_t offset, const QString& why) {
    toolFailed(m_tools, what.toStdString(),
               ("reading failed at offset " + offsetText(offset, m_tools.separator()) + " (" + why + ")")
                   .toStdString(),
               "Compare");
}

// Starts a task that looks for the nearest run of differing bytes and goes to it. It does not use
// the count's list, so it also works before the count is done and for runs that were not listed.
void CompareController::step(bool forward) {
    if (!m_compare) {
        m_tools.status.say(kNothingCompared);
        return;
    }
    const auto start = pageStart();
    if (!start) return;
    // From the run selected; with none, from the page on view, whose own runs count either way: Next from
    // its start, Previous from its end.
    const auto range = m_tools.range();
    const std::int64_t from = forward ? (range ? range->start + range->length : *start)
                                      : (range ? range->start : *start + kPageSize);
    // Shared by the callbacks below, which run after this method has returned: the steps move it
    // on, the progress reads it and the end takes the run from it.
    auto walk = std::make_shared<Walk>();
    walk->at = from;
    RangeTask::Work work;
    work.name = forward ? "Next difference" : "Previous difference";
    work.total = forward ? m_compare->end() - from : from - m_compare->begin();
    work.step = [this, walk, forward](RangeTask::Clock::time_point deadline) {
        try {
            return walkOn(*walk, forward, deadline);
        } catch (const ReadError& e) {
            m_readErrorAt = e.offset();
            throw;
        }
    };
    work.done = [walk, from, forward] { return forward ? walk->at - from : from - walk->at; };
    work.finished = [this, walk, forward] {
        if (!walk->found) {
            m_tools.status.say(forward ? "No difference after this point"
                                       : "No difference before this point");
            return;
        }
        // Going forward, found is the run's first byte and edge the offset just past its last,
        // which is what land() takes.
        if (forward) {
            land(*walk->found, walk->edge);
        } else {
            // The run found going back: from after the agreeing byte before it (or the first compared).
            const std::int64_t last = *walk->found;
            // With found at 20 and edge at 15 the run is 16 to 20, handed on as (16, 21). If no
            // agreeing byte turned up, edge still equals found and the run begins where the
            // comparison does.
            const std::int64_t first = walk->edge < last ? walk->edge + 1 : m_compare->begin();
            land(first, last + 1);
        }
    };
    work.failed = [this](const QString& why) { failed("The next difference", m_readErrorAt, why); };
    work.stopped = [this] { m_tools.status.say("The search for a difference stopped"); };
    m_step.start(std::move(work));
}

// One turn of the walk; true when it is over. Until found is set it looks for a differing byte,
// from then on for an agreeing one, and a search cut off by the deadline goes on from reached next
// time. Forward from 50 with bytes 100 to 103 differing, one turn sets found to 100 and a later
// one edge to 104. If the walk ends with found empty, there was no difference.
bool CompareController::walkOn(Walk& walk, bool forward, RangeTask::Clock::time_point deadline) {
    FileCompare& c = *m_compare;
    std::int64_t reached = 0;
    if (forward) {
        // The first differing byte, then the first agreeing one after it.
        const auto x = c.firstWhere(walk.at, !walk.found, deadline, reached);
        if (x && !walk.found) {
            walk.found = walk.at = *x;
            return false;
        }
        walk.at = reached;
        if (x) walk.edge = *x;
        // The run reaches the end of what is compared, so no agreeing byte closes it.
        if (!x && reached >= c.end()) walk.edge = c.end();
        return x || reached >= c.end();
    }
    // The last differing byte, then the last agreeing one before it.
    const auto x = c.lastWhere(walk.at, !walk.found, deadline, reached);
    if (x && !walk.found) {
        // Setting edge to the same byte marks that no agreeing one is known yet; step() relies on
        // this when the run reaches back to the start.
        walk.found = walk.edge = walk.at = *x;
        return false;
    }
    walk.at = reached;
    if (x) walk.edge = *x;  // the run begins after it
    return x || reached <= c.begin();
}

// Shows and selects the run from start up to, not including, end. These are offsets in this file
// but may lie outside it, where only the other file has bytes. The length is asked afresh, as the
// file may have changed since the run was found.
void CompareController::land(std::int64_t start, std::int64_t end) {
    const auto length = lengthOnView(m_tools.viewer);
    if (!length) return;
    const std::string sep = m_tools.separator();
    if (start >= *length || end <= 0) {
        // Past this file's end, or before its start, only the other file has bytes: the last or the first
        // page shows where they lie against this file.
        const bool before = end <= 0;
        if (before)
            m_tools.viewer.FirstPage();
        else
            m_tools.viewer.LastPage();
        m_tools.status.say(QString(before ? "Before this file's start" : "Past this file's end") +
                           " the other file has " + countOf(end - start, "byte", "bytes", sep) +
                           " more, from offset " + offsetText(start, sep));
        return;
    }
    // The selection is clipped to this file while the message gives the whole run: for -2 to 3 it
    // selects 3 bytes from 0 and speaks of 5 bytes at -2. The field is looked up at the clipped
    // start, as a negative offset has none.
    const std::int64_t from = std::max<std::int64_t>(0, start);
    if (onGoTo) onGoTo(from, std::min(end, *length) - from);
    m_tools.status.say("A difference of " + countOf(end - start, "byte", "bytes", sep) + " at offset " +
                       offsetText(start, sep) + QString::fromStdString(fieldText(from)));
}

// Starts with " in " so that it can be put straight after an offset; empty when no lookup is set
// or no field lies there.
std::string CompareController::fieldText(std::int64_t offset) const {
    if (!fieldAt || offset < 0) return {};
    const auto field = fieldAt(offset);
    return field ? " in " + *field : std::string();
}

void CompareController::realign() {
    const auto start = pageStart();
    if (!m_compare || !start) return;
    std::optional<std::int64_t> shift;
    try {
        shift = m_compare->realign(*start);
    } catch (const ReadError& e) {
        failed("The realignment", e.offset(), QString::fromLocal8Bit(e.what()));
        return;
    }
    if (!shift) {
        m_tools.status.say(
            "No offset within 64 KiB either way brings the files in step after this page's first difference");
        return;
    }
    // The shift found is relative to the offset in force, so it is added: 3 with a shift of 5
    // becomes 8. The message below reads m_delta after the change.
    setDelta(m_delta + *shift);
    m_tools.status.say(
        QString("Realigned: the other file is shifted by %1, to offset %2").arg(*shift).arg(m_delta));
}

// A cancelled box says nothing, while a text that is no number and an offset that leaves nothing
// to compare each get a message of their own; all three leave the comparison as it was.
void CompareController::askForDelta() {
    if (!m_compare) {
        m_tools.status.say(kNothingCompared);
        return;
    }
    const auto text = askDelta ? askDelta() : std::nullopt;
    if (!text) return;
    const auto delta = parseDelta(*text);
    if (!delta) {
        m_tools.messages.show("The offset is a whole number of bytes, such as 3, -3 or 0x10: " + *text,
                              MessageIcon::Exclamation, "Compare Offset");
        return;
    }
    if (!allows(*delta)) {
        m_tools.messages.show("Nothing would be compared: the offset is larger than both files: " + *text,
                              MessageIcon::Exclamation, "Compare Offset");
        return;
    }
    setDelta(*delta);
}

// Writes the listed runs, which may be fewer than were counted, and only after a count that ran to
// its end. The file on view and the compared one are both passed to the save as files it must not
// write over.
void CompareController::exportCsv() {
    if (!m_compare || !m_counted) return;
    const auto path = askExportPath ? askExportPath() : std::nullopt;
    if (!path) return;
    // Noted before the write, so the folder is remembered even if writing fails.
    m_folder.used(*path);
    try {
        PosixSaveTarget target;
        saveWhole(target, m_tools.files, m_tools.viewer.state().FileNo, *path,
                  differencesCsv(*m_compare, m_all.listed), kExportOverViewed, filesRead());
    } catch (const SaveRefused& e) {
        m_tools.messages.show(e.what(), MessageIcon::Exclamation, "Export Differences");
        return;
    } catch (const FileError&) {
        m_tools.messages.show("The differences could not be written to " + *path + ".",
                              MessageIcon::Exclamation, "Export Differences");
        return;
    }
    m_tools.status.say("The listed differences were exported to " + QFile::decodeName(path->c_str()));
}

void CompareController::watch() {
    if (!m_compare || m_noticed) return;
    const StampChange change = changeSince(m_own, 2, m_path, m_stamp);
    if (change == StampChange::None) return;
    // Said once for each opening: the timer runs every second and would otherwise repeat the
    // notice over whatever the status line shows. open() clears the flag.
    m_noticed = true;
    const QString path = QFile::decodeName(m_path.c_str());
    m_tools.status.say(change == StampChange::Deleted
                           ? "The compared file " + path + " is gone from its path: F5 reads both again"
                       : change == StampChange::Replaced
                           ? "Another file is at the compared file's path " + path + ": F5 reads both again"
                           : "The compared file " + path + " has changed: F5 reads both again");
}

}  // namespace zpeek
