// The machine's limit for scanning a file in the page cache, against which the search is measured: every
// byte read into a 256 KiB buffer per thread that stays in the core's cache, or mapped in fresh 32 MiB
// maps, and touched by a 32-byte load, on N threads. Nothing is matched.
// read_limit FILE read|map [THREADS=2]
#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

__attribute__((target("avx2"))) unsigned touch(const unsigned char* p, std::size_t n) {
    __m256i acc = _mm256_setzero_si256();
    for (std::size_t i = 0; i + 32 <= n; i += 32)
        acc = _mm256_or_si256(acc, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    return static_cast<unsigned>(_mm256_extract_epi32(acc, 0));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE read|map [THREADS]\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const bool map = std::string(argv[2]) == "map";
    const int threads = argc > 3 ? std::atoi(argv[3]) : 2;
    const auto size = static_cast<std::size_t>(st.st_size);
    const std::size_t piece = map ? (32u << 20) : (256u << 10);
    std::atomic<std::size_t> next{0};
    std::atomic<unsigned> sink{0};
    auto work = [&] {
        std::vector<unsigned char> buf(map ? 0 : piece);
        unsigned acc = 0;
        for (std::size_t at; (at = next.fetch_add(piece)) < size;) {
            const std::size_t n = std::min(piece, size - at);
            if (map) {
                void* m =
                    ::mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(at));
                if (m == MAP_FAILED) std::exit(1);
                acc |= touch(static_cast<const unsigned char*>(m), n);
                ::munmap(m, n);
            } else if (::pread(fd, buf.data(), n, static_cast<off_t>(at)) == static_cast<ssize_t>(n)) {
                acc |= touch(buf.data(), n);
            }
        }
        sink |= acc;
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();
    std::printf("%u\n", sink.load() & 1);
    return 0;
}
