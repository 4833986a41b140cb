#include "ship/no/ind/core/Ship_GarbageCollector.h"

#include <algorithm>

#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

GarbageCollector::~GarbageCollector() {
    // A destructor must not throw; a block the host refuses is skipped so
    // that everything else is still released.
    for (void* p : m_pointers) {
        if (!p) continue;
        try {
            SM_free(p);
        } catch (...) {
        }
    }
    for (TEXT_p_t t : m_texts) {
        try {
            TEXT_free(t);
        } catch (...) {
        }
    }
}

void GarbageCollector::AddPointer(void* pointer) {
    if (pointer) m_pointers.push_back(pointer);
}

void GarbageCollector::AddText(TEXT_p_t text) {
    if (text) m_texts.push_back(text);
}

void GarbageCollector::AddTextArray(TEXT_p_t* texts, int count) {
    if (!texts) return;
    for (int i = 0; i < count; ++i) AddText(texts[i]);
    AddPointer(texts);
}

void GarbageCollector::ResetValue(void* pointer) {
    auto it = std::find(m_pointers.begin(), m_pointers.end(), pointer);
    if (it != m_pointers.end() && pointer) *it = nullptr;
}

}  // namespace Ship
}  // namespace Vemo
