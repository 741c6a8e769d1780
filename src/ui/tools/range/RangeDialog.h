#pragma once

#include <optional>

#include "ByteRange.h"

class QWidget;

namespace zpeek {

// Locate > Select Range's question: a start, and an end or a length; nothing when the user cancels.
std::optional<RangeText> askRange(QWidget* parent);

}  // namespace zpeek
