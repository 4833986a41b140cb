// Temporary geometry of basic-design operations, deleted when its holder goes.
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/om_object.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

void DeleteEntitiesInTagVectorImmediately(const std::vector<tag_t>& tags) {
    bool logged = false;
    for (tag_t tag : tags) {
        if (!tag || !OM::TAG_ask_pointer_of_tag(tag)) continue;
        UPDATE_log_object_to_delete(tag);
        logged = true;
    }
    if (logged) UPDATE_do_update();
}

TemporaryEntityHolder::~TemporaryEntityHolder() {
    // A destructor must not throw: what cannot be deleted is left to the host.
    try {
        Release();
    } catch (const std::exception&) {
        m_tags.clear();
        m_kernelEntities.clear();
    }
}

void TemporaryEntityHolder::AddTags(int count, const tag_t* tags) {
    for (int i = 0; tags && i < count; ++i) m_tags.insert(tags[i]);
}

void TemporaryEntityHolder::AddKernelEntity(int entity) {
    if (entity) m_kernelEntities.insert(entity);
}

void TemporaryEntityHolder::Release() {
    const bool atOnce = m_deleteImmediately && !UPDATE_is_running();
    bool logged = false;
    for (tag_t tag : m_tags) {
        if (!tag) continue;
        // At once means the objects that still exist; the update deletes them
        // before this returns.
        if (atOnce && !OM::TAG_ask_pointer_of_tag(tag)) continue;
        UPDATE_log_object_to_delete(tag);
        logged = true;
    }
    m_tags.clear();
    if (atOnce && logged) UPDATE_do_update();
    std::vector<tag_t> live;
    for (int entity : m_kernelEntities) {
        logical alive = 0;
        if (QG_ENTITY_is(static_cast<tag_t>(entity), &alive) == 0 && alive) live.push_back(static_cast<tag_t>(entity));
    }
    m_kernelEntities.clear();
    if (!live.empty()) {
        if (int code = QG_ENTITY_delete(static_cast<int>(live.size()), live.data()))
            ERROR_raise("src/ship/no/ind/ship_basic_design_temporary_entities", __LINE__, code,
                        "The temporary kernel entities could not be deleted.");
    }
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
