#include "ReadWay.h"

#include <limits>

namespace zpeek {
namespace {
// After so many bytes the dearer way is tried again, so that a change in the cache, or a first try that
// met a busy moment, is noticed; a try costs a small part of what went between.
constexpr std::int64_t kRetryAfter = std::int64_t{256} << 20;
}  // namespace

bool ReadWay::mapNext() {
    if (m_cost[1] < 0) return true;
    if (m_cost[0] < 0) return false;
    const bool map = m_cost[1] < m_cost[0];
    return m_since >= kRetryAfter ? !map : map;
}

void ReadWay::took(bool mapped, std::int64_t bytes, Clock::duration time) {
    const bool cheaper = m_cost[0] >= 0 && m_cost[1] >= 0 && (m_cost[1] < m_cost[0]) == mapped;
    m_since = cheaper ? m_since + bytes : 0;
    double& cost = m_cost[mapped ? 1 : 0];
    if (bytes <= 0) {
        cost = std::numeric_limits<double>::infinity();
        return;
    }
    const double now =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(time).count()) /
        static_cast<double>(bytes);
    // Half the last piece, half what came before: a busy moment on the machine does not decide alone.
    cost = cost < 0 || cost == std::numeric_limits<double>::infinity() ? now : (cost + now) / 2;
}

}  // namespace zpeek
