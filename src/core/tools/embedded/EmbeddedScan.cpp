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

// The formats' magic numbers, compiled once for the program (it takes some milliseconds).
struct MagicDatabase {
    hs_database_t* database = nullptr;
    std::int64_t reach = 0;  // the most bytes a magic and its offset take
    MagicDatabase() {
        const auto& formats = embeddedFormats();
        std::vector<std::string> patterns;
        std::vector<const char*> expressions;
        std::vector<unsigned> ids, flags;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            patterns.push_back(escaped(formats[i].magic));
            ids.push_back(static_cast<unsigned>(i));
            flags.push_back(0);
            reach = std::max(reach, static_cast<std::int64_t>(formats[i].magic.size()) + formats[i].magicAt);
        }
        for (const auto& p : patterns) expressions.push_back(p.c_str());
        hs_compile_error_t* error = nullptr;
        if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), static_cast<unsigned>(ids.size()),
                             HS_MODE_BLOCK, VectorscanRuntime::get().platform, &database,
                             &error) != HS_SUCCESS) {
            hs_free_compile_error(error);
            database = nullptr;
        }
    }
    ~MagicDatabase() { hs_free_database(database); }
};

const MagicDatabase& magicDatabase() {
    static const MagicDatabase magic;
    return magic;
}

}  // namespace

EmbeddedScan::EmbeddedScan(FileHandles& files, int no, std::int64_t from, unsigned threads)
    : m_files(files), m_no(no), m_length(files.length(no)) {
    m_from = m_pos = std::clamp<std::int64_t>(from, 0, m_length);
    const MagicDatabase& magic = magicDatabase();
    if (!magic.database) throw std::runtime_error("the formats' magic numbers cannot be compiled");
    m_database = magic.database;
    m_reach = magic.reach;
    for (unsigned i = 0; i < std::clamp(threads, 1u, 2u); ++i)
        if (hs_alloc_scratch(m_database, &m_lanes[i].scratch) != HS_SUCCESS) throw std::bad_alloc();
    if (threads > 1) m_worker = std::make_unique<ScanWorker>();
    m_coveredTo.assign(embeddedFormats().size(), -1);
}

EmbeddedScan::Lane::~Lane() {
    hs_free_scratch(scratch);
}

EmbeddedScan::~EmbeddedScan() {
    m_worker.reset();  // before the lanes it scans with go
}

int EmbeddedScan::onMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void* context) {
    auto& lane = *static_cast<Lane*>(context);
    const EmbeddedFormat& f = embeddedFormats()[id];
    const std::int64_t start =
        lane.from + static_cast<std::int64_t>(to) - static_cast<std::int64_t>(f.magic.size()) - f.magicAt;
    if (start >= lane.start && start < lane.end) lane.candidates.push_back({start, &f});
    return 0;
}

bool EmbeddedScan::nextChunk(std::int64_t pos, std::int64_t& start, std::int64_t& end) {
    for (;;) {
        // Holes hold no file: on to the next data, with room before it for a magic found at an offset.
        const auto extent = m_files.dataExtent(m_no, pos);
        if (pos >= m_length || extent.dataFrom >= m_length) return false;
        if (extent.dataFrom - m_reach > pos) {
            pos = extent.dataFrom - m_reach;
            continue;
        }
        start = pos;
        end = std::min({m_length, pos + kChunk, std::max(extent.dataTo, pos + 1)});
        return true;
    }
}

void EmbeddedScan::search(Lane& lane) const {
    // The bytes the chunk's candidates need: their magic may lie up to m_reach past the chunk's end.
    lane.from = lane.start;
    const auto want = static_cast<std::size_t>(std::min(m_length, lane.end + m_reach) - lane.from);
    lane.buffer.resize(want);
    lane.to =
        lane.from + static_cast<std::int64_t>(readOrSay(m_files, m_no, lane.from, lane.buffer.data(), want));
    lane.shortRead = lane.to < lane.end;
    lane.candidates.clear();
    VectorscanRuntime::get().scan(m_database, reinterpret_cast<const char*>(lane.buffer.data()),
                                  static_cast<unsigned>(lane.to - lane.from), 0, lane.scratch, onMatch,
                                  &lane);
    std::stable_sort(lane.candidates.begin(), lane.candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
}

void EmbeddedScan::confirm(const Lane& lane, const std::function<void(const Find&)>& found) {
    const auto& formats = embeddedFormats();
    const EmbeddedReader in(m_files, m_no, m_length, lane.buffer.data(), lane.from, lane.to);
    for (const Candidate& c : lane.candidates) {
        const auto index = static_cast<std::size_t>(c.format - formats.data());
        if (c.start < m_coveredTo[index]) continue;
        const auto length = c.format->confirm(in, c.start);
        if (!length) continue;
        if (*length > 0) m_coveredTo[index] = c.start + *length;
        found({c.start, *length, c.format});
    }
}

bool EmbeddedScan::step(Clock::time_point deadline, const std::function<void(const Find&)>& found) {
    while (m_pos < m_length) {
        Lane& first = m_lanes[0];
        Lane& second = m_lanes[1];
        if (!nextChunk(m_pos, first.start, first.end)) {
            m_pos = m_length;
            break;
        }
        const bool two = m_worker && nextChunk(first.end, second.start, second.end);
        if (two)
            m_worker->start([this, &second] {
                second.error = nullptr;
                try {
                    search(second);
                } catch (...) {
                    second.error = std::current_exception();
                }
            });
        try {
            search(first);
        } catch (...) {
            if (two) m_worker->wait();
            throw;
        }
        if (two) m_worker->wait();
        confirm(first, found);
        m_pos = first.shortRead ? m_length : first.end;  // a file that ends early ends the scan
        if (two && !first.shortRead) {
            if (second.error) std::rethrow_exception(second.error);
            confirm(second, found);
            m_pos = second.shortRead ? m_length : second.end;
        }
        if (Clock::now() >= deadline) break;
    }
    return m_pos >= m_length;
}

}  // namespace zpeek
