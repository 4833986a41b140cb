#include "ship/no/ind/core/ship_body_classification.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLine_body_search.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"
#include "vemo/feature_body.h"
#include "vemo/kernel_session_marks.h"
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

// What one part occurrence gave the walk, and what that depended on; `part`
// null when it must be tested again.
struct OccurrenceTake {
    tag_t component = NULL_TAG;
    std::string partName, refSet;
    PART_part* part = nullptr;
    std::uint64_t revision = 0;
    std::vector<tag_t> kernels;  // of each of its own bodies, in order
    std::vector<char> solid;     // whether each was a solid body
    std::vector<tag_t> taken;    // its own bodies that passed, the last time
    bool leaf = false;           // its part has no components
};

// --- The boxes of the bodies a walk gave -------------------------------------------------
//
// A plate's marking lines look only at bodies near the plate; in a ship that
// is a handful of thousands. The boxes of what the walk gave, where the work
// part sees them, are kept in a tree of boxes for the work occurrence and
// units they were made for; they hold while the assembly's structure (and so
// every placement) stays the same, which the walk's own memo checks. A part
// occurrence tested again has its bodies' boxes made again beside the tree,
// and the tree is made again once those are many.

struct BoxedBody {
    tag_t body = NULL_TAG, occurrence = NULL_TAG;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};

bool boxesMeet(const double* lowA, const double* highA, const double* lowB, const double* highB) {
    for (int i = 0; i < 3; ++i)
        if (highA[i] < lowB[i] || lowA[i] > highB[i]) return false;
    return true;
}

class BodyBoxes {
public:
    bool Holds(tag_t workOcc, double scale) const { return m_made && m_workOcc == workOcc && m_scale == scale; }
    void Forget() {
        m_made = false;
        m_boxed.clear();
        m_nodes.clear();
        m_redone.clear();
        m_unboxed.clear();
    }
    // The bodies each part occurrence gave, in walk order.
    void Make(tag_t workOcc, double scale, const std::vector<std::pair<tag_t, const std::vector<tag_t>*>>& given) {
        Forget();
        m_workOcc = workOcc;
        m_scale = scale;
        for (const auto& [occurrence, bodies] : given)
            for (tag_t body : *bodies) add(body, occurrence, m_boxed);
        if (!m_boxed.empty()) split(0, m_boxed.size());
        m_made = true;
    }
    // The part occurrence gives these bodies now; boxes made for another
    // work occurrence or units are dropped instead.
    void Redo(tag_t occurrence, const std::vector<tag_t>& bodies, tag_t workOcc, double scale) {
        if (!Holds(workOcc, scale)) return Forget();
        std::vector<BoxedBody>& now = m_redone[occurrence];
        now.clear();
        m_unboxed.erase(std::remove_if(m_unboxed.begin(), m_unboxed.end(),
                                       [&](const BoxedBody& b) { return b.occurrence == occurrence; }),
                        m_unboxed.end());
        for (tag_t body : bodies) add(body, occurrence, now);
    }
    // Whether the boxes redone since the tree was made are so many that it
    // should be made again.
    bool Worn() const { return m_redone.size() > 16 + m_boxed.size() / 8; }
    // The bodies whose box meets the box, and those without a box.
    void Near(const double* low, const double* high, std::vector<tag_t>& out) const {
        for (const BoxedBody& b : m_unboxed) out.push_back(b.body);
        for (const auto& [occurrence, bodies] : m_redone)
            for (const BoxedBody& b : bodies)
                if (boxesMeet(b.low, b.high, low, high)) out.push_back(b.body);
        if (!m_nodes.empty()) visit(0, low, high, out);
    }

private:
    // A node holds the boxes m_boxed[first, first + count) and their box;
    // an inner node's children are the next node and `second`.
    struct Node {
        double low[3], high[3];
        std::size_t first = 0, count = 0, second = 0;
        bool leaf = true;
    };
    static constexpr std::size_t kLeafSize = 8;

