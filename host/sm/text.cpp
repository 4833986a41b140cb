/*
 * Creates, copies, compares and frees texts that own a zero-terminated byte buffer and its length.
 * Creation enters the text's address in a process-wide set and freeing takes it out again, so the
 * set's size is the number of live texts. The comparisons read through one accessor that turns a
 * null text into "", so null and empty compare equal.
 */
#include "vemo/text.h"

#include <cstring>
#include <unordered_set>

#include "vemo/error.h"

namespace {
std::unordered_set<const TEXT_s*>& live() {
    static std::unordered_set<const TEXT_s*> l;
    return l;
}

int foldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
}  // namespace

TEXT_p_t TEXT_create(const char* utf8) { return TEXT_create_bytes(utf8, utf8 ? std::strlen(utf8) : 0); }

TEXT_p_t TEXT_create_bytes(const char* utf8, std::size_t length) {
    if (!utf8) {
        utf8 = "";
        length = 0;
    }
    auto* t = new TEXT_s;
    t->utf8 = new char[length + 1];
    std::memcpy(t->utf8, utf8, length);
    t->utf8[length] = 0;
    t->length = length;
    live().insert(t);
    return t;
}

TEXT_p_t TEXT_copy(const TEXT_s* text) {
    if (!text) return nullptr;
    return TEXT_create(text->utf8);
}

void TEXT_free(TEXT_p_t text) {
    if (!text) return;
    // The set is asked by address alone, so a foreign pointer is reported before its fields are
    // touched.
    if (live().erase(text) == 0)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "TEXT_free of a text the host did not create.");
    delete[] text->utf8;
    delete text;
}

const char* TEXT_ask_utf8(const TEXT_s* text) { return text && text->utf8 ? text->utf8 : ""; }

bool TEXT_is_ascii(const TEXT_s* text) {
    for (const char* p = TEXT_ask_utf8(text); *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

int TEXT_strcmp(const TEXT_s* a, const TEXT_s* b) { return std::strcmp(TEXT_ask_utf8(a), TEXT_ask_utf8(b)); }

int TEXT_compare_i(const TEXT_s* a, const TEXT_s* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(TEXT_ask_utf8(a));
    const unsigned char* q = reinterpret_cast<const unsigned char*>(TEXT_ask_utf8(b));
    for (;; ++p, ++q) {
        int d = foldAscii(*p) - foldAscii(*q);
        // A shorter text's final zero differs from the other's byte, so neither pointer runs past
        // its end.
        if (d != 0 || !*p) return d;
    }
}

const char* TEXT_translate(const char* text) { return text; }

std::size_t TEXT_ask_live_count() { return live().size(); }
