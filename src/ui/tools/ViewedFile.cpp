/*
 * Stamps the file on view with its open and reload counts and its length, -1 for none.
 */
#include "ViewedFile.h"

#include "ToolTarget.h"
#include "zPeek.h"

namespace zpeek {

ViewedFile viewedFile(const zPeek& viewer, std::optional<std::int64_t> length) {
    return {viewer.opens(), viewer.reloads(), length.value_or(-1)};
}

ViewedFile viewedFile(zPeek& viewer) {
    return viewedFile(viewer, lengthOnView(viewer));
}

}  // namespace zpeek