    void add(tag_t body, tag_t occurrence, std::vector<BoxedBody>& into) {
        BoxedBody b;
        b.body = body;
        b.occurrence = occurrence;
        if (Ship::MarkSteps::WorkBox(body, b.low, b.high))
            into.push_back(b);
        else
            m_unboxed.push_back(b);
    }
    // Splits at the median centre along the longest spread of centres.
    std::size_t split(std::size_t first, std::size_t count) {
        const std::size_t at = m_nodes.size();
        m_nodes.emplace_back();
        Node node;
        node.first = first;
        node.count = count;
        double lowCentre[3], highCentre[3];
        for (int i = 0; i < 3; ++i) {
            node.low[i] = lowCentre[i] = HUGE_VAL;
            node.high[i] = highCentre[i] = -HUGE_VAL;
        }
        for (std::size_t k = first; k < first + count; ++k)
            for (int i = 0; i < 3; ++i) {
                const BoxedBody& b = m_boxed[k];
                node.low[i] = std::min(node.low[i], b.low[i]);
                node.high[i] = std::max(node.high[i], b.high[i]);
                const double c = b.low[i] + b.high[i];
                lowCentre[i] = std::min(lowCentre[i], c);
                highCentre[i] = std::max(highCentre[i], c);
            }
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (highCentre[i] - lowCentre[i] > highCentre[axis] - lowCentre[axis]) axis = i;
        if (count > kLeafSize && highCentre[axis] > lowCentre[axis]) {
            node.leaf = false;
            const auto begin = m_boxed.begin() + static_cast<std::ptrdiff_t>(first);
            const std::size_t half = count / 2;
            std::nth_element(begin, begin + static_cast<std::ptrdiff_t>(half), begin + static_cast<std::ptrdiff_t>(count),
                             [axis](const BoxedBody& a, const BoxedBody& b) {
                                 return a.low[axis] + a.high[axis] < b.low[axis] + b.high[axis];
                             });
            split(first, half);
            node.second = split(first + half, count - half);
        }
        m_nodes[at] = node;
        return at;
    }
    void visit(std::size_t at, const double* low, const double* high, std::vector<tag_t>& out) const {
        const Node& node = m_nodes[at];
        if (!boxesMeet(node.low, node.high, low, high)) return;
        if (!node.leaf) {
            visit(at + 1, low, high, out);
            visit(node.second, low, high, out);
            return;
        }
        for (std::size_t k = node.first; k < node.first + node.count; ++k) {
            const BoxedBody& b = m_boxed[k];
            if (boxesMeet(b.low, b.high, low, high) && !m_redone.count(b.occurrence)) out.push_back(b.body);
        }
    }

    bool m_made = false;
    tag_t m_workOcc = NULL_TAG;
    double m_scale = 0;
    std::vector<BoxedBody> m_boxed;
    std::vector<Node> m_nodes;
    std::unordered_map<tag_t, std::vector<BoxedBody>> m_redone;  // by part occurrence
    std::vector<BoxedBody> m_unboxed;
};

struct WalkMemo {
    WalkSettings settings;
    std::unordered_map<tag_t, OccurrenceTake> takes;  // by part occurrence
    // The last whole walk below the root, which holds while the assembly's
    // structure stays as it was then: the part occurrences it visited in
    // order, and the bodies they gave in ascending tag order.
    bool whole = false;
    std::uint64_t structure = 0;
    std::vector<std::pair<tag_t, OccurrenceTake*>> visited;
    std::vector<tag_t> below;
    BodyBoxes boxes;
    // Where the visited takes rest (their positions in `visited`): on their
    // part's partition and on their kernel bodies, and those that rest on
    // nothing kept (tested again every time). A take is looked at again only
    // when its partition or one of its kernel bodies moved since the counts
    // the last look began at: in a ship, a handful of thousands. (A part
    // stays fully loaded until it closes, which drops every memo.)
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> onPartition;
    std::unordered_map<tag_t, std::vector<std::size_t>> onKernel;
    std::vector<std::size_t> loose;
    std::uint64_t objectsSeen = 0, bodiesSeen = 0;
};

