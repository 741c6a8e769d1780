// libFuzzer target over the help file reader: whatever the bytes, the reader answers (the help library
// runs in a child process it can lose), and what it calls readable has a default topic among its pages.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HelpFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/zpeek-help-fuzz-" + std::to_string(::getpid()) + ".chm";
    // The scratch file goes when the run ends.
    static const struct Remove {
        ~Remove() { ::unlink(path.c_str()); }
    } remove;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    zpeek::HelpContent content;
    const zpeek::HelpRead read = zpeek::readHelpFile(path, content, std::chrono::seconds(2));
    if (read == zpeek::HelpRead::Missing) std::abort();
    if (read == zpeek::HelpRead::Ok && content.defaultTopic.empty()) std::abort();
    return 0;
}
