#include "RangeChecksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zpeek {
namespace {

constexpr std::size_t kChunk = 256 << 10;

std::string hex(const unsigned char* bytes, unsigned n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

// The library's digest contexts, and the CRC so far.
struct RangeChecksums::Digests {
    std::array<EVP_MD_CTX*, 4> contexts{};  // MD5, SHA-1, SHA-256, SHA-512
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kChunk);

    Digests() {
        const EVP_MD* kinds[] = {EVP_md5(), EVP_sha1(), EVP_sha256(), EVP_sha512()};
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            contexts[i] = EVP_MD_CTX_new();
            if (!contexts[i] || EVP_DigestInit_ex(contexts[i], kinds[i], nullptr) != 1)
                throw std::bad_alloc();
        }
    }
    ~Digests() {
        for (EVP_MD_CTX* c : contexts) EVP_MD_CTX_free(c);
    }
};

RangeChecksums::RangeChecksums(FileHandles& files, int no, std::int64_t offset, std::int64_t length)
    : m_files(files),
      m_no(no),
      m_offset(std::max<std::int64_t>(0, offset)),
      m_length(std::max<std::int64_t>(0, length)),
      m_digests(std::make_unique<Digests>()) {}

RangeChecksums::~RangeChecksums() = default;

void RangeChecksums::feed(const std::uint8_t* bytes, std::size_t n) {
    for (EVP_MD_CTX* c : m_digests->contexts) EVP_DigestUpdate(c, bytes, n);
    m_digests->crc = crc32_z(m_digests->crc, bytes, n);
    m_fed += static_cast<std::int64_t>(n);
}

bool RangeChecksums::step(std::chrono::steady_clock::time_point deadline) {
    static const std::vector<std::uint8_t> zeros(kChunk, 0);
    while (m_fed < m_length) {
        const std::int64_t at = m_offset + m_fed;
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, m_length - m_fed));
        const FileHandles::Extent x = m_files.dataExtent(m_no, at);
        if (x.dataFrom > at) {
            // A hole reads as zeros: they are fed without reading, as far as the file still reaches.
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(want, x.dataFrom - at));
            if (m_files.length(m_no) < at + static_cast<std::int64_t>(n))
                throw ReadError("the file ends before the range", m_files.length(m_no));
            feed(zeros.data(), n);
        } else {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(want, x.dataTo - at));
            const std::size_t got = readOrSay(m_files, m_no, at, m_digests->buffer.data(), n);
            if (got == 0) throw ReadError("the file ends before the range", at);
            feed(m_digests->buffer.data(), got);
        }
        if (std::chrono::steady_clock::now() >= deadline) return m_fed >= m_length;
    }
    return true;
}

RangeChecksums::Sums RangeChecksums::sums() const {
    std::array<std::string, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A copy is finished, so the running one can go on.
        EVP_MD_CTX* copy = EVP_MD_CTX_new();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned n = 0;
        if (copy && EVP_MD_CTX_copy_ex(copy, m_digests->contexts[i]) == 1 &&
            EVP_DigestFinal_ex(copy, digest, &n) == 1)
            out[i] = hex(digest, n);
        EVP_MD_CTX_free(copy);
    }
    const unsigned char crc[4] = {
        static_cast<unsigned char>(m_digests->crc >> 24), static_cast<unsigned char>(m_digests->crc >> 16),
        static_cast<unsigned char>(m_digests->crc >> 8), static_cast<unsigned char>(m_digests->crc)};
    return {hex(crc, 4), out[0], out[1], out[2], out[3]};
}

}  // namespace zpeek
