#pragma once

namespace zpeek {

// Counts one more in count for as long as it lives, however the scope ends: whether a search or a count
// runs, asked from one of its pauses.
class ScopedCount {
public:
    explicit ScopedCount(int& count) : m_count(count) { ++m_count; }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& m_count;
};

}  // namespace zpeek
