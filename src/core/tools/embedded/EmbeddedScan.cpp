#include "EmbeddedScan.h"

#include <algorithm>
#include <stdexcept>

#include "VectorscanRuntime.h"

namespace zpeek {

namespace {

constexpr std::int64_t kChunk = 1 << 20;

std::string escaped(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += "\\x";
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

}  // namespace

EmbeddedScan::EmbeddedScan(FileHandles& files, int no, std::int64_t from)
    : m_files(files), m_no(no), m_length(files.length(no)) {
    m_from = m_pos = std::clamp<std::int64_t>(from, 0, m_length);
    const auto& formats = embeddedFormats();
    std::vector<std::string> patterns;
    std::vector<const char*> expressions;
    std::vector<unsigned> ids, flags;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        patterns.push_back(escaped(formats[i].magic));
        ids.push_back(static_cast<unsigned>(i));
        flags.push_back(0);
        m_reach = std::max(m_reach, static_cast<std::int64_t>(formats[i].magic.size()) + formats[i].magicAt);
    }
    for (const auto& p : patterns) expressions.push_back(p.c_str());
    hs_compile_error_t* error = nullptr;
    if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), static_cast<unsigned>(ids.size()),
                         HS_MODE_BLOCK, VectorscanRuntime::get().platform, &m_database,
                         &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        throw std::runtime_error("the formats' magic numbers cannot be compiled");
    }
    if (hs_alloc_scratch(m_database, &m_scratch) != HS_SUCCESS) {
        hs_free_database(m_database);
        throw std::bad_alloc();
    }
    m_coveredTo.assign(formats.size(), -1);
}

EmbeddedScan::~EmbeddedScan() {
    hs_free_scratch(m_scratch);
    hs_free_database(m_database);
}

int EmbeddedScan::onMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void* context) {
    auto& scan = *static_cast<EmbeddedScan*>(context);
    const EmbeddedFormat& f = embeddedFormats()[id];
    const std::int64_t start = scan.m_bufferFrom + static_cast<std::int64_t>(to) -
                               static_cast<std::int64_t>(f.magic.size()) - f.magicAt;
    scan.m_candidates.push_back({start, &f});
    return 0;
}

void EmbeddedScan::candidates(std::int64_t from, std::int64_t to) {
    // The bytes the chunk's candidates need: their magic may lie up to m_reach past the chunk's end.
    m_bufferFrom = from;
    const auto want = static_cast<std::size_t>(std::min(m_length, to + m_reach) - from);
    m_buffer.resize(want);
    m_bufferTo = from + static_cast<std::int64_t>(readOrSay(m_files, m_no, from, m_buffer.data(), want));
    m_candidates.clear();
    VectorscanRuntime::get().scan(m_database, reinterpret_cast<const char*>(m_buffer.data()),
                                  static_cast<unsigned>(m_bufferTo - m_bufferFrom), 0, m_scratch, onMatch,
                                  this);
    std::erase_if(m_candidates,
                  [&](const Candidate& c) { return c.start < from || c.start >= to || c.start < m_from; });
    std::stable_sort(m_candidates.begin(), m_candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
}

bool EmbeddedScan::step(Clock::time_point deadline, const std::function<void(const Find&)>& found) {
    const auto& formats = embeddedFormats();
    while (m_pos < m_length) {
        // Holes hold no file: on to the next data, with room before it for a magic found at an offset.
        const auto extent = m_files.dataExtent(m_no, m_pos);
        if (extent.dataFrom >= m_length) {
            m_pos = m_length;
            break;
        }
        if (extent.dataFrom - m_reach > m_pos) {
            m_pos = extent.dataFrom - m_reach;
            continue;
        }
        const std::int64_t to = std::min({m_length, m_pos + kChunk, std::max(extent.dataTo, m_pos + 1)});
        candidates(m_pos, to);
        const EmbeddedReader in(m_files, m_no, m_length, m_buffer.data(), m_bufferFrom, m_bufferTo);
        for (const Candidate& c : m_candidates) {
            const auto index = static_cast<std::size_t>(c.format - formats.data());
            if (c.start < m_coveredTo[index]) continue;
            const auto length = c.format->confirm(in, c.start);
            if (!length) continue;
            if (*length > 0) m_coveredTo[index] = c.start + *length;
            found({c.start, *length, c.format});
        }
        m_pos = m_bufferTo < to ? m_length : to;  // a file that ends early ends the scan
        if (Clock::now() >= deadline) break;
    }
    return m_pos >= m_length;
}

}  // namespace zpeek
