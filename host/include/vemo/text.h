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
