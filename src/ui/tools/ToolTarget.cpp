/*
 * Settles which bytes a range tool works on and words what its panel says about them. beginTool
 * brings the panel forward, then passes the selection to toolTarget, which needs a length from
 * lengthOnView before it names a span. Nothing is remembered between calls, so a later call
 * follows the selection as it is then.
 */
#include "ToolTarget.h"

#include <QDockWidget>

#include "PosixFileTable.h"
#include "Services.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "zPeek.h"

namespace zpeek {

std::optional<std::int64_t> lengthOnView(zPeek& viewer) {
    try {
        if (viewer.state().FileNo > 0) return viewer.fileLength();
    } catch (const std::exception&) {
    }
    // No open file and a length that threw end in the same empty answer, so callers have one case
    // to test.
    return std::nullopt;
}

bool openOwn(PosixFileTable& own, PosixFileTable& files, zPeek& viewer) {
    try {
        // Handle 1 has to be free before openSame can take it, so a failure there leaves own
        // without its former descriptor.
        own.close(1);
        own.openSame(1, files, viewer.state().FileNo);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<ToolTarget> toolTarget(zPeek& viewer, const std::optional<RangeSpan>& range,
                                     const std::string& sep) {
    const auto length = lengthOnView(viewer);
    if (!length) return std::nullopt;
    // With no range, a file of 300 bytes gives start 0 and length 300.
    const RangeSpan span = range.value_or(RangeSpan{0, *length});
    return ToolTarget{span, QString::fromStdString(rangeHeading(!range, span.start, span.length, sep))};
}

std::optional<ToolTarget> beginTool(QDockWidget* panel, const ToolContext& tools) {
    panel->show();
    panel->raise();  // its tab in front, where the panels share the place
    return toolTarget(tools.viewer, tools.range(), tools.separator());
}

QString workingText(const QString& heading) {
    return heading + "\nWorking them out... (Esc stops)";
}

QString unreadText(const QString& heading) {
    return heading + "\nNot worked out: the file could not be read";
}

QString stoppedText(const QString& heading) {
    return heading + "\nStopped before the end";
}

void toolFailed(const ToolContext& tools, const std::string& what, const std::string& why,
                const char* title) {
    tools.status.say({});
    tools.messages.show(what + " could not be worked out: " + why, MessageIcon::Exclamation, title);
}

}  // namespace zpeek
