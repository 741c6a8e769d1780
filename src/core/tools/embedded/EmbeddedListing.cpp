/*
 * Turns finds into tab-separated lines or CSV, and runs a whole scan that prints such lines.
 * printEmbedded alternates two phases: a scan step of roughly 100 ms gathers finds into a batch,
 * then the batch is described and written before the next step. Output thus appears while a long
 * scan is still going, in the order the scan hands the finds on.
 */
#include "EmbeddedListing.h"

#include <algorithm>
#include <exception>

#include "ScanWorker.h"

namespace zpeek {

std::string embeddedLine(const EmbeddedScan::Find& find, const std::string& description) {
    std::string line = std::to_string(find.offset);
    line += '\t';
    line += find.length < 0 ? "-" : std::to_string(find.length);
    line += '\t';
    line += find.format->name;
    line += '\t';
    // Tabs and newlines become spaces, so a find stays one line of four fields.
    for (const char c : description) line += c == '\t' || c == '\n' ? ' ' : c;
    return line;
}

std::string describeFind(FileHandles& files, int no, const EmbeddedScan::Find& find) {
    // An untold length (-1) or 0 leaves the full kDescribed; a find of 100 bytes is described from
    // those 100 alone.
    std::size_t most = kDescribed;
    if (find.length > 0)
        most = static_cast<std::size_t>(std::min<std::int64_t>(find.length, static_cast<std::int64_t>(most)));
    return FileTypeWords::describe(files, no, find.offset, most);
}

std::string embeddedCsv(const std::vector<EmbeddedFind>& finds) {
    std::string out = "offset,offset_hex,length,format,description\n";
    char hex[32];
    for (const EmbeddedFind& f : finds) {
        std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(f.find.offset));
        out += std::to_string(f.find.offset) + "," + hex + "," +
               (f.find.length < 0 ? std::string() : std::to_string(f.find.length)) + "," +
               f.find.format->name + ",\"";
        // A quote inside the quoted field is doubled: a"b is written as "a""b".
        for (const char c : f.description) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += "\"\n";
    }
    return out;
}

std::int64_t printEmbedded(FileHandles& files, int no, std::FILE* out, std::int64_t most, std::int64_t from) {
    EmbeddedScan scan(files, no, from, 2);
    std::int64_t found = 0;
    std::vector<EmbeddedScan::Find> batch;
    std::vector<std::string> words;
    // libmagic takes longer over a find than the scan over a MiB, so each step's finds are described on
    // two threads once the step is over (each thread has its own libmagic), then printed in order.
    ScanWorker worker;
    const auto flush = [&] {
        // Sized before the worker starts, so each thread fills its own elements and nothing is
        // reallocated meanwhile.
        words.assign(batch.size(), {});
        const auto describeFrom = [&](std::size_t a, std::size_t b) {
            for (std::size_t i = a; i < b; ++i) words[i] = describeFind(files, no, batch[i]);
        };
        // Of 5 finds this thread takes 0 and 1, the worker 2 to 4; a single find gives half 0 and
        // stays here.
        const std::size_t half = batch.size() / 2;
        std::exception_ptr theirs, mine;
        if (half > 0)
            worker.start([&] {
                try {
                    describeFrom(half, batch.size());
                } catch (...) {
                    theirs = std::current_exception();
                }
            });
        // Caught rather than let out, since the worker still uses these locals until wait()
        // returns.
        try {
            describeFrom(0, half > 0 ? half : batch.size());
        } catch (...) {
            mine = std::current_exception();
        }
        if (half > 0) worker.wait();
        for (const std::exception_ptr& error : {mine, theirs})
            if (error) std::rethrow_exception(error);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const std::string line = embeddedLine(batch[i], words[i]) + "\n";
            std::fwrite(line.data(), 1, line.size(), out);
        }
        batch.clear();
    };
    const auto collect = [&](const EmbeddedScan::Find& f) {
        // Finds past most are counted but neither described nor printed.
        if (found++ < most) batch.push_back(f);
    };
    while (!scan.step(EmbeddedScan::Clock::now() + std::chrono::milliseconds(100), collect)) flush();
    // The step that ends the scan leaves the loop with its finds still in the batch.
    flush();
    return found;
}

}  // namespace zpeek
