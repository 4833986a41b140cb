#include "vemo/sm.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "vemo/cformat.h"
#include "vemo/error.h"

namespace {

// Every live block with its allocation serial; the serial order lets a mark
// free exactly what was allocated after it.
struct Heap {
    long next = 1;
    std::unordered_map<void*, long> serialOf;
    std::map<long, void*> bySerial;
};

Heap& heap() {
    static Heap h;
    return h;
}

void* track(void* p) {
    if (!p) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "Out of memory.");
    Heap& h = heap();
    long s = h.next++;
    h.serialOf[p] = s;
    h.bySerial[s] = p;
    return p;
}

}  // namespace

void* SM_alloc(std::size_t size) { return track(std::malloc(size ? size : 1)); }

void* SM_calloc(std::size_t count, std::size_t size) {
    return track(std::calloc(count ? count : 1, size ? size : 1));
}

void* SM_calloc_persistent(std::size_t count, std::size_t size) { return SM_calloc(count, size); }

void* SM_realloc(void* block, std::size_t size) {
    if (!block) return SM_alloc(size);
    Heap& h = heap();
    auto it = h.serialOf.find(block);
    if (it == h.serialOf.end())
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "SM_realloc of a block the host did not allocate.");
    long serial = it->second;
    void* q = std::realloc(block, size ? size : 1);
    if (!q) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "Out of memory.");
    h.serialOf.erase(it);
    h.serialOf[q] = serial;
    h.bySerial[serial] = q;
    return q;
}

void SM_free(void* block) {
    if (!block) return;
    Heap& h = heap();
    auto it = h.serialOf.find(block);
    if (it == h.serialOf.end())
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "SM_free of a block the host did not allocate.");
    h.bySerial.erase(it->second);
    h.serialOf.erase(it);
    std::free(block);
}

char* SM_string_copy(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text);
    char* p = static_cast<char*>(SM_alloc(n + 1));
    std::memcpy(p, text, n + 1);
    return p;
}

char* SM_sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = Vemo::VFormatC(format, args);
    va_end(args);
    return SM_string_copy(s.c_str());
}

SM_mark_t SM_set_mark() { return heap().next; }

void SM_free_to_mark(SM_mark_t mark) {
    Heap& h = heap();
    auto it = h.bySerial.lower_bound(mark);
    while (it != h.bySerial.end()) {
        h.serialOf.erase(it->second);
        std::free(it->second);
        it = h.bySerial.erase(it);
    }
}

std::size_t SM_ask_live_count() { return heap().serialOf.size(); }
