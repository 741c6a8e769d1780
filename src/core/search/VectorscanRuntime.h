#pragma once

#include <hs.h>

namespace zpeek {

// The Vectorscan functions the scan calls, chosen once for this machine. Debian 12's Vectorscan picks
// its AVX-512 code where the processor has it, and that code loses the ends it finds by searching for
// a byte in the last bytes of each buffer it is given, in the middle of a stream as at its end. Where a
// probe shows that, the library's AVX2 code is called instead (its fat build exports each variant), with
// databases built for it; only where that cannot be had are the ends said to be missed.
struct VectorscanRuntime {
    using OpenStream = hs_error_t (*)(const hs_database_t*, unsigned, hs_stream_t**);
    using ScanStream = hs_error_t (*)(hs_stream_t*, const char*, unsigned, unsigned, hs_scratch_t*,
                                      match_event_handler, void*);
    using CloseStream = hs_error_t (*)(hs_stream_t*, hs_scratch_t*, match_event_handler, void*);
    using Scan = hs_error_t (*)(const hs_database_t*, const char*, unsigned, unsigned, hs_scratch_t*,
                                match_event_handler, void*);

    OpenStream openStream = hs_open_stream;
    ScanStream scanStream = hs_scan_stream;
    CloseStream closeStream = hs_close_stream;
    Scan scan = hs_scan;  // a block at once
    // What databases are compiled for: nullptr for this machine as the library sees it.
    const hs_platform_info_t* platform = nullptr;
    // Whether the code chosen still loses ends: expressions must then be widened and every end confirmed.
    bool missesEnds = false;

    // The runtime for this machine, probed on first use.
    static const VectorscanRuntime& get();
};

}  // namespace zpeek
