// Holds one block of host memory and frees it when the scope ends, on every
// path out of the scope.
#pragma once
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

class SmFreeGuard {
public:
    explicit SmFreeGuard(void* block = nullptr) : m_block(block) {}
    ~SmFreeGuard() { SM_free(m_block); }
    SmFreeGuard(const SmFreeGuard&) = delete;
    SmFreeGuard& operator=(const SmFreeGuard&) = delete;

    // Takes another block, freeing the one held.
    void Reset(void* block = nullptr) {
        if (block != m_block) SM_free(m_block);
        m_block = block;
    }
    // Gives up the block without freeing it.
    void* Release() {
        void* b = m_block;
        m_block = nullptr;
        return b;
    }
    void* Get() const { return m_block; }

private:
    void* m_block;
};

}  // namespace Ship
}  // namespace Vemo
