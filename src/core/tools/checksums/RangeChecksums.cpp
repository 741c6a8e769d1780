#include "RangeChecksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "RangeReader.h"
#include "ScanWorker.h"

namespace zpeek {
namespace {

constexpr std::size_t kChunk = 1 << 20;
// Below this a piece is not worth handing to the second thread.
constexpr std::size_t kShared = 64 << 10;

std::string hex(const unsigned char* bytes, unsigned n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

const std::vector<std::uint8_t>& zeros() {
    static const std::vector<std::uint8_t> z(kChunk, 0);
    return z;
}

}  // namespace

// The library's digest contexts and the CRC so far, and the second thread: the five sums cost more than
// the reading, so the two cores share them, each sum wholly on one of them.
struct RangeChecksums::Digests {
    static constexpr int kSums = 5;  // in the order of Sum's bits: CRC-32, MD5, SHA-1, SHA-256, SHA-512
    std::array<EVP_MD_CTX*, kSums> contexts{};
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<int> first, second;  // the sums the caller's thread and the other one work out

    std::unique_ptr<ScanWorker> helper;  // the second thread, made at the first piece worth sharing

    explicit Digests(unsigned which) {
        const EVP_MD* kinds[kSums] = {nullptr, EVP_md5(), EVP_sha1(), EVP_sha256(), EVP_sha512()};
        // Seconds per gigabyte on one core, measured: the dearest go first, each to the lighter side
        // (the caller's side also reads).
        const double cost[kSums] = {0.45, 1.72, 0.85, 0.87, 1.33};
        const int order[kSums] = {1, 4, 3, 2, 0};
        double load[2] = {0.1, 0};
        for (const int i : order) {
            if (!(which & (1u << i))) continue;
            if (kinds[i]) {
                contexts[static_cast<std::size_t>(i)] = EVP_MD_CTX_new();
                if (!contexts[static_cast<std::size_t>(i)] ||
                    EVP_DigestInit_ex(contexts[static_cast<std::size_t>(i)], kinds[i], nullptr) != 1) {
                    freeContexts();
                    throw std::bad_alloc();
                }
            }
            const int side = load[1] < load[0] ? 1 : 0;
            (side ? second : first).push_back(i);
            load[side] += cost[i];
        }
    }
    ~Digests() {
        helper.reset();
        freeContexts();
    }
    void freeContexts() {
        for (EVP_MD_CTX*& c : contexts) EVP_MD_CTX_free(std::exchange(c, nullptr));
    }

    void update(const std::vector<int>& sums, const std::uint8_t* bytes, std::size_t n) {
        for (const int i : sums) {
            if (i == 0)
                crc = crc32_z(crc, bytes, n);
            else
                EVP_DigestUpdate(contexts[static_cast<std::size_t>(i)], bytes, n);
        }
    }

    void feed(const std::uint8_t* bytes, std::size_t n) {
        if (n < kShared || second.empty()) {
            update(first, bytes, n);
            update(second, bytes, n);
            return;
        }
        if (!helper) helper = std::make_unique<ScanWorker>();
        helper->start([this, bytes, n] { update(second, bytes, n); });
        update(first, bytes, n);
        helper->wait();
    }
};

RangeChecksums::RangeChecksums(FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                               unsigned which)
    : m_reader(std::make_unique<RangeReader>(files, no, offset, length, kChunk)),
      m_digests(std::make_unique<Digests>(which)),
      m_which(which) {}

RangeChecksums::~RangeChecksums() = default;

std::int64_t RangeChecksums::fed() const {
    return m_reader->walked();
}
std::int64_t RangeChecksums::length() const {
    return m_reader->length();
}

bool RangeChecksums::step(std::chrono::steady_clock::time_point deadline) {
    while (!m_reader->done()) {
        const RangeReader::Piece piece = m_reader->next(kChunk);
        const auto n = static_cast<std::size_t>(piece.n);
        m_digests->feed(piece.bytes ? piece.bytes : zeros().data(), n);
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return m_reader->done();
}

RangeChecksums::Sums RangeChecksums::sums() const {
    std::array<std::string, Digests::kSums> out;
    const auto crc = static_cast<std::uint32_t>(m_digests->crc);
    const unsigned char crcBytes[4] = {static_cast<unsigned char>(crc >> 24),
                                       static_cast<unsigned char>(crc >> 16),
                                       static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    if (m_which & Crc32) out[0] = hex(crcBytes, 4);
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (!m_digests->contexts[i]) continue;
        // A copy is finished, so the running one can go on.
        EVP_MD_CTX* copy = EVP_MD_CTX_new();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        if (copy && EVP_MD_CTX_copy_ex(copy, m_digests->contexts[i]) == 1 &&
            EVP_DigestFinal_ex(copy, digest, &n) == 1)
            out[i] = hex(digest, n);
        EVP_MD_CTX_free(copy);
    }
    return {out[0], out[1], out[2], out[3], out[4]};
}

}  // namespace zpeek
