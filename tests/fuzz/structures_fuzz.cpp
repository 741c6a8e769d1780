// libFuzzer target over the structures engine: the input's first two bytes (little-endian) are the
// length of a format's text, which follows, and the rest is the file. Whatever the format and the file,
// loading, parsing, walking the tree and evaluating expressions end with values or an error: no crash,
// hang or allocation without bound.
#include <cstdint>
#include <string>

#include "KsFormat.h"
#include "KsParser.h"
#include "MemoryFiles.h"
#include "StructDump.h"

using namespace zpeek;
using namespace zpeek::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t n = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const std::string text(reinterpret_cast<const char*>(data + 2), n);
    const std::string file(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);
    std::shared_ptr<const ks::Format> format;
    try {
        format = ks::loadFormatText(text, "fuzz.ksy");
    } catch (const ks::KsError&) {
        return 0;
    }
    MemoryFiles files;
    files.add("/f", file);
    files.open(1, "/f");
    ks::KsParser parser(format, files, 1, 0, 100000);
    const auto root = parser.parse();
    std::size_t lines = 0;
    ks::walkTree(parser, *root,
                 [&](const ks::DumpNode& node) { lines += ks::valueText(node.value).size() > 0; });
    for (const char* expr : {"_io.size", "_root._sizeof", "_io.pos + 1"}) {
        try {
            ks::expressionText(parser.evaluate(expr, *root));
        } catch (const ks::KsError&) {
        }
    }
    return 0;
}
