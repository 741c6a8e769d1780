#include "ReadWay.h"

#include <algorithm>
#include <limits>

namespace zpeek {
namespace {
// After so many bytes the dearer way is tried again, so that a change in the cache, or a first try that
// met a busy moment, is noticed; a try costs a small part of what went between.
constexpr std::int64_t kRetryAfter = std::int64_t{256} << 20;
}  // namespace

double ReadWay::cost(bool mapped) const {
    const double* costs = m_costs[mapped ? 1 : 0];
    if (costs[0] < 0) return -1;
    double least = costs[0];
    for (int i = 1; i < kKept; ++i)
        if (costs[i] >= 0) least = std::min(least, costs[i]);
    return least;
}

bool ReadWay::mapNext() {
    const double mapped = cost(true), read = cost(false);
    if (mapped < 0) return true;
    if (read < 0) return false;
    const bool map = mapped < read;
    return m_since >= kRetryAfter ? !map : map;
}

void ReadWay::took(bool mapped, std::int64_t bytes, Clock::duration time) {
    const double map = cost(true), read = cost(false);
    const bool cheaper = map >= 0 && read >= 0 && (map < read) == mapped;
    m_since = cheaper ? m_since + bytes : 0;
    double* costs = m_costs[mapped ? 1 : 0];
    if (bytes <= 0) {
        std::fill(costs, costs + kKept, std::numeric_limits<double>::infinity());
        return;
    }
    std::copy_backward(costs, costs + kKept - 1, costs + kKept);
    costs[0] = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(time).count()) /
               static_cast<double>(bytes);
}

}  // namespace zpeek