// The kernel's count of body revisions. It is read, with the object
// manager's count, before a look at the takes: whatever moves during the
// look is looked at again the next time.
std::uint64_t bodyRevision() {
    std::uint64_t revision = 0;
    QG_SESSION_ask_body_revision(&revision);
    return revision;
}

void indexTake(WalkMemo& memo, std::size_t at, bool add) {
    const OccurrenceTake& take = *memo.visited[at].second;
    auto edit = [&](std::vector<std::size_t>& list) {
        if (add)
            list.push_back(at);
        else
            list.erase(std::remove(list.begin(), list.end(), at), list.end());
    };
    if (!take.part) return edit(memo.loose);
    edit(memo.onPartition[PART_ask_partition(take.part)]);
    for (tag_t kernel : take.kernels) edit(memo.onKernel[kernel]);
}

void indexAll(WalkMemo& memo) {
    memo.onPartition.clear();
    memo.onKernel.clear();
    memo.loose.clear();
    for (std::size_t at = 0; at < memo.visited.size(); ++at) indexTake(memo, at, true);
}

// The positions in `visited` of the takes whose partition or kernel bodies
// moved since the last look, and of the loose ones, in walk order.
std::vector<std::size_t> takesToLookAt(WalkMemo& memo) {
    std::vector<std::size_t> out = memo.loose;
    for (std::uint32_t partition : OM::OM_ask_partitions_revised_since(memo.objectsSeen)) {
        auto at = memo.onPartition.find(partition);
        if (at != memo.onPartition.end()) out.insert(out.end(), at->second.begin(), at->second.end());
    }
    int n = 0;
    tag_t* bodies = nullptr;
    QG_SESSION_ask_bodies_revised_since(memo.bodiesSeen, &n, &bodies);
    for (int i = 0; i < n; ++i) {
        auto at = memo.onKernel.find(bodies[i]);
        if (at != memo.onKernel.end()) out.insert(out.end(), at->second.begin(), at->second.end());
    }
    SM_free(bodies);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A list: the memos' takes are pointed at from their walks.
std::list<WalkMemo>& walkMemos() {
    static auto* memos = new std::list<WalkMemo>;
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

// Whether the part and the kernel bodies the take rests on are as they were.
bool partStillHolds(const OccurrenceTake& take) {
    if (!take.part || !PART_is_fully_loaded(take.part) ||
        OM::OM_ask_partition_revision(PART_ask_partition(take.part)) != take.revision)
        return false;
    for (std::size_t i = 0; i < take.kernels.size(); ++i)
        if (Ship::IsAliveSolidBody(take.kernels[i]) != (take.solid[i] != 0)) return false;
    return true;
}

// Tests the part occurrence's own bodies again unless its take still holds;
// false when its part is missing or not fully loaded.
bool takeOwn(tag_t partOcc, const WalkSettings& settings, OccurrenceTake& take) {
    const tag_t component = OCC_ask_component(partOcc);
    const std::string partName = component ? ASSY_ask_component_part_name(component).str() : std::string();
    const std::string refSet = OCC_ask_ref_set_name(partOcc).str();
    if (take.part && take.component == component && take.partName == partName && take.refSet == refSet &&
        partStillHolds(take))
        return true;
    take = OccurrenceTake();
    PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    if (!part || !PART_is_fully_loaded(part)) return false;
    const std::uint64_t revision = OM::OM_ask_partition_revision(PART_ask_partition(part));
    std::vector<tag_t> kernels;
    std::vector<char> solid;
    for (tag_t body : ownBodies(OCC_ask_objects_of_type(partOcc, OBJ_TYPE_SOLID_BODY))) {
        kernels.push_back(TOPOL_ask_kernel_entity(body));
        solid.push_back(Ship::IsAliveSolidBody(kernels.back()) ? 1 : 0);
        if (takenByWalk(body, settings)) take.taken.push_back(body);
    }
    take.leaf = ASSY_ask_components(part).empty();
    // Kept only when the tests left the part as they found it.
    if (OM::OM_ask_partition_revision(PART_ask_partition(part)) == revision) {
        take.component = component;
        take.partName = partName;
        take.refSet = refSet;
        take.part = part;
        take.revision = revision;
        take.kernels = std::move(kernels);
        take.solid = std::move(solid);
    }
    return true;
}

// Adds what the part occurrence and those below it give, noting each part
// occurrence visited; false when a part of them is missing or not fully
// loaded.
bool walkBelow(tag_t partOcc, int depth, WalkMemo& memo, std::vector<tag_t>& out) {
    OccurrenceTake& take = memo.takes[partOcc];
    if (!takeOwn(partOcc, memo.settings, take)) return false;
    memo.visited.emplace_back(partOcc, &take);
    out.insert(out.end(), take.taken.begin(), take.taken.end());
    if (take.leaf) return true;
    if (depth < 64)
        for (tag_t child : ASSY_ask_part_occ_children(partOcc))
            if (!walkBelow(child, depth + 1, memo, out)) return false;
    return true;
}

// The memo brought up to what the assembly holds below the root: walked
// whole when its structure moved, else only the part occurrences whose part
// or kernel bodies moved tested again. Null when it has to be walked as
// before.
WalkMemo* keptBelow(PART_part* root, const WalkSettings& settings) {
    std::list<WalkMemo>& memos = walkMemos();
    auto memo = std::find_if(memos.begin(), memos.end(), [&](const WalkMemo& m) { return m.settings == settings; });
    if (memo == memos.end()) {
        memos.emplace_back();
        memos.back().settings = settings;
        memo = std::prev(memos.end());
    }
    const std::uint64_t structure = ASSY_ask_structure_revision();
    const std::uint64_t objects = OM::OM_ask_revision(), bodies = bodyRevision();
    if (memo->whole && memo->structure == structure) {
        const std::vector<std::size_t> lookAt = takesToLookAt(*memo);
        memo->objectsSeen = objects;
        memo->bodiesSeen = bodies;
        for (std::size_t at : lookAt) {
            const tag_t partOcc = memo->visited[at].first;
            OccurrenceTake* take = memo->visited[at].second;
            if (partStillHolds(*take)) continue;
            const std::vector<tag_t> before = take->taken;
            indexTake(*memo, at, false);
            const bool taken = takeOwn(partOcc, settings, *take);
            indexTake(*memo, at, true);
            if (!taken) {
                memo->whole = false;
                return nullptr;
            }
            for (tag_t body : before) {
                auto pos = std::lower_bound(memo->below.begin(), memo->below.end(), body);
                if (pos != memo->below.end() && *pos == body) memo->below.erase(pos);
            }
            for (tag_t body : take->taken) {
                auto pos = std::lower_bound(memo->below.begin(), memo->below.end(), body);
                if (pos == memo->below.end() || *pos != body) memo->below.insert(pos, body);
            }
            memo->boxes.Redo(partOcc, take->taken, CONTEXT_ask_work_occ(), Ship::Units::PartToKernel());
        }
        return &*memo;
    }
    memo->whole = false;
    memo->visited.clear();
    memo->below.clear();
    memo->boxes.Forget();
    if (tag_t rootOcc = ASSY_ask_root_part_occ(root))
        for (tag_t child : ASSY_ask_part_occ_children(rootOcc))
            if (!walkBelow(child, 0, *memo, memo->below)) return nullptr;
    std::sort(memo->below.begin(), memo->below.end());
    memo->below.erase(std::unique(memo->below.begin(), memo->below.end()), memo->below.end());
    memo->structure = structure;
    memo->objectsSeen = objects;
    memo->bodiesSeen = bodies;
    indexAll(*memo);
    memo->whole = true;
    return &*memo;
}

// The root part's own bodies the walk takes. Read through the class index:
// the root part of a ship holds thousands of components besides its few
// bodies (no class derives from the body's).
std::vector<tag_t> rootBodies(PART_part* root, const WalkSettings& settings) {
    std::vector<tag_t> found;
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(root), Solid::BodyClassId)) {
        const tag_t body = OM_ask_object_tag(o);
        if (takenByWalk(body, settings)) found.push_back(body);
    }
    return found;
}

