/*
 * Parses a file and writes its nodes as JSON lines. printStructure takes the named format or has
 * the library detect one, parses, and lets walkTree hand it each node, which it prints at once;
 * jsonLine builds the same line as a string. Failures end as one line on err and a return of 1,
 * after whatever was already written to out.
 */
#include "StructurePrint.h"

#include <unistd.h>

#include <climits>
#include <cmath>

#include "FileHandles.h"
#include "FormatLibrary.h"
#include "KsParser.h"
#include "KsStream.h"
#include "StructDump.h"

namespace zpeek::ks {

namespace {

const char* kindWord(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Int:
            return "int";
        case Value::Kind::Float:
            return "float";
        case Value::Kind::Bool:
            return "bool";
        case Value::Kind::String:
            return "string";
        case Value::Kind::Bytes:
            return "bytes";
        case Value::Kind::Enum:
            return "enum";
        case Value::Kind::Struct:
            return "struct";
        case Value::Kind::Array:
            return "array";
        default:
            // None and Stream both end here, and jsonValue gives null for them as well.
            return "null";
    }
}

// Differs from valueText where that text would not be JSON: bytes and enum labels are quoted, a
// struct is null since its fields have lines of their own, and an array of 3 gives 3 instead of
// [3].
std::string jsonValue(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Int:
        case Value::Kind::Bool:
            return valueText(v);
        case Value::Kind::Float:
            // JSON has no number for infinity or NaN, so these go out as strings such as "inf".
            return std::isfinite(v.f) ? valueText(v) : jsonQuoted(valueText(v));
        case Value::Kind::String:
            return valueText(v);
        case Value::Kind::Array:
            return std::to_string(v.array->size());
        case Value::Kind::Bytes:
        case Value::Kind::Enum:
            return jsonQuoted(valueText(v));
        default:
            return "null";
    }
}

// For offsets and sizes, where a negative number means not known; 0 is a real one and prints as 0.
std::string number(std::int64_t v) {
    return v < 0 ? "null" : std::to_string(v);
}

}  // namespace

std::string jsonLine(const DumpNode& n) {
    // Both ends must be known: 16 to 20 gives 4, an empty span 0, and an open one -1, which prints
    // as null.
    const std::int64_t size = n.span.start >= 0 && n.span.end >= 0 ? n.span.end - n.span.start : -1;
    return "{\"path\": " + jsonQuoted(n.path) + ", \"offset\": " + number(n.span.start) +
           ", \"size\": " + number(size) + ", \"kind\": \"" + kindWord(n.value) +
           "\", \"value\": " + jsonValue(n.value) + "}\n";
}

std::string programFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink puts no terminating zero, so the length it returned sets the end.
    const std::string path(buf, static_cast<std::size_t>(n));
    // /usr/bin/zpeek gives /usr/bin, without the last slash.
    return path.substr(0, path.rfind('/'));
}

int printStructure(FileHandles& files, int no, const FormatLibrary& library, const std::string& format,
                   std::FILE* out, std::FILE* err) {
    try {
        std::string name = format;
        if (name.empty()) {
            const auto found = library.detect(files, no);
            if (!found) {
                std::fprintf(err, "zpeek: no format applies itself to the file: name one with --format\n");
                return 1;
            }
            name = found->path;
        }
        KsParser parser(library.load(name), files, no);
        const auto root = parser.parse();
        auto failure = walkTree(parser, *root, [&](const DumpNode& n) {
            const std::int64_t size = n.span.start >= 0 && n.span.end >= 0 ? n.span.end - n.span.start : -1;
            std::fprintf(out,
                         "{\"path\": %s, \"offset\": %s, \"size\": %s, \"kind\": \"%s\", \"value\": %s}\n",
                         jsonQuoted(n.path).c_str(), number(n.span.start).c_str(), number(size).c_str(),
                         kindWord(n.value), jsonValue(n.value).c_str());
        });
        // A parse that failed still leaves a root to walk, so its nodes are printed first; its
        // failure then replaces one the walk met.
        if (parser.failure()) failure = parser.failure();
        if (!failure) return 0;
        std::fprintf(err, "zpeek: %s%s%s (%s at offset %s)\n", failure->path.c_str(),
                     failure->path.empty() ? "" : ": ", failure->error.what(),
                     kindName(failure->error.kind()), number(failure->error.offset()).c_str());
    } catch (const KsError& e) {
        std::fprintf(err, "zpeek: %s\n", e.what());
    } catch (const FileError& e) {
        std::fprintf(err, "zpeek: %s\n", e.what());
    }
    // Reached after a failure is reported above and from both catches.
    return 1;
}

}  // namespace zpeek::ks
