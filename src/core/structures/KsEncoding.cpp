/*
 * Turns bytes of a named encoding into UTF-8 through iconv, with one Converter for each
 * conversion. toUtf8() hands pure ASCII text back unchanged under an ASCII or UTF-8 name and sends
 * the rest through convert(), which replaces input that iconv refuses instead of failing.
 */
#include "KsEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "KsError.h"

namespace zpeek::ks {

namespace {

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Owns one iconv descriptor, so it cannot be copied: two owners would close it twice. When opening
// fails the constructor throws, and the destructor does not run on the invalid descriptor.
class Converter {
public:
    explicit Converter(const std::string& encoding) : m_cd(iconv_open("UTF-8", encoding.c_str())) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw KsError(ErrorKind::Expression, "unknown encoding '" + encoding + "'");
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string convert(const std::string& bytes) {
        std::string out;
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char buf[4096];
        while (inLeft > 0) {
            char* o = buf;
            std::size_t oLeft = sizeof buf;
            const std::size_t r = iconv(m_cd, &in, &inLeft, &o, &oLeft);
            out.append(buf, static_cast<std::size_t>(o - buf));
            if (r != static_cast<std::size_t>(-1)) continue;
            // E2BIG means only that buf is full; iconv has moved in and inLeft on, so the next
            // pass resumes there.
            if (errno == E2BIG) continue;
            out += "\xEF\xBF\xBD";  // EILSEQ or a sequence cut short at the end
            // Dropping one byte guarantees progress: FF FE read as UTF-8 gives two replacement
            // characters. The reset that follows clears any shift state left by the bad sequence.
            ++in, --inLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::string toUtf8(const std::string& bytes, const std::string& encoding) {
    const std::string name = upper(encoding);
    const bool ascii = name == "ASCII" || name == "US-ASCII";
    if ((name == "UTF-8" || name == "UTF8" || ascii) &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return bytes;
    // A UTF-16 text whose zero padding was stripped may have lost the high byte of its last unit.
    if (name.starts_with("UTF-16") && bytes.size() % 2) return Converter(encoding).convert(bytes + '\0');
    return Converter(encoding).convert(bytes);
}

}  // namespace zpeek::ks
