/*
 * Reads a whole help file into memory, with the library's work done in a forked child so that a
 * crash or hang there cannot harm the caller. The child collects the objects and the default
 * topic, encodes them as length-prefixed strings and writes them to a pipe. The parent reads until
 * end of file or the deadline, reaps the child, and accepts the bytes only if the child exited
 * with 0 and they decode completely. The parent's content is replaced only on success.
 */
#include "HelpFileReader.h"

#include <chm_lib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace zpeek {
namespace {

// More than this is no help file of ours; the limits keep a damaged file from exhausting memory.
constexpr std::uint64_t kMaxObject = 16 << 20;
// Counted over the object bytes kept from one file.
constexpr std::uint64_t kMaxTotal = 64 << 20;

struct Collected {
    HelpContent* content;
    std::uint64_t total = 0;
    std::string firstPage;
};

bool isPage(const std::string& path) {
    auto endsWith = [&](const char* tail) {
        const std::size_t n = std::strlen(tail);
        if (path.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != tail[i]) return false;
        return true;
    };
    return endsWith(".html") || endsWith(".htm");
}

// Sizes the buffer from the declared length, so that length is checked first; afterwards the
// buffer is cut to what was really delivered.
bool retrieve(chmFile* chm, chmUnitInfo& ui, std::string& into) {
    if (ui.length == 0 || ui.length > kMaxObject) return false;
    into.resize(static_cast<std::size_t>(ui.length));
    const LONGINT64 got = chm_retrieve_object(chm, &ui, reinterpret_cast<unsigned char*>(into.data()), 0,
                                              static_cast<LONGINT64>(ui.length));
    if (got <= 0) return false;
    into.resize(static_cast<std::size_t>(got));
    return true;
}

int collect(chmFile* chm, chmUnitInfo* ui, void* context) {
    auto& c = *static_cast<Collected*>(context);
    std::string path(ui->path);
    std::string bytes;
    // An object that would pass the total limit ends the enumeration, and those collected so far
    // are kept. One that cannot be retrieved is merely skipped.
    if (c.total + ui->length > kMaxTotal) return CHM_ENUMERATOR_SUCCESS;
    if (!retrieve(chm, *ui, bytes)) return CHM_ENUMERATOR_CONTINUE;
    c.total += bytes.size();
    if (c.firstPage.empty() && isPage(path)) c.firstPage = path;
    c.content->objects[path] = std::move(bytes);
    return CHM_ENUMERATOR_CONTINUE;
}

// #SYSTEM holds records of (code, length, data) after a 4-byte version; code 2 names the default topic.
std::string systemTopic(chmFile* chm) {
    chmUnitInfo ui{};
    std::string system;
    if (chm_resolve_object(chm, "/#SYSTEM", &ui) != CHM_RESOLVE_SUCCESS || !retrieve(chm, ui, system))
        return {};
    // Each turn needs a full 4-byte header. A record whose data would run past the end stops the
    // walk, and the caller falls back to the first page.
    for (std::size_t at = 4; at + 4 <= system.size();) {
        auto byte = [&](std::size_t i) {
            return static_cast<unsigned>(static_cast<unsigned char>(system[i]));
        };
        const unsigned code = byte(at) | byte(at + 1) << 8;
        const unsigned len = byte(at + 2) | byte(at + 3) << 8;
        at += 4;
        if (at + len > system.size()) break;
        if (code == 2 && len > 0) {
            // The name may be shorter than its record: it ends at the first NUL, or after len
            // bytes when there is none.
            const std::string topic(system.c_str() + at, strnlen(system.c_str() + at, len));
            if (!topic.empty()) return topic[0] == '/' ? topic : "/" + topic;
        }
        at += len;
    }
    return {};
}

// The reason in why has a meaning only when this returns false; on success it is left at
// Unreadable.
bool regularFile(const std::string& path, HelpRead& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = errno == ENOENT || errno == ENOTDIR ? HelpRead::Missing : HelpRead::Unreadable;
        return false;
    }
    why = HelpRead::Unreadable;
    return S_ISREG(st.st_mode);
}

// The length goes out as 8 bytes in the machine's own order, which suits a pipe between two copies
// of one process. "/a" takes 10 bytes.
void put(std::string& out, const std::string& s) {
    const std::uint64_t n = s.size();
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out += s;
}

bool take(const std::string& in, std::size_t& at, std::string& s) {
    std::uint64_t n = 0;
    // Since at never passes the size, the subtraction cannot wrap, whereas adding a huge n to at
    // could.
    if (in.size() - at < sizeof n) return false;
    std::memcpy(&n, in.data() + at, sizeof n);
    at += sizeof n;
    if (in.size() - at < n) return false;
    s.assign(in, at, static_cast<std::size_t>(n));
    at += static_cast<std::size_t>(n);
    return true;
}

// The content as bytes for the pipe: the default topic, then path and bytes of each object.
std::string encode(const HelpContent& content) {
    std::string out;
    put(out, content.defaultTopic);
    for (const auto& [path, bytes] : content.objects) {
        put(out, path);
        put(out, bytes);
    }
    return out;
}