// `found` and `more` together in ascending tag order, onto `out`.
void appendInOrder(std::vector<tag_t> found, const std::vector<tag_t>& more, std::vector<tag_t>& out) {
    found.insert(found.end(), more.begin(), more.end());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

// How the walk of the kind is asked now; false when the kind needs an
// identifier that is not configured.
bool settingsOf(SHIP_bodyType_e_t kind, int flags, int moreFlags, PART_part** root, WalkSettings* settings) {
    *root = CONTEXT_ask_user_root_part_p();
    if (!*root) *root = CONTEXT_ask_work_part();
    if (!*root) return false;
    std::string identifier;
    switch (kind) {
        case SHIP_BODY_TYPE_STIFFENER:
            if (!Ship::ReadCustomerDefault("PMAN_Ship_Feature_Identifier_Profile", &identifier)) return false;
            break;
        case SHIP_BODY_TYPE_PLATE:
            if (!Ship::ReadCustomerDefault("PMAN_Ship_Feature_Identifier_Sheet", &identifier)) return false;
            break;
        case SHIP_BODY_TYPE_STANDARD_PART: break;
        default: return false;
    }
    settings->root = OM_ask_object_tag(*root);
    settings->kind = kind;
    settings->flags = flags;
    settings->moreFlags = moreFlags;
    settings->title = MarkingLine_ComponentTitle();
    settings->flatLayer = flatSolidLayer();
    settings->sheet = Ship::SheetTypeIdentifier();
    settings->profile = Ship::ProfileTypeIdentifier();
    settings->collaborative = MarkingLine_IsCollaborativeDesign();
    return true;
}

// The walk as it was before any was kept: for an assembly with a part
// missing or not fully loaded, which it loads as it goes.
void walkAsBefore(const WalkSettings& settings, std::vector<tag_t>& bodies) {
    std::vector<tag_t> collected;
    MarkingLine_CollectBodies(settings.root, static_cast<SHIP_bodyType_e_t>(settings.kind), false, settings.flags,
                              settings.moreFlags, collected);
    std::set<tag_t> ordered(collected.begin(), collected.end());
    for (tag_t body : ordered) {
        tag_t prototype = Ship::Kernel::Prototype(body);
        if (!SHIP_UTILS_loadPartOfObject(prototype)) continue;
        int layer = PART_ask_layer(prototype);
        if (layer == settings.flatLayer || layer > PART_LAYER_LAST_USER) continue;
        if (isValid(body)) bodies.push_back(body);
    }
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
    PART_part* root = nullptr;
    WalkSettings settings;
    if (!settingsOf(kind, flags, moreFlags, &root, &settings)) return;
    WalkMemo* memo = PART_is_fully_loaded(root) ? keptBelow(root, settings) : nullptr;
    if (!memo) return walkAsBefore(settings, bodies);
    appendInOrder(rootBodies(root, settings), memo->below, bodies);
}

void SHIP_UTILS_collect_valid_bodies_near(SHIP_bodyType_e_t kind, int flags, int moreFlags, const double low[3],
                                          const double high[3], std::vector<tag_t>& bodies) {
    PART_part* root = nullptr;
    WalkSettings settings;
    if (!settingsOf(kind, flags, moreFlags, &root, &settings)) return;
    WalkMemo* memo = PART_is_fully_loaded(root) ? keptBelow(root, settings) : nullptr;
    if (!memo) return walkAsBefore(settings, bodies);
    const tag_t workOcc = CONTEXT_ask_work_occ();
    const double scale = Ship::Units::PartToKernel();
    if (!memo->boxes.Holds(workOcc, scale) || memo->boxes.Worn()) {
        std::vector<std::pair<tag_t, const std::vector<tag_t>*>> given;
        for (const auto& [partOcc, take] : memo->visited) given.emplace_back(partOcc, &take->taken);
        memo->boxes.Make(workOcc, scale, given);
    }
    std::vector<tag_t> near;
    memo->boxes.Near(low, high, near);
    appendInOrder(rootBodies(root, settings), near, bodies);
}
