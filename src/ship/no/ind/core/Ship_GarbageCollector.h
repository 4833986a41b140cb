// Scope-bound free list: a function registers the host memory blocks and host
// texts it collects while it works, and the collector frees all of them when
// the scope ends, on every path, also when an error is raised.
#pragma once

#include "ship/no/ind/core/ship_export.h"
#include <cstddef>
#include <vector>

#include "vemo/text.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT GarbageCollector {
public:
    GarbageCollector() = default;
    ~GarbageCollector();
    GarbageCollector(const GarbageCollector&) = delete;
    GarbageCollector& operator=(const GarbageCollector&) = delete;

    void AddPointer(void* pointer);
    void AddText(TEXT_p_t text);
    // Registers each text of the array and then the array itself.
    void AddTextArray(TEXT_p_t* texts, int count);
    // Takes the first registration of a block back, so that it is not freed
    // (the block is being handed on to the caller).
    void ResetValue(void* pointer);

private:
    std::vector<void*> m_pointers;
    std::vector<TEXT_p_t> m_texts;
};

}  // namespace Ship
}  // namespace Vemo
