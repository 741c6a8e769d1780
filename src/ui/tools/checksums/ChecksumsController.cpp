/*
 * Works out the chosen checksums of a range in slices and keeps them for as long as they fit the
 * file and range. compute compares the request with m_shown, builds m_sums for the missing sums
 * alone and hands the task hooks that step it and store the outcome. Choices travel as a bit mask
 * in which bit i is the panel's sum i. m_shown must be set while a task runs, because the hooks
 * write through it.
 */
#include "ChecksumsController.h"

#include <QAction>
#include <string>

#include "ChecksumsPanel.h"
#include "PosixFileTable.h"
#include "RangeChecksums.h"
#include "SettingsStore.h"
#include "StatusLine.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// One bit for each sum: five sums give binary 11111, which is 31.
constexpr unsigned kAllSums = (1u << ChecksumsPanel::kSums) - 1;

// The sums kept in the settings; the default where none or nonsense is kept.
unsigned keptSums(SettingsStore& store) {
    const std::string kept = store.read("ZPEEK", "Checksums", "Sums");
    unsigned sums = 0;
    for (const char c : kept) {
        // Testing sums before the next digit is added keeps a long number from overflowing: 999
        // stops at its third digit, when sums is already 99.
        if (c < '0' || c > '9' || sums > kAllSums) return ChecksumsController::kDefaultSums;
        sums = sums * 10 + static_cast<unsigned>(c - '0');
    }
    return sums > 0 && sums <= kAllSums ? sums : ChecksumsController::kDefaultSums;
}

}  // namespace

ChecksumsController::ChecksumsController(const ToolContext& tools)
    : m_tools(tools), m_panel(new ChecksumsPanel(&tools.window)), m_task(tools) {
    tools.window.addPanel(m_panel);
    QObject::connect(tools.window.action("mnuChecksums"), &QAction::triggered, m_panel,
                     [this] { compute(); });
    m_panel->onCompute = [this] { compute(); };
    m_panel->setChosen(keptSums(tools.store));
    m_panel->onChosen = [this] { chosen(); };
}

// Defined here, where RangeChecksums is a complete type, as the unique_ptr needs to delete it.
ChecksumsController::~ChecksumsController() = default;

void ChecksumsController::pageShown(const ViewedFile& now) {
    if (!m_shown || m_shown->file == now) return;
    // Stopped while m_shown is still set, since the stopped hook writes through it.
    m_task.stop();
    m_shown.reset();
    m_panel->showSums({}, {});
}

void ChecksumsController::chosen() {
    const unsigned sums = m_panel->chosen();
    m_tools.store.exclusive("ZPEEK",
                            [&] { m_tools.store.write("ZPEEK", "Checksums", "Sums", std::to_string(sums)); });
    // After a failure or a stop no sums are held and no task runs, so a changed choice is saved
    // but starts nothing; the user has to ask again.
    if (!m_shown || (m_shown->sums == 0 && !m_task.running())) return;
    // A sum chosen beside those shown is worked out at once, alone; one cleared just goes.
    if (sums & ~m_shown->sums)
        compute();
    else
        show();
}

void ChecksumsController::show() {
    std::array<QString, ChecksumsPanel::kSums> values;
    const unsigned chosen = m_panel->chosen();
    for (int i = 0; i < ChecksumsPanel::kSums; ++i)
        if (chosen & (1u << i))
            values[static_cast<std::size_t>(i)] = m_shown->values[static_cast<std::size_t>(i)];
    m_panel->showSums(m_shown->heading, values);
}

void ChecksumsController::compute() {
    const auto target = beginTool(m_panel, m_tools);
    if (!target) return;
    const RangeSpan span = target->span;
    const QString heading = target->heading;
    // The old task uses m_sums and m_shown, so it ends before either is examined or replaced.
    m_task.stop();
    const ViewedFile file = viewedFile(m_tools.viewer);
    // Sums already worked out for this very range of this file are kept; only the others are worked out.
    if (!m_shown || !(m_shown->file == file) || m_shown->span.start != span.start ||
        m_shown->span.length != span.length)
        m_shown = Shown{file, span, heading, {}, 0};
    // With 9 chosen (bits 0 and 3) and 8 already held, 1 is left, and only CRC-32 is worked out.
    const unsigned missing = m_panel->chosen() & ~m_shown->sums;
    if (missing == 0) {
        show();
        return;
    }
    m_sums = std::make_unique<RangeChecksums>(m_tools.files, m_tools.viewer.state().FileNo, span.start,
                                              span.length, missing);
    m_panel->showSums(workingText(heading), {});
    RangeTask::Work work;
    work.name = "Checksums";
    work.total = span.length;
    work.step = [this](RangeTask::Clock::time_point deadline) { return m_sums->step(deadline); };
    work.done = [this] { return m_sums->fed(); };
    work.finished = [this, missing] {
        const RangeChecksums::Sums s = m_sums->sums();
        // The order here must match the bits of the mask, as i picks both the bit and the sum.
        const std::string* got[ChecksumsPanel::kSums] = {&s.crc32, &s.md5, &s.sha1, &s.sha256, &s.sha512};
        for (int i = 0; i < ChecksumsPanel::kSums; ++i)
            if (missing & (1u << i))
                m_shown->values[static_cast<std::size_t>(i)] = QString::fromStdString(*got[i]);
        m_shown->sums |= missing;
        // show() goes by the choice as it is now, so a sum cleared during the work is kept but not
        // displayed.
        show();
        m_tools.status.say("Checksums worked out");
        m_sums.reset();
    };
    work.failed = [this, heading](const QString& why) {
        m_panel->showSums(unreadText(heading), {});
        // Sums held from earlier runs go too, so the next compute starts from none. m_shown itself
        // stays, so that pageShown can still clear the notice when the file changes.
        m_shown->values = {};
        m_shown->sums = 0;
        toolFailed(m_tools, "The checksums", why.toStdString(), "Checksums");
        m_sums.reset();
    };
    work.stopped = [this, heading] {
        m_panel->showSums(stoppedText(heading), {});
        m_shown->values = {};
        m_shown->sums = 0;
        m_tools.status.say("Checksums stopped");
        m_sums.reset();
    };
    m_task.start(std::move(work));
}

}  // namespace zpeek
