#include "EmbeddedScan.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "RegexSyntax.h"
#include "VectorscanRuntime.h"

namespace zpeek {

namespace {

constexpr std::int64_t kChunk = 1 << 20;
constexpr std::size_t kPiece = 256 << 10;
// The longest run of bytes repeated over a chunk that is judged a run at a time.
constexpr std::size_t kLongestRun = 64;
// The database holds each magic's first bytes only, the rest being compared when a candidate is confirmed:
// with the three FAT type names whole, Vectorscan's compiler takes 30 ms over the same scan.
constexpr std::size_t kIndexed = 6;

std::size_t indexed(const EmbeddedFormat& f) {
    return std::min(f.magic.size(), kIndexed);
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
            patterns.push_back(RegexSyntax::literal(formats[i].magic.substr(0, kIndexed)));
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
    const std::int64_t end = lane.searchFrom + static_cast<std::int64_t>(to);
    if (end <= lane.newFrom) return 0;  // found with the piece before
    const std::int64_t start = end - static_cast<std::int64_t>(indexed(f)) - f.magicAt;
    if (lane.anyStart || (start >= lane.start && start < lane.end)) lane.candidates.push_back({start, &f});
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
    // The bytes the chunk's candidates need: their magic may lie up to m_reach past the chunk's end. They
    // are read and searched a piece at a time, so that the search finds each piece still in the core's
    // cache; a magic is searched for with the piece its last byte lies in. While the bytes repeat a short
    // run the search waits: a chunk of one run over and over is judged a run at a time (repeats()).
    lane.from = lane.start;
    const auto want = static_cast<std::size_t>(std::min(m_length, lane.end + m_reach) - lane.from);
    lane.buffer.resize(want);
    lane.candidates.clear();
    std::size_t have = 0, searched = 0, period = 0;
    while (have < want) {
        const std::size_t ask = std::min(kPiece, want - have);
        std::uint8_t* at = lane.buffer.data() + have;
        const std::size_t n = readOrSay(m_files, m_no, lane.from + static_cast<std::int64_t>(have), at, ask);
        if (have == 0)
            period = periodOf(at, n);
        else if (period && std::memcmp(at - period, at, n) != 0)
            period = 0;
        have += n;
        if (!period) {
            searchBytes(lane, searched, have);
            searched = have;
        }
        if (n < ask) break;  // the file ended early
    }
    lane.to = lane.from + static_cast<std::int64_t>(have);
    lane.shortRead = lane.to < lane.end;
    if (period) repeats(lane, period);
    std::stable_sort(lane.candidates.begin(), lane.candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
}

std::size_t EmbeddedScan::periodOf(const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t p = 1; p <= kLongestRun && 2 * p <= n; ++p)
        if (bytes[0] == bytes[p] && std::memcmp(bytes, bytes + p, n - p) == 0) return p;
    return 0;
}

void EmbeddedScan::searchBytes(Lane& lane, std::size_t from, std::size_t to) const {
    const std::size_t back = std::min(from, kIndexed - 1);  // a magic that began before from
    lane.searchFrom = lane.from + static_cast<std::int64_t>(from - back);
    lane.newFrom = lane.from + static_cast<std::int64_t>(from);
    VectorscanRuntime::get().scan(m_database, reinterpret_cast<const char*>(lane.buffer.data() + from - back),
                                  static_cast<unsigned>(back + to - from), 0, lane.scratch, onMatch, &lane);
}

void EmbeddedScan::repeats(Lane& lane, std::size_t period) const {
    // Every magic in the chunk is one of those that begin in its first run, repeated a run apart. Where a
    // candidate is refused looking only at bytes of the chunk, each one a whole number of runs later whose
    // bytes looked at also lie in the chunk sees the same bytes, and is refused the same way.
    const std::size_t n = static_cast<std::size_t>(lane.to - lane.from);
    lane.anyStart = true;
    searchBytes(lane, 0, std::min(n, 2 * period + kIndexed));
    lane.anyStart = false;
    std::vector<Candidate> phases;
    for (const Candidate& c : lane.candidates)
        if (c.start + c.format->magicAt - lane.from < static_cast<std::int64_t>(period)) phases.push_back(c);
    lane.candidates.clear();
    const EmbeddedReader in(m_files, m_no, m_length, lane.buffer.data(), lane.from, lane.to);
    const auto p = static_cast<std::int64_t>(period);
    for (Candidate c : phases) {
        const std::int64_t magicLength = static_cast<std::int64_t>(c.format->magic.size());
        if (c.start < lane.start) c.start += (lane.start - c.start + p - 1) / p * p;
        std::int64_t sameTo = c.start;  // candidates before this are refused like the first
        if (c.start < lane.end && c.start + c.format->magicAt + magicLength <= lane.to) {
            in.clearLooked();
            const bool refused = !judge(in, c);
            const auto [lo, hi] = in.looked();
            if (refused && lo >= lane.from && hi <= lane.to) sameTo = c.start + (lane.to - hi) + 1;
        }
        const std::int64_t first = c.start + (sameTo - c.start + p - 1) / p * p;
        for (std::int64_t s = first; s < lane.end; s += p)
            if (s + c.format->magicAt + static_cast<std::int64_t>(indexed(*c.format)) <= lane.to)
                lane.candidates.push_back({s, c.format});
    }
}

std::optional<std::int64_t> EmbeddedScan::judge(const EmbeddedReader& in, const Candidate& c) {
    const std::size_t head = indexed(*c.format);
    if (c.format->magic.size() > head &&
        in.bytes(c.start + c.format->magicAt + static_cast<std::int64_t>(head),
                 c.format->magic.size() - head) != c.format->magic.substr(head))
        return std::nullopt;
    return c.format->confirm(in, c.start);
}

void EmbeddedScan::confirm(const Lane& lane, const std::function<void(const Find&)>& found) {
    const auto& formats = embeddedFormats();
    const EmbeddedReader in(m_files, m_no, m_length, lane.buffer.data(), lane.from, lane.to);
    for (const Candidate& c : lane.candidates) {
        const auto index = static_cast<std::size_t>(c.format - formats.data());
        if (c.start < m_coveredTo[index]) continue;
        const auto length = judge(in, c);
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
