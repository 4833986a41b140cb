#include "ship/no/ind/core/ship_body_classification.h"

#include <cstdlib>
#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/marking/MarkingLine_body_search.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

enum Kind { KIND_PLATE, KIND_STIFFENER, KIND_STANDARD_PART };

using TextSet = std::set<std::string, Ship::CaseBlindLess>;

// A customer default of an identifier, read at the first test of its kind
// and kept until a part is closed.
struct Identifier {
    bool read = false;
    std::string text;
};
struct Identifiers {
    Identifier sheet, profile;
};

Identifiers& identifiers() {
    static Identifiers ids;
    static const bool watching = [] {
        PART_add_start_delete_part_cb([](tag_t, void*) { identifiers() = Identifiers(); }, nullptr);
        return true;
    }();
    (void)watching;
    return ids;
}

const std::string& identifier(Identifier& id, const char* key) {
    if (!id.read) {
        Ship::ReadCustomerDefault(key, &id.text);
        id.read = true;
    }
    return id.text;
}

TextSet acceptedTexts(Kind kind, int flags) {
    TextSet texts;
    switch (kind) {
        case KIND_PLATE:
            texts.insert(Ship::SheetTypeIdentifier());
            if (flags == 0 || (flags & 4)) texts.insert("PLATE");
            break;
        case KIND_STIFFENER:
            texts.insert("Profile");
            texts.insert(Ship::ProfileTypeIdentifier());
            break;
        case KIND_STANDARD_PART: texts.insert("StandardPart"); break;
    }
    texts.erase("");
    return texts;
}

// The class of a module feature by name: 0 while the subsystem that
// defines it is not part of the module.
int bodyClassNamed(const char* name) { return OM::OM_ask_class_id(name); }

int intMember(const OM::Object* o, const char* name) {
    const OM::AttributeId* id = OM::OM_find_attribute(o->GetClassId(), name);
    return id ? OM::OM_ask_int(o, *id) : -1;
}

// Whether the feature that made the body says what it is.
bool rootFeatureDecides(tag_t body, Kind kind) {
    FEATURE_RECORD* root = Ship::GetRootFeatureOfBody(body);
    FEATURE_PARMS* parms = root ? FREC_ask_parms_of_frec(root) : nullptr;
    if (!parms) return false;
    int classId = parms->GetClassId();
    if (kind == KIND_PLATE) {
        int plate = bodyClassNamed("Vemo::Ship::PlateParms");
        return plate && classId == plate;
    }
    // A profile of type Profile (0, not Belt) with a library section
    // (section option Profile, 1); a stiffener of type Stiffener (0, not
    // EdgeReinforcement) whose stock has a library section (Profile, 0).
    int profile = bodyClassNamed("Vemo::Ship::Profile");
    if (profile && classId == profile) return intMember(parms, "m_type") == 0 && intMember(parms, "m_sectionType") == 1;
    int stiffener = bodyClassNamed("Vemo::Ship::StiffenerParms");
    if (stiffener && classId == stiffener) {
        const OM::AttributeId* stockId = OM::OM_find_attribute(classId, "m_stiffenerStock");
        const OM::Object* stock = stockId ? OM::OM_ask_object(parms, *stockId) : nullptr;
        return stock && intMember(parms, "m_type") == 0 && intMember(stock, "m_sectionType") == 0;
    }
    return false;
}

bool accepted(tag_t tag, const char* title, const TextSet& texts) {
    UString value;
    return Ship::SHIP_UTILS_GetAttributeValue(tag, title, &value) && !value.empty() && texts.count(value.str());
}

bool classify(tag_t tag, int flags, Kind kind) {
    if (!tag) return false;
    bool solid = Ship::IsSolidBody(tag);
    if (solid) {
        if (kind != KIND_STANDARD_PART && rootFeatureDecides(tag, kind)) return true;
    } else if (!Ship::IsPartOrPartOccurrence(tag)) {
        return false;
    }
    bool needsCuttingFaces = false;
    if (kind == KIND_STANDARD_PART) {
        needsCuttingFaces = (flags & 8) && solid;
        flags &= ~8;
    }
    TextSet texts = acceptedTexts(kind, flags);
    auto counts = [&](const char* title) {
        return accepted(tag, title, texts) && (!needsCuttingFaces || !SHIP_UTILS_get_cutting_side_faces(tag).empty());
    };
    if ((flags == 0 || (flags & 1)) && counts("SA_TYPE")) return true;
    if ((flags == 0 || (flags & 6)) && counts("VUZ_TYPE")) return true;
    return false;
}

