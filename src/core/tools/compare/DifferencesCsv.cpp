/*
 * Writes runs of differences as CSV, a row for each. The bytes are read afresh through
 * FileCompare::page, so a row shows what the files hold now, and bytesText turns both sides into
 * text that needs no quoting.
 */
#include "DifferencesCsv.h"

#include <algorithm>
#include <cstdio>

#include "RowText.h"

namespace zpeek {

std::string bytesText(const std::vector<int>& bytes) {
    std::string text;
    for (const int b : bytes) {
        if (!text.empty()) text += ' ';
        if (b < 0) {
            text += "--";
        } else {
            text += hexDigit(static_cast<unsigned>(b) >> 4);
            text += hexDigit(static_cast<unsigned>(b));
        }
    }
    return text;
}

std::string differencesCsv(FileCompare& compare, const std::vector<FileCompare::Run>& runs,
                           std::size_t shown) {
    std::string csv = "offset,offset_hex,length,this_bytes,other_bytes\n";
    char line[96];
    for (const FileCompare::Run& r : runs) {
        // The smaller is taken in 64 bits, before the cast: a run of 5000 bytes with shown at 8
        // reads 8.
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(r.length, static_cast<std::int64_t>(shown)));
        const FileCompare::Page page = compare.page(r.offset, n);
        std::snprintf(line, sizeof line, "%lld,%s,%lld,", static_cast<long long>(r.offset),
                      signedHex(r.offset).c_str(), static_cast<long long>(r.length));
        csv += line + bytesText(page.mine) + ',' + bytesText(page.other) + '\n';
    }
    return csv;
}

}  // namespace zpeek
