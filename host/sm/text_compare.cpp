// Texts in the locale's multibyte form and the number-aware comparison of
// names ("FR2" before "FR10").
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <strings.h>
#include <string>

#include "vemo/sm.h"
#include "vemo/text.h"

namespace {

bool localeKeepsUtf8Bytes() {
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || !*codeset) return true;
    // The C and POSIX locales answer ASCII; the host's texts stay UTF-8 there.
    return !strcasecmp(codeset, "UTF-8") || !strcasecmp(codeset, "UTF8") ||
           !strcasecmp(codeset, "ANSI_X3.4-1968") || !strcasecmp(codeset, "ASCII");
}

// The UTF-8 text in the codeset; characters the codeset cannot hold, and
// malformed bytes, become '?'.
std::string convertTo(const char* codeset, const std::string& text) {
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof(buffer);
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, sizeof(buffer) - oLeft);
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // Skip the whole UTF-8 character that has no form (or is malformed).
        out.push_back('?');
        std::size_t skip = 1;
        while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        inLeft -= skip;
    }
    char* o = buffer;
    std::size_t oLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, sizeof(buffer) - oLeft);
    iconv_close(cd);
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char* TEXT_to_locale(const TEXT_s* text) {
    if (!text) return nullptr;
    std::string utf8(text->utf8 ? text->utf8 : "");
    if (localeKeepsUtf8Bytes()) return SM_string_copy(utf8.c_str());
    return SM_string_copy(convertTo(nl_langinfo(CODESET), utf8).c_str());
}

int ZAN_STRING_compare_num(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    int zerosOrder = 0;  // the first difference in leading zeros, for equal texts otherwise
    while (*a && *b) {
        if (isDigit(*a) && isDigit(*b)) {
            const char* sa = a;
            const char* sb = b;
            while (*sa == '0') ++sa;
            while (*sb == '0') ++sb;
            const char* ea = sa;
            const char* eb = sb;
            while (isDigit(*ea)) ++ea;
            while (isDigit(*eb)) ++eb;
            // More significant digits, the larger number.
            if (ea - sa != eb - sb) return ea - sa < eb - sb ? -1 : 1;
            int c = std::strncmp(sa, sb, static_cast<std::size_t>(ea - sa));
            if (c) return c < 0 ? -1 : 1;
            if (!zerosOrder && (sa - a) != (sb - b)) zerosOrder = (sa - a) < (sb - b) ? -1 : 1;
            a = ea;
            b = eb;
            continue;
        }
        const unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
    if (*a || *b) return *a ? 1 : -1;
    return zerosOrder;
}
