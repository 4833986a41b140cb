// Host memory: blocks the host hands out and callers free with SM_free.
// Marks let an operation free everything it allocated since the mark.
#pragma once
#include <cstddef>

typedef long SM_mark_t;

void* SM_alloc(std::size_t size);
void* SM_calloc(std::size_t count, std::size_t size);
void* SM_calloc_persistent(std::size_t count, std::size_t size);
void* SM_realloc(void* block, std::size_t size);
// Frees a block of SM_alloc; null is accepted. Freeing a pointer the host did
// not hand out raises ERROR_INVALID_ARGUMENT.
void SM_free(void* block);
char* SM_string_copy(const char* text);
char* SM_sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

SM_mark_t SM_set_mark();
// Frees every block allocated since the mark that is still live.
void SM_free_to_mark(SM_mark_t mark);

// Number of live blocks (for leak checks).
std::size_t SM_ask_live_count();
