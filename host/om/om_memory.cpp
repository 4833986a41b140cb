// Memory of objects and lists: blocks of a few sizes carved from large slabs
// and kept on free lists, since sessions create and delete many small objects
// of the same classes. Address-sanitised builds use the C heap directly, so
// that the sanitiser sees every object's lifetime.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../address_sanitizer.h"
#include "om_internal.h"

namespace Vemo {
namespace OM {

namespace {

#ifdef VEMO_ADDRESS_SANITIZER
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kSlab = 64 * 1024;

struct Pool {
    void* heads[kLargest / kGranule + 1] = {};
    std::vector<void*> slabs;  // kept for the life of the process
};

Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

void refill(Pool& p, std::size_t index) {
    std::size_t size = index * kGranule;
    char* slab = static_cast<char*>(std::malloc(kSlab));
    if (!slab) RaiseOm(OM_ERR_BAD_OBJECT, "Out of memory for objects");
    p.slabs.push_back(slab);
    for (std::size_t at = 0; at + size <= kSlab; at += size) {
        void* block = slab + at;
        *static_cast<void**>(block) = p.heads[index];
        p.heads[index] = block;
    }
}

}  // namespace

void* AllocateObject(std::size_t size) {
    if (!kPooled || size > kLargest) {
        void* block = std::calloc(1, size ? size : 1);
        if (!block) RaiseOm(OM_ERR_BAD_OBJECT, "Out of memory for an object of %zu bytes", size);
        return block;
    }
    Pool& p = pool();
    std::size_t index = (size + kGranule - 1) / kGranule;
    if (!index) index = 1;
    if (!p.heads[index]) refill(p, index);
    void* block = p.heads[index];
    p.heads[index] = *static_cast<void**>(block);
    std::memset(block, 0, index * kGranule);
    return block;
}

void ReleaseObject(void* block, std::size_t size) {
    if (!block) return;
    if (!kPooled || size > kLargest) {
        std::free(block);
        return;
    }
    Pool& p = pool();
    std::size_t index = (size + kGranule - 1) / kGranule;
    if (!index) index = 1;
    *static_cast<void**>(block) = p.heads[index];
    p.heads[index] = block;
}

}  // namespace OM
}  // namespace Vemo