bool decode(const std::string& in, HelpContent& content) {
    std::size_t at = 0;
    if (!take(in, at, content.defaultTopic)) return false;
    // Objects must come in pairs of path and bytes; a stream cut off inside a pair is rejected as
    // a whole.
    while (at < in.size()) {
        std::string path, bytes;
        if (!take(in, at, path) || !take(in, at, bytes)) return false;
        content.objects[path] = std::move(bytes);
    }
    return !content.defaultTopic.empty();
}

// Closes every descriptor but 0, 1, 2 and keep. Another thread's pipe, inherited through a fork made
// while it was open, would keep that reader waiting for an end of file until this child exits.
void closeAllBut(int keep) {
    // With keep at 7 this closes 3 to 6, and the next call closes 8 and up. With keep at 3 or less
    // there is nothing below it to close.
    if (keep > 3) ::close_range(3, static_cast<unsigned>(keep - 1), 0);
    ::close_range(static_cast<unsigned>(std::max(3, keep + 1)), ~0u, 0);
}

HelpRead readInChild(const std::string& path, HelpContent& content, int) {
    return readHelpFileHere(path, content);
}

// Runs in the child and leaves only through _exit, so the exit handlers and stream buffers
// inherited from the parent are not run or flushed a second time. The alarm is set later than the
// parent's deadline, at 6 seconds for 5000 ms, and ends the child even if nobody kills it.
[[noreturn]] void runChild(const std::string& path, int out, std::chrono::milliseconds timeout,
                           HelpChildWork work) {
    closeAllBut(out);
    // A fault in the library ends this process only, and plainly: no handler of the program's runs here,
    // and no core file is written.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTERM, SIGALRM, SIGPIPE})
        std::signal(sig, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::alarm(static_cast<unsigned>(timeout.count() / 1000 + 1));
    HelpContent content;
    if (work(path, content, out) != HelpRead::Ok) ::_exit(1);
    const std::string bytes = encode(content);
    // A pipe takes only part of a large buffer at a time, so the loop goes on from what was
    // accepted.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(1);
        done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
}

// Everything the child writes until it closes the pipe, or false when the deadline comes first.
bool readAll(int in, std::string& into, std::chrono::steady_clock::time_point deadline) {
    char buf[65536];
    for (;;) {
        // Worked out again on every turn, so interruptions and a slow trickle of data cannot
        // stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{in, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // End of file: every copy of the write end is closed. Whether the data is complete is
        // judged later by exit status and decoding.
        if (n == 0) return true;
        // Bounds the parent's memory at 128 MiB, whatever the child sends.
        if (into.size() + static_cast<std::size_t>(n) > 2 * kMaxTotal) return false;
        into.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

HelpRead readHelpFileHere(const std::string& path, HelpContent& content) {
    HelpRead why;
    if (!regularFile(path, why)) return why;
    chmFile* chm = chm_open(path.c_str());
    if (!chm) return HelpRead::Unreadable;
    Collected collected{&content, 0, {}};
    chm_enumerate(chm, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &collected);
    content.defaultTopic = systemTopic(chm);
    // The named topic counts only if that object was actually collected; otherwise the first page
    // stands in, and without a page the file is Unreadable.
    if (content.defaultTopic.empty() || !content.objects.count(content.defaultTopic))
        content.defaultTopic = collected.firstPage;
    chm_close(chm);
    return content.defaultTopic.empty() ? HelpRead::Unreadable : HelpRead::Ok;
}

HelpRead readHelpFile(const std::string& path, HelpContent& content, std::chrono::milliseconds timeout) {
    return readHelpFile(path, content, timeout, readInChild);
}

HelpRead readHelpFile(const std::string& path, HelpContent& content, std::chrono::milliseconds timeout,
                      HelpChildWork work) {
    HelpRead why;
    if (!regularFile(path, why)) return why;
    int fds[2];
    // Close-on-exec keeps the pipe out of programs that other threads may start meanwhile.
    if (::pipe2(fds, O_CLOEXEC) != 0) return HelpRead::Unreadable;
    const pid_t child = ::fork();
    // The child does not return from here. The parent then closes its own write end, without which
    // its read would not meet an end of file.
    if (child == 0) runChild(path, fds[1], timeout, work);
    ::close(fds[1]);
    std::string bytes;
    const bool whole = child > 0 && readAll(fds[0], bytes, std::chrono::steady_clock::now() + timeout);
    ::close(fds[0]);
    // Must come before the kill: a pid of -1 there would signal every process the user may signal.
    if (child < 0) return HelpRead::Unreadable;
    // Past the deadline or after a failed read the child may still be running, and the wait below
    // would last as long as it does.
    if (!whole) ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child in every case, so no zombie is left, and tries again when a signal
    // interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Decoded into a local first, so a failure halfway leaves the caller's content untouched.
    HelpContent read;
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decode(bytes, read))
        return HelpRead::Unreadable;
    content = std::move(read);
    return HelpRead::Ok;
}

}  // namespace zpeek
