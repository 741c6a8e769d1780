/*
 * Computes a CRC-32 and four digests over a range of a file in one pass, in time slices. Each step
 * call pulls pieces from the reader and feeds them to all five sums until the range is done or the
 * deadline has passed. Large pieces are hashed by two threads at once, which meet again before the
 * next piece is read. The sums can be asked for midway, since they are finished on copies.
 */
#include "RangeChecksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "RangeReader.h"

namespace zpeek {
namespace {

// Bounds each piece asked of the reader and also sizes the zero block, which must cover the
// longest piece that comes without bytes.
constexpr std::size_t kChunk = 1 << 20;
// Below this a piece is not worth handing to the second thread.
constexpr std::size_t kShared = 64 << 10;

// Each byte gives two digits, leading zero included: 0x0A becomes "0a".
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
// the reading, so the two cores share them. The caller's thread keeps MD5, SHA-1 and the CRC; the other
// takes SHA-256 and SHA-512, which together cost about as much.
struct RangeChecksums::Digests {
    // The order is relied on by first, second and sums, which pick contexts by index.
    std::array<EVP_MD_CTX*, 4> contexts{};  // MD5, SHA-1 | SHA-256, SHA-512
    uLong crc = crc32(0L, Z_NULL, 0);

    // Guards job, jobSize and quit. The contexts need no lock, because each thread updates only
    // its own.
    std::mutex mutex;
    std::condition_variable wake, finished;
    const std::uint8_t* job = nullptr;
    std::size_t jobSize = 0;
    bool quit = false;
    std::thread helper;

    Digests() {
        const EVP_MD* kinds[] = {EVP_md5(), EVP_sha1(), EVP_sha256(), EVP_sha512()};
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            contexts[i] = EVP_MD_CTX_new();
            if (!contexts[i] || EVP_DigestInit_ex(contexts[i], kinds[i], nullptr) != 1) {
                // The destructor does not run when a constructor throws, so the contexts made so
                // far are freed here; those not yet made are null, which the library ignores.
                freeContexts();
                throw std::bad_alloc();
            }
        }
    }
    ~Digests() {
        if (helper.joinable()) {
            {
                std::lock_guard lock(mutex);
                quit = true;
            }
            wake.notify_one();
            // The helper must have ended before its contexts are freed below.
            helper.join();
        }
        freeContexts();
    }
    void freeContexts() {
        for (EVP_MD_CTX*& c : contexts) EVP_MD_CTX_free(std::exchange(c, nullptr));
    }

    void first(const std::uint8_t* bytes, std::size_t n) {
        EVP_DigestUpdate(contexts[0], bytes, n);
        EVP_DigestUpdate(contexts[1], bytes, n);
        crc = crc32_z(crc, bytes, n);
    }
    void second(const std::uint8_t* bytes, std::size_t n) {
        EVP_DigestUpdate(contexts[2], bytes, n);
        EVP_DigestUpdate(contexts[3], bytes, n);
    }

    // The bytes must stay valid until this returns, and no longer: it does not return while the
    // helper still reads them.
    void feed(const std::uint8_t* bytes, std::size_t n) {
        if (n < kShared) {
            first(bytes, n);
            second(bytes, n);
            return;
        }
        // The thread starts with the first large piece, so a range of small pieces never pays for
        // one.
        if (!helper.joinable()) helper = std::thread([this] { serve(); });
        {
            std::lock_guard lock(mutex);
            job = bytes;
            jobSize = n;
        }
        wake.notify_one();
        first(bytes, n);
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return job == nullptr; });
    }

    void serve() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || job != nullptr; });
            if (quit) return;
            const std::uint8_t* bytes = job;
            const std::size_t n = jobSize;
            // Hashing runs unlocked, with job still set so that feed keeps waiting.
            lock.unlock();
            second(bytes, n);
            lock.lock();
            // A null job tells feed that the piece is finished, and keeps this loop from taking it
            // twice.
            job = nullptr;
            finished.notify_one();
        }
    }
};

RangeChecksums::RangeChecksums(FileHandles& files, int no, std::int64_t offset, std::int64_t length)
    : m_reader(std::make_unique<RangeReader>(files, no, offset, length, kChunk)),
      m_digests(std::make_unique<Digests>()) {}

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
        // The clock is read after a piece, so even a call with a passed deadline moves forward by
        // one.
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return m_reader->done();
}

RangeChecksums::Sums RangeChecksums::sums() const {
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A copy is finished, so the running one can go on.
        EVP_MD_CTX* copy = EVP_MD_CTX_new();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        // If the copy or the finish fails, that sum is left as an empty string.
        if (copy && EVP_MD_CTX_copy_ex(copy, m_digests->contexts[i]) == 1 &&
            EVP_DigestFinal_ex(copy, digest, &n) == 1)
            out[i] = hex(digest, n);
        EVP_MD_CTX_free(copy);
    }
    // Highest byte first, to give the usual notation: 0xCBF43926 prints as "cbf43926".
    const unsigned char crc[4] = {
        static_cast<unsigned char>(m_digests->crc >> 24), static_cast<unsigned char>(m_digests->crc >> 16),
        static_cast<unsigned char>(m_digests->crc >> 8), static_cast<unsigned char>(m_digests->crc)};
    return {hex(crc, 4), out[0], out[1], out[2], out[3]};
}

}  // namespace zpeek
