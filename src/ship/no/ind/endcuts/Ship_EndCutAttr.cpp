/*
 * Keeps small notes about an end-cut computation in one integer array attached to kernel faces and
 * edges. Setters and getters share one path: the definition is found by title or created, then the
 * entity's attribute is found or created, and its array is read. A write changes its own slots in
 * that array and stores all six again, so the other notes survive. A read falls back to a default
 * where nothing is stored, while a write raises if it cannot get an attribute. Clean-up works by
 * definition over a whole body.
 */
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"

#include <algorithm>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace K = Vemo::Ship::Kernel;

namespace {

const char* const kTitle = "Vemo/ENDCUT_TEMP_ATTR";
constexpr int kEndCutAttrSlots = 6;
// The values are positions in the stored array, so renumbering them would misread attributes
// already attached. A new slot also needs kEndCutAttrSlots raised, as reads and writes stop at
// that length.
enum Slot {
    kSourceEntitySlot = 0,
    kSketchCurve = 1,
    kToolLabel = 2,
    kDeleteAfterBoolean = 3,
    kStraightCut = 4,
    kClearance = 5
};

[[noreturn]] void RaiseNoAttribute(int line) {
    ERROR_raise(__FILE__, line, MODL_ERR_NO_ATTRIBUTE, ERROR_decode(MODL_ERR_NO_ATTRIBUTE));
}

// The six slots as stored, missing ones 0; `stored` receives how many were held.
std::vector<int> ReadSlots(tag_t attrib, int* stored) {
    std::vector<int> slots(kEndCutAttrSlots, 0);
    int n = 0;
    int* values = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &values);
    // A longer array is cut at six and a shorter one is padded: two stored values fill slots 0 and
    // 1 and leave slots 2 to 5 at 0. The count handed back is the stored one, not the padded one.
    for (int i = 0; i < std::min(n, kEndCutAttrSlots); ++i) slots[static_cast<std::size_t>(i)] = values[i];
    SM_free(values);
    if (stored) *stored = n;
    return slots;
}

// Changes some slots of the entity's attribute and writes all six back.
template <typename Change>
void WriteSlots(tag_t entity, Change change) {
    tag_t attrib = SHIP_ENDCUT_ATTR_ask_attribute(entity, true);
    if (!attrib) RaiseNoAttribute(__LINE__);
    std::vector<int> slots = ReadSlots(attrib, nullptr);
    // The change is given a vector of full length even for a new, empty attribute, so it can index
    // any slot directly.
    change(slots);
    QG_ATTRIB_set_ints(attrib, 0, kEndCutAttrSlots, slots.data());
}

// The stored slot, or `missing` when the entity has no attribute or fewer values.
int ReadSlot(tag_t entity, int slot, int missing) {
    try {
        if (!K::Alive(entity)) return missing;
        tag_t attrib = SHIP_ENDCUT_ATTR_ask_attribute(entity, false);
        if (!attrib) return missing;
        int stored = 0;
        std::vector<int> slots = ReadSlots(attrib, &stored);
        // The stored count tells an absent slot from one that holds 0. On an empty attribute the
        // count is 0, so the tool label reads -1 although the padded vector has 0 there.
        return stored > slot ? slots[static_cast<std::size_t>(slot)] : missing;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return missing;
    }
}

// Deletion goes by definition, so attributes of other definitions on the same entity stay.
void RemoveFrom(const std::vector<tag_t>& entities, tag_t attdef) {
    for (tag_t entity : entities) {
        int deleted = 0;
        QG_ENTITY_delete_attribs(entity, attdef, &deleted);
    }
}

}  // namespace

tag_t SHIP_ENDCUT_ATTR_ask_temp_attdef(const char* title) {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(title, &attdef);
    if (attdef) return attdef;
    // The definition allows edges and faces only and has a single integer field. The six slots are
    // elements of that field, which is why reads and writes pass field 0.
    const int owners[] = {QG_CLASS_edge, QG_CLASS_face};
    const int fields[] = {QG_ATTRIB_field_integer};
    QG_ATTDEF_sf_t sf{title, QG_ATTDEF_class_06, 2, owners, 1, fields, nullptr};
    QG_ATTDEF_create(&sf, &attdef);
    return attdef;
}

