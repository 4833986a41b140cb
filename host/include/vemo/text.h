// Host text records: UTF-8 strings handed across C interfaces. A text made by
// the host is freed by its receiver with TEXT_free.
#pragma once
#include <cstddef>

struct TEXT_s {
    char* utf8;
    std::size_t length;  // bytes, without the terminator
};
typedef TEXT_s* TEXT_p_t;

TEXT_p_t TEXT_create(const char* utf8);
// A text of exactly these bytes, NUL bytes included (`length` counts them).
TEXT_p_t TEXT_create_bytes(const char* utf8, std::size_t length);
TEXT_p_t TEXT_copy(const TEXT_s* text);
void TEXT_free(TEXT_p_t text);
const char* TEXT_ask_utf8(const TEXT_s* text);
bool TEXT_is_ascii(const TEXT_s* text);
int TEXT_strcmp(const TEXT_s* a, const TEXT_s* b);
// Case-blind compare (ASCII letters folded; other bytes compared as they are).
int TEXT_compare_i(const TEXT_s* a, const TEXT_s* b);
// The host's translation of a user-visible text. There are no catalogues in
// this host, so the text comes back unchanged; callers still route every
// displayed format through it.
const char* TEXT_translate(const char* text);
std::size_t TEXT_ask_live_count();
// The text in the multibyte form of the current locale (LC_CTYPE), a new
// copy in host memory (SM_free). In a UTF-8 locale and in the C and POSIX
// locales, whose texts the host keeps as UTF-8 bytes, the bytes come back
// unchanged; in another codeset each character it cannot hold becomes '?'.
// Null for a null text.
char* TEXT_to_locale(const TEXT_s* text);
// Compares two texts so that runs of digits compare by their numbers:
// "FR2" before "FR10", "A2B" before "A10A". Other bytes compare as unsigned
// bytes; numbers of equal value with more leading zeros come after. Null
// sorts as the empty text. Negative, 0 or positive, as strcmp.
int ZAN_STRING_compare_num(const char* a, const char* b);
