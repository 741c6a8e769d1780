#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "FileHandles.h"

namespace zpeek {

class RangeReader;

// CRC-32, MD5, SHA-1, SHA-256 and SHA-512 of bytes [offset, offset + length) of an open file, all from
// one pass over the bytes (the sums shared between two threads), a step at a time so that the caller can let
// events run between steps. The holes of a sparse file are fed as zeros without being read.
class RangeChecksums {
public:
    struct Sums {
        std::string crc32, md5, sha1, sha256, sha512;  // lower-case hex; empty where not asked for
    };
    // Which sums to work out, as a set of these bits.
    enum Sum : unsigned { Crc32 = 1, Md5 = 2, Sha1 = 4, Sha256 = 8, Sha512 = 16, All = 31 };

    RangeChecksums(FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                   unsigned which = All);
    ~RangeChecksums();
    RangeChecksums(const RangeChecksums&) = delete;
    RangeChecksums& operator=(const RangeChecksums&) = delete;

    // Feeds the range on until it is all fed or the deadline has passed; returns whether it is all fed.
    // A read that fails throws ReadError, and so does a file that ends before the range does: sums of
    // bytes that are not there would be wrong.
    bool step(std::chrono::steady_clock::time_point deadline);
    // Bytes fed so far.
    std::int64_t fed() const;
    std::int64_t length() const;
    // The sums of the whole range, once step has returned true.
    Sums sums() const;

private:
    struct Digests;
    std::unique_ptr<RangeReader> m_reader;
    std::unique_ptr<Digests> m_digests;
    unsigned m_which;
};

}  // namespace zpeek