tag_t SHIP_ENDCUT_ATTR_ask_temp_attribute(tag_t entity, const char* title, bool create) {
    tag_t attdef = NULL_TAG;
    try {
        attdef = SHIP_ENDCUT_ATTR_ask_temp_attdef(title);
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
    // The kernel's own error was acknowledged above, so callers meet one code whatever went wrong
    // with the definition.
    if (!attdef) RaiseNoAttribute(__LINE__);
    tag_t attrib = NULL_TAG;
    if (!create) {
        // This lookup runs outside a try block, so an error here goes on to the caller; ReadSlot
        // has its own handler for it.
        QG_ENTITY_ask_first_attrib(entity, attdef, &attrib);
        return attrib;
    }
    // A dead entity, or one of a class the definition does not allow, gets none.
    try {
        QG_ENTITY_ask_first_attrib(entity, attdef, &attrib);
        if (!attrib) QG_ATTRIB_create_empty(entity, attdef, &attrib);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        attrib = NULL_TAG;
    }
    if (!attrib) RaiseNoAttribute(__LINE__);
    return attrib;
}

tag_t SHIP_ENDCUT_ATTR_ask_attdef() { return SHIP_ENDCUT_ATTR_ask_temp_attdef(kTitle); }

tag_t SHIP_ENDCUT_ATTR_ask_attribute(tag_t entity, bool create) {
    return SHIP_ENDCUT_ATTR_ask_temp_attribute(entity, kTitle, create);
}

void SHIP_ENDCUT_ATTR_remove_all(tag_t body) {
    if (!body) return;
    tag_t attdef = SHIP_ENDCUT_ATTR_ask_attdef();
    // The holders are collected before anything is deleted, so the deletions cannot disturb the
    // list being walked.
    std::vector<tag_t> holders = K::List(QG_TOPOL_ask_entities_by_attdef, body, attdef);
    std::vector<tag_t> faces, edges;
    for (tag_t entity : holders) {
        int c = K::ClassOf(entity);
        if (c == QG_CLASS_face) faces.push_back(entity);
        else if (c == QG_CLASS_edge) edges.push_back(entity);
    }
    RemoveFrom(faces, attdef);
    RemoveFrom(edges, attdef);
}

void SHIP_ENDCUT_ATTR_set_source_entity(tag_t entity, tag_t source) {
    WriteSlots(entity, [&](std::vector<int>& s) { s[kSourceEntitySlot] = static_cast<int>(source); });
}

tag_t SHIP_ENDCUT_ATTR_ask_source_entity(tag_t entity) {
    // Tags share the integer slots with plain numbers, so they are cast on the way in and cast
    // back here.
    return static_cast<tag_t>(ReadSlot(entity, kSourceEntitySlot, 0));
}

tag_t SHIP_ENDCUT_ATTR_ask_sketch_curve(tag_t entity) {
    return static_cast<tag_t>(ReadSlot(entity, kSketchCurve, 0));
}

int SHIP_ENDCUT_ATTR_ask_tool_label(tag_t entity) { return ReadSlot(entity, kToolLabel, -1); }

void SHIP_ENDCUT_ATTR_set_tool_label(tag_t entity, int label, tag_t sketchCurve) {
    WriteSlots(entity, [&](std::vector<int>& s) {
        s[kToolLabel] = label;
        s[kSketchCurve] = static_cast<int>(sketchCurve);
    });
    if (RDEBUG_ask_check_level() > 0 && RDEBUG_is_token_on("Ship_EndCut_attr"))
        ERROR_lprintf("This edge/face has a label = %d (kernel entity %d)\n", label, static_cast<int>(entity));
}

void SHIP_ENDCUT_ATTR_set_delete_after_boolean(tag_t face) {
    WriteSlots(face, [](std::vector<int>& s) { s[kDeleteAfterBoolean] = 1; });
}

bool SHIP_ENDCUT_ATTR_is_delete_after_boolean(tag_t face) { return ReadSlot(face, kDeleteAfterBoolean, 0) != 0; }

void SHIP_ENDCUT_ATTR_set_straight_cut(tag_t face, bool flag) {
    WriteSlots(face, [&](std::vector<int>& s) { s[kStraightCut] = flag ? 1 : 0; });
}

void SHIP_ENDCUT_ATTR_set_straight_cut_on_body(tag_t body) {
    if (!K::Alive(body)) return;
    for (tag_t face : K::BodyFaces(body)) SHIP_ENDCUT_ATTR_set_straight_cut(face, true);
}

bool SHIP_ENDCUT_ATTR_is_straight_cut(tag_t face) { return ReadSlot(face, kStraightCut, 0) != 0; }

void SHIP_ENDCUT_ATTR_set_clearance_face(tag_t face) {
    // The other single-face setters have no such test and raise for a dead face, because no
    // attribute can be made on it.
    if (!K::Alive(face)) return;
    WriteSlots(face, [](std::vector<int>& s) { s[kClearance] = 1; });
}

bool SHIP_ENDCUT_ATTR_is_clearance_face(tag_t face) { return ReadSlot(face, kClearance, 0) != 0; }