void collectClassifiedBodies(bool (*test)(tag_t, int), int flags, tag_t partOrOccurrence, std::vector<tag_t>* bodies,
                             std::set<tag_t>* bodySet) {
    if (bodies) bodies->clear();
    if (bodySet) bodySet->clear();
    if (!bodies && !bodySet) return;
    for (tag_t body : Ship::BodiesOfPartOrOccurrence(partOrOccurrence)) {
        if (!test(body, flags)) continue;
        if (bodies) bodies->push_back(body);
        if (bodySet) bodySet->insert(body);
    }
}

int flatSolidLayer() { return SHIP_UTILS_ask_flat_solid_layer(); }

// Shown by its component: the body is in the component's reference set, or
// the component shows "None" where the part has no set of that name and the
// body is in some set.
bool isValid(tag_t body) {
    tag_t prototype = Ship::Kernel::Prototype(body);
    std::vector<tag_t> sets = REFSET_ask_sets_of_object(prototype);
    if (!OCC_is_occurrence(body)) return !sets.empty();
    UString name = OCC_ask_ref_set_name(OCC_ask_part_occ(body));
    tag_t componentSet = OCC_find_ref_set_by_name(PART_ask_part_of_object(prototype), name.utf8_str());
    bool shown = !componentSet && name.str() == "None";
    for (tag_t s : sets)
        if (s == componentSet) return true;
    return shown && !sets.empty();
}

}  // namespace

namespace Vemo {
namespace Ship {

const std::string& SheetTypeIdentifier() {
    return identifier(identifiers().sheet, "PMAN_Ship_Feature_Identifier_Sheet");
}

const std::string& ProfileTypeIdentifier() {
    return identifier(identifiers().profile, "PMAN_Ship_Feature_Identifier_Profile");
}

bool IsAnOrvoPlate(tag_t tag, int flags) { return classify(tag, flags, KIND_PLATE); }
bool IsAnOrvoStiffener(tag_t tag, int flags) { return classify(tag, flags, KIND_STIFFENER); }
bool IsAnOrvoStandardPart(tag_t tag, int flags) { return classify(tag, flags, KIND_STANDARD_PART); }

void GetStiffenerBodies(int flags, tag_t partOrOccurrence, std::vector<tag_t>* bodies, std::set<tag_t>* bodySet) {
    collectClassifiedBodies(&IsAnOrvoStiffener, flags, partOrOccurrence, bodies, bodySet);
}

void GetPlateBodies(int flags, tag_t partOrOccurrence, std::vector<tag_t>* bodies, std::set<tag_t>* bodySet) {
    collectClassifiedBodies(&IsAnOrvoPlate, flags, partOrOccurrence, bodies, bodySet);
}

void GetStandardPartBodies(int flags, tag_t partOrOccurrence, std::vector<tag_t>* bodies, std::set<tag_t>* bodySet) {
    collectClassifiedBodies(&IsAnOrvoStandardPart, flags, partOrOccurrence, bodies, bodySet);
}

}  // namespace Ship
}  // namespace Vemo

void SHIP_UTILS_find_valid_bodies(SHIP_bodyType_e_t kind, std::vector<tag_t>& bodies) {
    SHIP_UTILS_collect_valid_bodies(kind, 0, 0, bodies);
}

void SHIP_UTILS_collect_valid_bodies(SHIP_bodyType_e_t kind, int flags, int moreFlags, std::vector<tag_t>& bodies) {
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root) root = CONTEXT_ask_work_part();
    if (!root) return;
    std::string identifier;
    switch (kind) {
        case SHIP_BODY_TYPE_STIFFENER:
            if (!Ship::ReadCustomerDefault("PMAN_Ship_Feature_Identifier_Profile", &identifier)) return;
            break;
        case SHIP_BODY_TYPE_PLATE:
            if (!Ship::ReadCustomerDefault("PMAN_Ship_Feature_Identifier_Sheet", &identifier)) return;
            break;
        case SHIP_BODY_TYPE_STANDARD_PART: break;
        default: return;
    }
    std::vector<tag_t> collected;
    MarkingLine_CollectBodies(OM_ask_object_tag(root), kind, false, flags, moreFlags, collected);
    std::set<tag_t> ordered(collected.begin(), collected.end());
    int flatLayer = flatSolidLayer();
    for (tag_t body : ordered) {
        tag_t prototype = Ship::Kernel::Prototype(body);
        if (!SHIP_UTILS_loadPartOfObject(prototype)) continue;
        int layer = PART_ask_layer(prototype);
        if (layer == flatLayer || layer > PART_LAYER_LAST_USER) continue;
        if (isValid(body)) bodies.push_back(body);
    }
}
