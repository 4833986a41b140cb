/*
 * Formats and parses numbers in the C locale whatever locale the process uses, so a decimal point
 * stays a point. The formatting functions all end in VFormatCInto, which switches the calling
 * thread's locale for one vsnprintf call; StrtodC passes the locale directly.
 */
#include "vemo/cformat.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Switches the calling thread to the C locale for the scope.
class CLocaleScope {
public:
    CLocaleScope() : m_old(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }

private:
    locale_t m_old;
};

}  // namespace

namespace Vemo {

int VFormatCInto(char* buf, std::size_t size, const char* format, va_list args) {
    CLocaleScope scope;
    return std::vsnprintf(buf, size, format ? format : "", args);
}

std::string VFormatC(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    // The first pass uses up its argument list, so it works on a copy and args remains for the
    // second. A result of 512 characters leaves no room for the terminator in small and takes the
    // second pass with 513 bytes.
    int n = VFormatCInto(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, n);
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    VFormatCInto(big.data(), big.size(), format, args);
    return std::string(big.data(), n);
}

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = VFormatC(format, args);
    va_end(args);
    return s;
}

double StrtodC(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

const char* IndefiniteArticle(const char* noun) {
    if (!noun) return "a";
    char c = noun[0] >= 'A' && noun[0] <= 'Z' ? static_cast<char>(noun[0] - 'A' + 'a') : noun[0];
    if (c == 'a' || c == 'e' || c == 'i' || c == 'o') return "an";
    // "an unknown", but "a unit", "a unique", "a user".
    if (c == 'u') return (noun[1] == 'n' || noun[1] == 'N') && noun[2] != 'i' && noun[2] != 'I' ? "an" : "a";
    return "a";
}

}  // namespace Vemo
