#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "FileHandles.h"

namespace zpeek::test {

// Files held in memory by path; their contents may change while open, like a file on disk.
// failReadsAfter makes the read after that many successful ones throw, once per setting.
class MemoryFiles : public FileHandles {
public:
    std::map<std::string, std::shared_ptr<std::string>> files;
    std::map<int, std::shared_ptr<std::string>> open_;
    int reads = 0;
    int failReadsAfter = -1;
    // A read that starts at this offset throws ReadError, as a bad sector's would.
    std::int64_t failReadAt = -1;
    // When set, every file reports this length whatever it holds, like a pseudo-file in /sys or /proc.
    std::int64_t reportedLength = -1;
    // What every file reports as its modification time; a test moves it on when it changes a file.
    std::int64_t modified = 1;
    std::int64_t modifiedTime(int no) override {
        file(no);
        return modified;
    }
    // A file is known by its contents' address: a path given new contents (files[path] = ...) names
    // another file, as a rename over it would make it; one erased from files has none.
    FileId identity(int no) override { return {1, reinterpret_cast<std::uintptr_t>(&file(no))}; }
    std::optional<FileId> identityAt(const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return FileId{1, reinterpret_cast<std::uintptr_t>(it->second.get())};
    }
    // Whether the bytes count as in memory already, or as still on the disk.
    bool resident = true;

    std::shared_ptr<std::string> add(const std::string& path, std::string bytes) {
        auto p = std::make_shared<std::string>(std::move(bytes));
        files[path] = p;
        return p;
    }

    int freeHandle() override {
        for (int no = 1; no <= 255; ++no)
            if (!open_.count(no)) return no;
        throw FileError("no free handle");
    }
    void open(int no, const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end() || open_.count(no)) throw FileError("cannot open " + path);
        open_[no] = it->second;
    }
    void close(int no) override { open_.erase(no); }
    std::size_t read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) override {
        const std::string& f = file(no);
        countRead();
        if (offset < 0) throw FileError("negative offset");
        if (offset == failReadAt) throw ReadError("read error", offset);
        if (offset >= static_cast<std::int64_t>(f.size())) return 0;
        const std::size_t got = std::min(n, f.size() - static_cast<std::size_t>(offset));
        std::memcpy(buf, f.data() + offset, got);
        bytesRead += got;
        return got;
    }
    std::atomic<std::int64_t> bytesRead = 0;
    std::int64_t length(int no) override {
        const auto real = static_cast<std::int64_t>(file(no).size());
        return reportedLength >= 0 ? reportedLength : real;
    }

    // When above 0, every run of at least this many zero bytes is a hole of the file, as SEEK_DATA and
    // SEEK_HOLE would report it.
    std::int64_t holesFrom = 0;
    Extent dataExtent(int no, std::int64_t offset) override {
        const std::string& f = file(no);
        const auto n = static_cast<std::int64_t>(f.size());
        if (holesFrom <= 0) return {offset, INT64_MAX};
        if (offset >= n) return {INT64_MAX, INT64_MAX};
        // The zero run that holds i, as [from, to).
        auto run = [&](std::int64_t i) {
            std::int64_t from = i, to = i;
            while (from > 0 && f[static_cast<std::size_t>(from - 1)] == 0) --from;
            while (to < n && f[static_cast<std::size_t>(to)] == 0) ++to;
            return std::pair{from, to};
        };
        std::int64_t data = offset;
        if (f[static_cast<std::size_t>(offset)] == 0) {
            const auto [from, to] = run(offset);
            if (to - from >= holesFrom) data = to == n ? INT64_MAX : to;
        }
        if (data == INT64_MAX) return {data, data};
        for (std::int64_t i = data; i < n; ++i) {
            if (f[static_cast<std::size_t>(i)] != 0) continue;
            const auto [from, to] = run(i);
            if (to - from >= holesFrom) return {data, from};
            i = to;
        }
        return {data, n};
    }
    bool inMemory(int no, std::int64_t, std::size_t) override {
        file(no);
        return resident;
    }

private:
    // A search reads from two threads at once.
    void countRead() {
        std::lock_guard lock(m_mutex);
        if (failReadsAfter >= 0 && reads >= failReadsAfter) {
            failReadsAfter = -1;
            throw FileError("read error");
        }
        ++reads;
    }
    std::mutex m_mutex;

    const std::string& file(int no) {
        auto it = open_.find(no);
        if (it == open_.end()) throw FileError("handle not open");
        return *it->second;
    }
};

}  // namespace zpeek::test
