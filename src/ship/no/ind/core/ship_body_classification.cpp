#include "ship/no/ind/core/ship_body_classification.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/marking/MarkingLine_body_search.h"
#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_object.h"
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

// --- The walk of the assembly, kept per part occurrence ----------------------------------
//
// Every marking-line update (and every other search for the ship's bodies)
// walks the whole assembly and tests each body; in a ship that is thousands
// of components for each plate. What the tests read of a component's bodies
// lies in the component's part (its bodies, their features and attributes,
// its layers and reference sets), in the component itself (the part it names
// and the reference set it shows) and in whether each body's kernel body is a
// solid. So each part occurrence keeps the bodies it gave, and gives them
// again while none of that changed: its part's objects (the partition's
// revision), its component's part name and reference set, and its kernel
// bodies' kinds. What the walk reads besides the parts (its root, the kind
// and flags, the configured title and layer, the identifiers, collaborative
// design) keeps a walk of its own. A part closing drops everything. An
// assembly with a component whose part is missing or not fully loaded is
// walked as before, since the walk loads parts as it goes.

// How the walk is asked: what it reads besides the assembly's parts.
struct WalkSettings {
    tag_t root = NULL_TAG;
    int kind = 0, flags = 0, moreFlags = 0, flatLayer = 0;
    std::string title, sheet, profile;
    bool collaborative = false;
    bool operator==(const WalkSettings& o) const {
        return root == o.root && kind == o.kind && flags == o.flags && moreFlags == o.moreFlags &&
               flatLayer == o.flatLayer && title == o.title && sheet == o.sheet && profile == o.profile &&
               collaborative == o.collaborative;
    }
};

// What one part occurrence gave the walk, and what that depended on.
struct OccurrenceTake {
    tag_t component = NULL_TAG;
    std::string partName, refSet;
    PART_part* part = nullptr;
    std::uint64_t revision = 0;
    std::vector<tag_t> kernels;  // of each of its own bodies, in order
    std::vector<char> solid;     // whether each was a solid body
    std::vector<tag_t> taken;    // its own bodies that passed
    bool leaf = false;           // its part has no components
};

struct WalkMemo {
    WalkSettings settings;
    std::unordered_map<tag_t, OccurrenceTake> takes;  // by part occurrence
};

std::vector<WalkMemo>& walkMemos() {
    static auto* memos = new std::vector<WalkMemo>;
    static const bool watching = [] {
        PART_add_start_delete_part_cb([](tag_t, void*) { walkMemos().clear(); }, nullptr);
        return true;
    }();
    (void)watching;
    return *memos;
}

using BodyTest = bool (*)(tag_t, int);

BodyTest testOf(SHIP_bodyType_e_t kind) {
    switch (kind) {
        case SHIP_BODY_TYPE_STIFFENER: return &Ship::IsAnOrvoStiffener;
        case SHIP_BODY_TYPE_PLATE: return &Ship::IsAnOrvoPlate;
        default: return &Ship::IsAnOrvoStandardPart;
    }
}

// Whether the walk takes the body: of the kind, a ship body by its component
// (any body, in collaborative design), its part loaded, on a layer the walk
// looks at and shown by its component.
bool takenByWalk(tag_t body, const WalkSettings& s) {
    if (!testOf(static_cast<SHIP_bodyType_e_t>(s.kind))(body, s.flags | s.moreFlags)) return false;
    if (!s.collaborative && !MarkingLine_JudgedShipBody(body, false, s.title)) return false;
    tag_t prototype = Ship::Kernel::Prototype(body);
    if (!SHIP_UTILS_loadPartOfObject(prototype)) return false;
    int layer = PART_ask_layer(prototype);
    if (layer == s.flatLayer || layer > PART_LAYER_LAST_USER) return false;
    return isValid(body);
}

// The bodies of one level of the walk (OBJ_SUBTYPE_BODY only).
std::vector<tag_t> ownBodies(const std::vector<tag_t>& objects) {
    std::vector<tag_t> bodies;
    for (tag_t t : objects) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        if (subtype == OBJ_SUBTYPE_BODY) bodies.push_back(t);
    }
    return bodies;
}

bool takeStillHolds(const OccurrenceTake& take, tag_t component, const std::string& partName,
                    const std::string& refSet) {
    if (!take.part || take.component != component || take.partName != partName || take.refSet != refSet) return false;
    if (!PART_is_fully_loaded(take.part) ||
        OM::OM_ask_partition_revision(PART_ask_partition(take.part)) != take.revision)
        return false;
    for (std::size_t i = 0; i < take.kernels.size(); ++i)
        if (Ship::IsAliveSolidBody(take.kernels[i]) != (take.solid[i] != 0)) return false;
    return true;
}

