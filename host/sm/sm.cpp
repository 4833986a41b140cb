#include "vemo/sm.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "vemo/cformat.h"
#include "vemo/error.h"

namespace {

// Every live block, found by its address, and chained in allocation order
// (oldest first) with its allocation serial. A mark is a serial: the blocks
// allocated after it are the tail of the chain, so freeing to a mark touches
// only them, and allocating or freeing one block costs the same however many
// are alive.
struct HeapBlock {
    void* address;
    long serial;
    HeapBlock* prev;
    HeapBlock* next;
};

struct Heap {
    long next = 1;
    // Nodes keep their addresses (also through a change of key), so the
    // chain links point into the map.
    std::unordered_map<void*, HeapBlock> blocks;
    HeapBlock* oldest = nullptr;
    HeapBlock* newest = nullptr;

    void unlink(HeapBlock* b) {
        (b->prev ? b->prev->next : oldest) = b->next;
        (b->next ? b->next->prev : newest) = b->prev;
    }
};

Heap& heap() {
    static Heap h;
    return h;
}

void* track(void* p) {
    if (!p) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "Out of memory.");
    Heap& h = heap();
    HeapBlock* b;
    try {
        b = &h.blocks.emplace(p, HeapBlock{p, h.next, h.newest, nullptr}).first->second;
    } catch (const std::bad_alloc&) {
        std::free(p);
        ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "Out of memory.");
    }
    ++h.next;
    (h.newest ? h.newest->next : h.oldest) = b;
    h.newest = b;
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
    auto it = h.blocks.find(block);
    if (it == h.blocks.end())
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "SM_realloc of a block the host did not allocate.");
    void* q = std::realloc(block, size ? size : 1);
    if (!q) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "Out of memory.");
    if (q != block) {
        // The block keeps its place in the chain (and so its mark order).
        auto node = h.blocks.extract(it);
        node.key() = q;
        node.mapped().address = q;
        h.blocks.insert(std::move(node));
    }
    return q;
}

void SM_free(void* block) {
    if (!block) return;
    Heap& h = heap();
    auto it = h.blocks.find(block);
    if (it == h.blocks.end())
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "SM_free of a block the host did not allocate.");
    h.unlink(&it->second);
    h.blocks.erase(it);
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
    while (h.newest && h.newest->serial >= mark) {
        void* address = h.newest->address;
        h.unlink(h.newest);
        h.blocks.erase(address);
        std::free(address);
    }
}

std::size_t SM_ask_live_count() { return heap().blocks.size(); }
