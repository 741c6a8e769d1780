#include "VectorscanRuntime.h"

#include <dlfcn.h>

#include <string>

namespace zpeek {

namespace {

int countEnd(unsigned, unsigned long long, unsigned long long, unsigned, void* context) {
    ++*static_cast<int*>(context);
    return 0;
}

// Whether the runtime loses ends: a loop left by one byte ("x[^y]*y") scanned as a stream of one buffer
// at 300 lengths, whose every end lies in the buffer's last bytes.
bool losesEnds(const VectorscanRuntime& runtime) {
    hs_database_t* db = nullptr;
    hs_compile_error_t* error = nullptr;
    if (hs_compile("x[^y]*y", HS_FLAG_DOTALL, HS_MODE_STREAM, runtime.platform, &db, &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        return true;
    }
    hs_scratch_t* scratch = nullptr;
    bool lost = hs_alloc_scratch(db, &scratch) != HS_SUCCESS;
    for (int len = 0; len < 300 && !lost; ++len) {
        std::string text = "x";
        text.append(static_cast<std::size_t>(len), 'c');
        text += 'y';
        int ends = 0;
        hs_stream_t* stream = nullptr;
        if (runtime.openStream(db, 0, &stream) != HS_SUCCESS) {
            lost = true;
            break;
        }
        runtime.scanStream(stream, text.data(), static_cast<unsigned>(text.size()), 0, scratch, countEnd,
                           &ends);
        runtime.closeStream(stream, scratch, countEnd, &ends);
        lost = ends != 1;
    }
    hs_free_scratch(scratch);
    hs_free_database(db);
    return lost;
}

template <typename F>
bool lookUp(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    return f != nullptr;
}

// The library's AVX2 variant, with databases built for AVX2 alone; false where the library has none.
bool avx2(VectorscanRuntime& runtime, hs_platform_info_t& platform) {
    if (hs_populate_platform(&platform) != HS_SUCCESS || !(platform.cpu_features & HS_CPU_FEATURES_AVX2))
        return false;
    platform.cpu_features &= ~(HS_CPU_FEATURES_AVX512 | HS_CPU_FEATURES_AVX512VBMI);
    platform.tune = HS_TUNE_FAMILY_GENERIC;
    runtime.platform = &platform;
    return lookUp(runtime.openStream, "avx2_hs_open_stream") &&
           lookUp(runtime.scanStream, "avx2_hs_scan_stream") &&
           lookUp(runtime.closeStream, "avx2_hs_close_stream") && lookUp(runtime.scan, "avx2_hs_scan");
}

VectorscanRuntime choose() {
    VectorscanRuntime runtime;
    if (!losesEnds(runtime)) return runtime;
    static hs_platform_info_t platform;
    VectorscanRuntime other;
    if (avx2(other, platform) && !losesEnds(other)) return other;
    runtime.missesEnds = true;
    return runtime;
}

}  // namespace

const VectorscanRuntime& VectorscanRuntime::get() {
    static const VectorscanRuntime runtime = choose();
    return runtime;
}

}  // namespace zpeek