// Adds what the part occurrence and those below it give; false when a part
// of them is missing or not fully loaded.
bool walkBelow(tag_t partOcc, int depth, WalkMemo& memo, std::vector<tag_t>& out) {
    const tag_t component = OCC_ask_component(partOcc);
    const std::string partName = component ? ASSY_ask_component_part_name(component).str() : std::string();
    const std::string refSet = OCC_ask_ref_set_name(partOcc).str();
    OccurrenceTake& take = memo.takes[partOcc];
    if (!takeStillHolds(take, component, partName, refSet)) {
        take = OccurrenceTake();
        PART_part* part = OCC_ask_part_of_part_occ(partOcc);
        if (!part || !PART_is_fully_loaded(part)) return false;
        const std::uint64_t revision = OM::OM_ask_partition_revision(PART_ask_partition(part));
        std::vector<tag_t> taken;
        std::vector<tag_t> kernels;
        std::vector<char> solid;
        for (tag_t body : ownBodies(OCC_ask_objects_of_type(partOcc, OBJ_TYPE_SOLID_BODY))) {
            kernels.push_back(TOPOL_ask_kernel_entity(body));
            solid.push_back(Ship::IsAliveSolidBody(kernels.back()) ? 1 : 0);
            if (takenByWalk(body, memo.settings)) taken.push_back(body);
        }
        out.insert(out.end(), taken.begin(), taken.end());
        // Kept only when the tests left the part as they found it.
        if (OM::OM_ask_partition_revision(PART_ask_partition(part)) == revision) {
            take.component = component;
            take.partName = partName;
            take.refSet = refSet;
            take.part = part;
            take.revision = revision;
            take.kernels = std::move(kernels);
            take.solid = std::move(solid);
            take.taken = std::move(taken);
            take.leaf = ASSY_ask_components(part).empty();
        }
    } else {
        out.insert(out.end(), take.taken.begin(), take.taken.end());
        if (take.leaf) return true;
    }
    if (depth < 64)
        for (tag_t child : ASSY_ask_part_occ_children(partOcc))
            if (!walkBelow(child, depth + 1, memo, out)) return false;
    return true;
}

// The walk from the kept takes, in ascending tag order; false when it has to
// be walked as before.
bool walkKept(PART_part* root, const WalkSettings& settings, std::vector<tag_t>& out) {
    if (!PART_is_fully_loaded(root)) return false;
    std::vector<WalkMemo>& memos = walkMemos();
    auto memo = std::find_if(memos.begin(), memos.end(), [&](const WalkMemo& m) { return m.settings == settings; });
    if (memo == memos.end()) {
        memos.push_back(WalkMemo{settings, {}});
        memo = memos.end() - 1;
    }
    std::vector<tag_t> found;
    for (tag_t body : ownBodies(OBJ_ask_objects_of_type(root, OBJ_TYPE_SOLID_BODY)))
        if (takenByWalk(body, settings)) found.push_back(body);
    if (tag_t rootOcc = ASSY_ask_root_part_occ(root))
        for (tag_t child : ASSY_ask_part_occ_children(rootOcc))
            if (!walkBelow(child, 0, *memo, found)) return false;
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return true;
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
    WalkSettings settings;
    settings.root = OM_ask_object_tag(root);
    settings.kind = kind;
    settings.flags = flags;
    settings.moreFlags = moreFlags;
    settings.title = MarkingLine_ComponentTitle();
    settings.flatLayer = flatSolidLayer();
    settings.sheet = Ship::SheetTypeIdentifier();
    settings.profile = Ship::ProfileTypeIdentifier();
    settings.collaborative = MarkingLine_IsCollaborativeDesign();
    std::vector<tag_t> kept;
    if (walkKept(root, settings, kept)) {
        bodies.insert(bodies.end(), kept.begin(), kept.end());
        return;
    }
    std::vector<tag_t> collected;
    MarkingLine_CollectBodies(settings.root, kind, false, flags, moreFlags, collected);
    std::set<tag_t> ordered(collected.begin(), collected.end());
    int flatLayer = settings.flatLayer;
    for (tag_t body : ordered) {
        tag_t prototype = Ship::Kernel::Prototype(body);
        if (!SHIP_UTILS_loadPartOfObject(prototype)) continue;
        int layer = PART_ask_layer(prototype);
        if (layer == flatLayer || layer > PART_LAYER_LAST_USER) continue;
        if (isValid(body)) bodies.push_back(body);
    }
}
