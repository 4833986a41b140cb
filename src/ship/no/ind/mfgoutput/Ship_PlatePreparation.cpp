// The plate preparation feature: its identity, the search for the plate
// body, the update that develops and shrinks it, the plate coordinate
// system, the flat-pattern view, and what the feature writes after an
// update. The two development methods are in
// Ship_PlatePreparation_development.cpp, the conversion of older rule
// instances in Ship_PlatePreparationConversion.cpp.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_entities.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "vemo/abort.h"
#include "vemo/attr.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/debug.h"
#include "vemo/diagnostic.h"
#include "vemo/drawing_view.h"
#include "vemo/env.h"
#include "vemo/feature_body.h"
#include "vemo/feature_tree.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/om_undo.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace PlatePrep {

// Turns a plate body made by earlier features of the part into a flat, optionally scaled solid,
// and records the plate's frame and size for the cutting output. CreateBody drives an update: it
// names the base face, lets FlattenPlate develop a formed or curved plate, then has ShrinkPlate
// copy a plate that was not developed, scale it and call RecordPlate. ApplyFeature transfers
// attributes, and ImplementPostUpdate sets layers, reference sets and size texts from the recorded
// values. FindPlateBody is the search that the update, the parent list and the body information
// share. Kernel boxes and motions are in kernel units, recorded values in part units.
const char* const kPrepSource = "src/ship/no/ind/mfgoutput/Ship_PlatePreparation";

// A missing entry and an empty one both come back as an empty string, so callers test for empty
// alone. The text is copied before the returned buffer is freed.
std::string PrepConfig(const char* key) {
    char* value = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", key);
    std::string out = value ? value : "";
    SM_free(value);
    return out;
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a holds. The casts keep characters above 127 from reaching tolower as negative values, which is
// undefined.
bool PrepEqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string PrepUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void NameFactor(EXP_expression* factor, const char* name) {
    if (!factor) return;
    try {
        EXP_rename_exp(factor, name);
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
}

namespace {
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}
}  // namespace

// The flat solids' layer; when the configuration sets none, the default.
int FlatSolidLayer() {
    const int layer = SHIP_UTILS_ask_flat_solid_layer();
    return layer ? layer : kPrepDefaultFlatSolidLayer;
}

// Gives the bare setting, 0 when none is made, where FlatSolidLayer would put in the default.
int FlatSolidLayerSetting() { return SHIP_UTILS_ask_flat_solid_layer(); }

// Returns 0 for a setting that is absent or unusable, which the callers read as "no such layer".
// At most four digits are accepted, so atoi cannot overflow: "0256" gives 256, while "300", "12a"
// and "-5" give 0.
int PlykonLayer() {
    const std::string v = PrepConfig("PLYKON_LAYER");
    const int layer = AllDigits(v) && v.size() < 5 ? std::atoi(v.c_str()) : 0;
    return layer >= 1 && layer <= 256 ? layer : 0;
}

// A null object, a missing attribute and an empty value all read as an empty string; PrepHasString
// tells a missing attribute from an empty one.
std::string PrepString(tag_t object, const char* title) {
    Attr::UserAttribute a;
    if (object && Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return a.value.GetString().str();
    return std::string();
}

bool PrepHasString(tag_t object, const char* title) {
    return object && Attr::HasUserAttribute(object, title, Attr::TYPE_STRING);
}

void PrepWriteString(tag_t object, const char* title, const std::string& value) {
    Attr::SetUserAttribute(object, "Plate Preparation", title, Attr::Value(UString(value)));
}


// Takes the first solid body in the record's own order, or NULL_TAG when it has none.
tag_t SolidBodyOf(const FEATURE_RECORD* record) {
    for (tag_t body : FREC_ask_body_eids(record))
        if (IsSolidBody(body)) return body;
    return NULL_TAG;
}

PART_part* PartOfRecord(const FEATURE_RECORD* record) {
    return record ? PART_ask_part_of_object(OM_ask_object_tag(record)) : nullptr;
}

// The records of the record's part before it in the history, in history
// order.
std::vector<FEATURE_RECORD*> EarlierRecords(const FEATURE_RECORD* record) {
    std::vector<FEATURE_RECORD*> out;
    PART_part* part = PartOfRecord(record);
    if (!part) return out;
    std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
    FREC_sort_frecs(all);
    for (FEATURE_RECORD* r : all) {
        // The list is sorted, so the first record that is not earlier ends the walk. The >= leaves
        // out the record itself, which keeps the feature from finding its own result as its input.
        if (FREC_compare(r, record) >= 0) break;
        out.push_back(r);
    }
    return out;
}

// Whether the body is curved as far as the configuration can tell: a body
// whose "SA_FORM" differs from the curved form text is not.
bool IsCurvedBody(tag_t body) {
    // Missing evidence counts as curved: no configured form text, no attribute, or an empty
    // attribute all return true. With CURVED_FORM "Rolled", a body marked "rolled" is curved and
    // one marked "Flat" is not.
    const std::string curved = PrepConfig("CURVED_FORM");
    if (curved.empty() || !PrepHasString(body, "SA_FORM")) return true;
    const std::string form = PrepString(body, "SA_FORM");
    return form.empty() || PrepEqualNoCase(form, curved);
}

// The kernel face of a body's base face, as the feature chooses it.
tag_t BaseFaceOf(tag_t body, double tolerance) {
    // Prefers the flat cutting-side face with the largest box. If none of those faces is flat
    // within the tolerance, the first cutting-side face serves, and without such a face the result
    // is NULL_TAG.
    tag_t best = NULL_TAG, firstCutting = NULL_TAG;
    double bestArea = -1.0;
    for (tag_t face : BODY_ask_faces(body)) {
        if (!SHIP_UTILS_is_cutting_side_face(face)) continue;
        if (!firstCutting) firstCutting = face;
        QG_NABOX_t box{};
        if (!SHIP_UTILS_is_flat_in_box(Kernel::Of(face), tolerance * Units::PartToKernel(), true, &box)) continue;
        double e[3] = {box.box[3] - box.box[0], box.box[4] - box.box[1], box.box[5] - box.box[2]};
        // The area is the product of the two largest box extents, an upper measure that ignores
        // holes and outline. Extents 300, 2 and 100 sort to 2, 100, 300 and give 30000. On a tie
        // the earlier face stays.
        std::sort(e, e + 3);
        const double area = e[2] * e[1];
        if (area > bestArea) {
            bestArea = area;
            best = face;
        }
    }
    return best ? best : firstCutting;
}

// A straight edge wins over a longer curved one: with a 400 line and a 900 arc the line is
// returned. The longest edge of another shape is used when the face has no line. The starting
// value of -1 lets even a zero-length edge be chosen.
tag_t BaseEdgeOf(tag_t face) {
    tag_t longestLine = NULL_TAG, longest = NULL_TAG;
    double lineLength = -1.0, anyLength = -1.0;
    for (tag_t edge : Kernel::FaceEdges(Kernel::Of(face))) {
        const double length = SHIP_UTILS_get_edge_length(Kernel::HostOf(edge) ? Kernel::HostOf(edge) : edge);
        if (length > anyLength) {
            anyLength = length;
            longest = edge;
        }
        if (SHIP_UTILS_is_line(edge) && length > lineLength) {
            lineLength = length;
            longestLine = edge;
        }
    }
    return longestLine ? longestLine : longest;
}

}  // namespace PlatePrep

using namespace PlatePrep;

namespace {

// Raised by CreateBody when more than one body is left after ShrinkPlate.
const int kPrepSeveralBodies = 671385;

// Kernel transforms applied to a body in order; `Undo` applies their
// inverses in reverse.
struct PlatePrepMotion {
    tag_t body;
    // In kernel units, as the body's coordinates are; ShrinkPlate converts it from part units.
    double tolerance;
    // Holds one entry for each motion that succeeded, the latest last.
    std::vector<std::array<std::array<double, 4>, 4>> inverses;

    // The caller must pass a true inverse, as it is stored unchecked. A motion that fails adds no
    // entry, so Undo reverses just what was really done to the body.
    bool Apply(const double m[4][4], const double inverse[4][4]) {
        tag_t transf = NULL_TAG;
        try {
            if (QG_TRANSF_create(m, &transf) != 0 || !transf) return false;
            const int code = QG_BODY_transform(body, transf, tolerance);
            // The transform is released before the code is tested, so a refused motion does not
            // leave it behind.
            QG_ENTITY_delete(1, &transf);
            if (code != 0) return false;
        } catch (Error::Exception& e) {
            ERROR_lprintf("%s:%d: body transform raised %d\n", kPrepSource, __LINE__, e.askCode());
            e.Acknowledge();
            // The exception may have come before the transform existed or after it was deleted,
            // hence both tests.
            if (transf && Kernel::Alive(transf)) QG_ENTITY_delete(1, &transf);
            return false;
        }
        std::array<std::array<double, 4>, 4> inv{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) inv[i][j] = inverse[i][j];
        inverses.push_back(inv);
        return true;
    }
    void Undo() {
        while (!inverses.empty()) {
            double m[4][4];
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) m[i][j] = inverses.back()[i][j];
            // The entry is dropped before it is applied, so a motion that raises is logged and
            // passed over and the loop still ends.
            inverses.pop_back();
            tag_t transf = NULL_TAG;
            try {
                if (QG_TRANSF_create(m, &transf) == 0 && transf) {
                    QG_BODY_transform(body, transf, tolerance);
                    QG_ENTITY_delete(1, &transf);
                }
            } catch (Error::Exception& e) {
                ERROR_lprintf("%s:%d: undoing a body transform raised %d\n", kPrepSource, __LINE__, e.askCode());
                e.Acknowledge();
            }
        }
    }
};

// Points are column vectors, so the shift sits in the fourth column. A zero shift gives the
// identity, which ShrinkPlate uses as the start for its scaling.
void PlatePrepTranslation(const double d[3], double m[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
    for (int i = 0; i < 3; ++i) m[i][3] = d[i];
}

// The box basis: X the reference direction, Z the axis, Y = Z x X.
void PlatePrepBasis(const QG_NABOX_t& box, double x[3], double y[3], double z[3]) {
    for (int i = 0; i < 3; ++i) {
        x[i] = box.basis_set.ref_direction[i];
        z[i] = box.basis_set.axis[i];
    }
    Kernel::Unitise(x, 1e-12);
    Kernel::Unitise(z, 1e-12);
    // Y needs no unitising of its own: the cross product of two perpendicular unit vectors already
    // has length 1.
    Kernel::Cross(z, x, y);
}

bool PlatePrepModelRefSetHolds(tag_t set, tag_t object) {
    const std::vector<tag_t> members = REFSET_ask_members(set);
    return std::find(members.begin(), members.end(), object) != members.end();
}

}  // namespace

namespace PlatePrep {

// The box's basis reordered so that X lies along its largest extent, Y along
// the next and Z (X cross Y) across the thinnest: the plate's length, width
// and thickness, whatever frame the kernel chose.
QG_NABOX_t OrderedPlateBox(const QG_NABOX_t& box) {
    double axes[3][3];
    PlatePrepBasis(box, axes[0], axes[1], axes[2]);
    int order[3] = {0, 1, 2};
    const double extent[3] = {box.box[3] - box.box[0], box.box[4] - box.box[1], box.box[5] - box.box[2]};
    // A stable sort keeps equal extents in the kernel's order, so for a square plate the choice of
    // X and Y does not depend on the sort.
    std::stable_sort(order, order + 3, [&](int a, int b) { return extent[a] > extent[b]; });
    // The copy keeps the box's location, which stays the origin that the reordered ranges are
    // measured from.
    QG_NABOX_t out = box;
    double x[3], y[3], z[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = axes[order[0]][i];
        y[i] = axes[order[1]][i];
    }
    Kernel::Cross(x, y, z);
    // X cross Y can point against the box's own third axis. With extents 50, 2000 and 10 the order
    // is 1, 0, 2, so the new Z is old Y cross old X, which is minus old Z, and the sign is -1.
    const double sign = Kernel::Dot(z, axes[order[2]]) < 0 ? -1.0 : 1.0;
    const int from[3] = {order[0], order[1], order[2]};
    for (int i = 0; i < 3; ++i) {
        const double lo = box.box[from[i]], hi = box.box[from[i] + 3];
        // When Z is reversed its range is negated and its ends swapped, so the low value stays
        // below the high one: 0 to 10 becomes -10 to 0.
        out.box[i] = i == 2 && sign < 0 ? -hi : lo;
        out.box[i + 3] = i == 2 && sign < 0 ? -lo : hi;
    }
    for (int i = 0; i < 3; ++i) {
        out.basis_set.ref_direction[i] = x[i];
        out.basis_set.axis[i] = z[i];
    }
    return out;
}

}  // namespace PlatePrep

// --- identity ----------------------------------------------------------------------

void PlatePreparation::InitCreate() {
    // A new feature gets a nonzero version, which makes CreateBody choose the development through
    // FlattenPlate; version 0 goes straight to the sheet metal method.
    SetAlgorithmVersion(3);
}

void PlatePreparation::PlatePreparation_ClassConstructor(OM::ClassConstructorCallReason reason) {
    if (reason == OM::CLASS_CONSTRUCTOR_INITIALISE) RegisterPerformanceFlags();
}

void PlatePreparation::RegisterPerformanceFlags() {
    // The flag keeps the tokens from being registered again on a later call.
    static bool registered = false;
    if (registered) return;
    registered = true;
    RDEBUG_register_token("performance_Ship_FLAT_PATTERN");
    RDEBUG_register_token("performance_Ship_FLAT_PATTERN_ApplyFeature");
}

char* PlatePreparation::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PlatePreparation");
}

char* PlatePreparation::ask_name_prefix() const { return SM_string_copy("Plate Preparation"); }

// --- the plate body ----------------------------------------------------------------

tag_t PlatePreparation::FindPlateBody(const FEATURE_RECORD* record, bool fallback, FEATURE_RECORD** owner) const {
    // Candidates are sought in a fixed order of preference, and a curved candidate is then
    // exchanged for a better match where one exists. The owner is cleared first and set through
    // `found`, so it can stay null even with a body, when no feature made that body. `fallback`
    // allows the last earlier solid as a guess once the surer choices have failed.
    if (owner) *owner = nullptr;
    if (!record) return NULL_TAG;
    const std::vector<FEATURE_RECORD*> earlier = EarlierRecords(record);
    auto found = [&](tag_t body, FEATURE_RECORD* r) {
        if (owner) *owner = r;
        return body;
    };
    tag_t candidate = NULL_TAG;
    FEATURE_RECORD* candidateOwner = nullptr;
    // 1. A body marked as the manufacturing body.
    for (FEATURE_RECORD* r : earlier) {
        ErrorRaiseIfAbort();
        // The earliest feature with a marked body wins, and within it the first such body: the
        // test on the candidate blocks later ones.
        for (tag_t body : FREC_ask_body_eids(r))
            if (!candidate && IsSolidBody(body) && PrepEqualNoCase(PrepString(body, "MK_TYPE"), "ManufacturingBody")) {
                candidate = body;
                candidateOwner = r;
            }
        if (candidate) break;
    }
    // 2. An extracted plate.
    if (!candidate)
        for (FEATURE_RECORD* r : earlier) {
            ErrorRaiseIfAbort();
            if (!FERREL_is_extraction(r)) continue;
            // Just the first solid body of an extraction is looked at.
            const tag_t body = SolidBodyOf(r);
            if (body && IsAnOrvoPlate(body, 0)) {
                candidate = body;
                candidateOwner = r;
                break;
            }
        }
    PART_part* part = PartOfRecord(record);
    // 3. The reference set the part's attribute names.
    if (!candidate && part) {
        // The configured value is the title of a part attribute, and that attribute's value is the
        // reference set's name. The title is upper-cased, so a setting of "my_name" reads the
        // attribute "MY_NAME".
        std::string title = PrepUpper(PrepConfig("COMPONENT_PARTNAME"));
        if (title.empty()) title = "SA_COMPONENT_PARTNAME";
        const std::string setName = PrepString(OM_ask_object_tag(part), title.c_str());
        const tag_t set = setName.empty() ? NULL_TAG : OCC_find_ref_set_by_name(part, setName.c_str());
        if (set)
            for (tag_t member : REFSET_ask_members(set))
                if (IsSolidBody(member)) {
                    candidate = member;
                    candidateOwner = FREC_ask_frec_of_object(member);
                    break;
                }
    }
    // Rejects bodies of later features and of this feature itself; a body that no feature owns is
    // accepted.
    auto earlierOrNone = [&](tag_t body) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(body);
        return !r || std::find(earlier.begin(), earlier.end(), r) != earlier.end();
    };
    auto onPlykonLayer = [&]() -> tag_t {
        const int layer = PlykonLayer();
        if (!layer) return NULL_TAG;
        for (FEATURE_RECORD* r : earlier) {
            ErrorRaiseIfAbort();
            for (tag_t body : FREC_ask_body_eids(r))
                if (IsSolidBody(body) && PART_ask_layer(body) == layer) return found(body, r);
        }
        return NULL_TAG;
    };
    // Walks the history backwards, so the newest earlier feature with a solid body decides.
    auto lastEarlier = [&]() -> tag_t {
        for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
            if (const tag_t body = SolidBodyOf(*it)) return found(body, *it);
        return NULL_TAG;
    };
    if (candidate) {
        // 4. A candidate that is not curved is the plate.
        if (!IsCurvedBody(candidate)) return found(candidate, candidateOwner);
        // 5. Of a curved one, another body of the same part identifier.
        const std::string id = PrepString(candidate, "SA_PART_ID");
        // Remembers that the candidate itself was met among the bodies with its identifier. It is
        // returned only when the whole list holds no other match: a curved candidate "P7" gives
        // way to another body marked "p7", but stands if it is alone.
        bool itself = false;
        if (!id.empty() && part)
            for (tag_t body : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY)) {
                ErrorRaiseIfAbort();
                if (!IsSolidBody(body) || !earlierOrNone(body)) continue;
                if (!PrepEqualNoCase(PrepString(body, "SA_PART_ID"), id)) continue;
                if (body != candidate) return found(body, FREC_ask_frec_of_object(body));
                itself = true;
            }
        if (itself) return found(candidate, candidateOwner);
        // Reached when the candidate has no identifier or was not met in the list. The candidate
        // is then not returned as such; the layer and, if allowed, the last earlier solid decide.
        if (const tag_t body = onPlykonLayer()) return body;
        return fallback ? lastEarlier() : NULL_TAG;
    }
    // 6. No candidate.
    if (PlykonLayer()) {
        if (const tag_t body = onPlykonLayer()) return body;
        return fallback ? lastEarlier() : NULL_TAG;
    }
    // Without a configured layer the last earlier solid is taken whatever `fallback` says.
    return lastEarlier();
}

void PlatePreparation::SetBaseBodyOnFrec(BREF* bodyRef) {
    // The reference and its list of using features must agree: the record leaves the old reference
    // before it joins the new one. A null argument clears the base body, and passing the current
    // reference again just registers the record on it.
    FEATURE_RECORD* record = AskOwningRecord();
    if (m_baseBody && m_baseBody != bodyRef) {
        if (record) BREF_remove_usedby_frec_from_bref(OM_ask_object_tag(m_baseBody), record);
        SetBaseBody(nullptr);
    }
    if (bodyRef && record) BREF_add_usedby_frec_to_bref(OM_ask_object_tag(bodyRef), record);
    if (bodyRef != m_baseBody) SetBaseBody(bodyRef);
}

// --- the update --------------------------------------------------------------------

int PlatePreparation::CreateBody(const FEATURE_RECORD* constRecord, int, int* body) {
    if (body) *body = 0;
    if (!constRecord || FREC_is_suppressed(constRecord)) return 0;
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    MarkSteps::MarkMonitor monitor("performance_Ship_FLAT_PATTERN");
    SM_mark_t memory = SM_set_mark();
    const char* const markName = "PlatePreparation::CreateBody";
    // Taken before the first change to the part, so that a failure can be rolled back as a whole
    // further down.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, markName);
    if (mark <= 0) {
        ERROR_lprintf("Failed to set mark = code %d\n", mark);
        SM_free_to_mark(memory);
        // A mark of 0 is a failure too, but would read as success to the caller, so it is replaced
        // by an error code.
        return mark ? mark : ERROR_INTERNAL;
    }
    // An abort lock held by the caller is lifted for the length of the update and put back after
    // the success and error paths have joined.
    const int lockLevel = ABORT_ask_lock_level();
    if (lockLevel) ABORT_reset_lock_level(0);
    // Starts the update with an empty list; ApplyFeature processes the deferred deletes
    // afterwards.
    SHIP_UTILS_clear_deferred_deletes();
    FREC_set_tool_body(record, NULL_TAG);
    std::vector<int> bodies;
    std::vector<unsigned> curves;
    int code = 0;
    auto dropCurves = [&] {
        for (unsigned c : curves)
            if (OM::Object* o = TAG_ask_pointer_of_tag(c)) OM_delete_object(o);
        curves.clear();
    };
    try {
        MarkBaseFace(record);
        // Old instances with version 0 keep the sheet metal development whatever their form; the
        // others choose a method by form in FlattenPlate.
        if (m_algorithmVersion) FlattenPlate(record, bodies, curves);
        else FlattenPlateUsingSheetMetal(record, bodies, curves, false);
        ShrinkPlate(record, bodies);
        ErrorRaiseIfAbort();
        // The raise lands in the handler below, which deletes the surplus bodies.
        if (bodies.size() > 1) {
            dropCurves();
            ERROR_raise(kPrepSource, __LINE__, kPrepSeveralBodies, nullptr);
        }
        // There is a body here: ShrinkPlate adds a copy of the plate when the development gave
        // none, and raises if it cannot.
        if (body) *body = bodies.front();
        ReplaceOutputCurves(std::vector<tag_t>(curves.begin(), curves.end()));
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kPrepSource, __LINE__);
        // An exception without a code must not end as 0, which means success to the caller and
        // would also skip the rollback.
        code = e.askCode() ? e.askCode() : ERROR_INTERNAL;
        e.Acknowledge();
        dropCurves();
        std::vector<tag_t> alive;
        // Bodies that are already gone are left out, as the delete takes the whole list in one
        // call.
        for (int b : bodies)
            if (Kernel::Alive(static_cast<tag_t>(b))) alive.push_back(static_cast<tag_t>(b));
        if (!alive.empty()) QG_ENTITY_delete(static_cast<int>(alive.size()), alive.data());
        if (body) *body = 0;
    }
    // The part is rolled back just on failure, while the mark is removed in both cases.
    if (code) UNDO_ZAN_undo_to_mark(mark, markName);
    UNDO_ZAN_delete_mark(mark, markName);
    SM_free_to_mark(memory);
    if (lockLevel) ABORT_reset_lock_level(lockLevel);
    monitor.Stop(OM_ask_object_tag(record));
    return code;
}

// The old name is taken off the plate's faces before the new base face gets it, so that at most
// one face carries "BASELINE" even when the choice has changed since the last update.
void PlatePreparation::MarkBaseFace(FEATURE_RECORD* record) {
    const tag_t plate = FindPlateBody(record, true);
    if (!plate) return;
    for (tag_t face : BODY_ask_faces(plate))
        if (PrepEqualNoCase(OBJ_ask_name(face).str(), "BASELINE")) OBJ_set_name(face, "");
    if (const tag_t base = BaseFaceOf(plate, m_distanceTolerance)) OBJ_set_name(base, "BASELINE");
}

// Leaves both lists empty when there is no plate or when it is flat and not formed; ShrinkPlate
// reads the empty list as the order to copy the plate. A formed part goes to the sheet metal
// method without a look at the body's own form.
void PlatePreparation::FlattenPlate(FEATURE_RECORD* record, std::vector<int>& bodies, std::vector<unsigned>& curves) {
    const tag_t plate = FindPlateBody(record, true);
    if (!plate) return;
    if (IsFormedPart(PartOfRecord(record))) FlattenPlateUsingSheetMetal(record, bodies, curves, false);
    else if (IsCurvedBody(plate)) FlattenPlateUsingPlykon(record, bodies, curves);
}

// One setting names the part attribute and the other the value that means formed. If either is
// missing, no part counts as formed.
bool PlatePreparation::IsFormedPart(PART_part* part) {
    const std::string title = PrepConfig("COMPONENT_FORM"), formed = PrepConfig("FORMED_FORM");
    if (!part || title.empty() || formed.empty()) return false;
    return PrepEqualNoCase(PrepString(OM_ask_object_tag(part), title.c_str()), formed);
}

// A missing expression stands for a factor of 1, that is, no change in size.
double PlatePreparation::FactorValue(EXP_expression* factor) const {
    return factor ? EXP_ask_value_of_exp(factor) : 1.0;
}

bool PlatePreparation::NeedsToBeScaled() const {
    const double l = FactorValue(m_lengthFactor), w = FactorValue(m_widthFactor);
    // Both factors must lie within 1e-10 of 1 to skip the scaling: 1.00000000001 counts as 1,
    // while 1.001 in one direction is enough to scale. The tests that follow are written as "not
    // greater", so a factor that is not a number is refused as well.
    if (std::fabs(l - 1.0) <= 1e-10 && std::fabs(w - 1.0) <= 1e-10) return false;
    // A negative factor would mirror the cut plate: refused like 0.
    if (!(l > 1e-10) || !(w > 1e-10)) DoErrorRaiseWithDiagnostic(kPrepBadShrinkFactor);
    return true;
}

// Leaves one body in the list or raises. An unscaled plate is just measured and recorded; a scaled
// one is moved to the world origin, turned onto the world axes, scaled there, and moved back with
// the scale kept.
void PlatePreparation::ShrinkPlate(FEATURE_RECORD* record, std::vector<int>& bodies) {
    if (bodies.size() != 1) {
        FEATURE_RECORD* owner = nullptr;
        const tag_t plate = FindPlateBody(record, false, &owner);
        if (!plate) {
            AddDiagnosticWarning(kPrepNoPlateBody, "No base body was found needing plate preparation.");
            ERROR_raise(kPrepSource, __LINE__, kPrepNoPlateBody, "No base body was found needing plate preparation.");
        }
        const tag_t ref = BREF_ask_bref_of_eidbody(plate);
        // The source plate is remembered as base body because ApplyFeature takes the attributes
        // from it. When no reference is found, the old one is cleared.
        SetBaseBodyOnFrec(ref ? static_cast<BREF*>(TAG_ask_pointer_of_tag(ref)) : nullptr);
        tag_t copy = NULL_TAG;
        // The work goes on with a copy, so the scaling and the motions leave the design plate as
        // it is.
        SHIP_UTILS_copy_body_with_face_labels(record, SOLID_ask_kernel_body(plate), false, &copy);
        if (!copy) ERROR_raise(kPrepSource, __LINE__, kPrepNoPlateBody, "No base body was found needing plate preparation.");
        bodies.push_back(static_cast<int>(copy));
    }
    const tag_t body = static_cast<tag_t>(bodies.front());
    // Asked before the body is touched, since a factor that is refused raises here.
    const bool scaled = NeedsToBeScaled();
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = false;
    QG_NABOX_t found{};
    if (QG_TOPOL_find_nabox(1, &body, nullptr, &options, &found) != 0) return;
    // The ordering makes the length factor act along the largest extent and the width factor along
    // the next, whichever frame the kernel returned.
    const QG_NABOX_t box = OrderedPlateBox(found);
    if (!scaled) {
        RecordPlate(record, box, 1.0, 1.0);
        return;
    }
    const double lf = FactorValue(m_lengthFactor), wf = FactorValue(m_widthFactor);
    const double s = Units::PartToKernel();
    PlatePrepMotion motion{body, m_distanceTolerance * s, {}};
    // A scaling the kernel cannot make fails the update: a preparation
    // without its scale and plate system would have the cutting output
    // write the plate unscaled in model coordinates.
    auto refuse = [&](int code, const char* text) {
        // The motions made so far are reversed before the raise leaves the function.
        motion.Undo();
        Diagnostic::LogDiagnostic(OM_ask_object_tag(record), code, text, nullptr, 40, Diagnostic::TYPE_ERROR);
        ERROR_raise(kPrepSource, __LINE__, code, text);
    };
    // Nor is a plate scaled down to less than the distance tolerance a plate.
    const double scaledLength = (box.box[3] - box.box[0]) * lf, scaledWidth = (box.box[4] - box.box[1]) * wf;
    // Both sides are in kernel units. In part units, with a tolerance of 0.01, a length of 100 at
    // a factor of 0.00005 would shrink to 0.005 and is refused.
    if (!(scaledLength > m_distanceTolerance * s && scaledWidth > m_distanceTolerance * s))
        refuse(kPrepCannotScale, "Unable to scale body with given factors.");
    double m[4][4], inverse[4][4];
    const double* L = box.basis_set.location;
    // Moved to the world origin.
    if (Kernel::Length(L) > m_distanceTolerance * s) {
        // Scaling happens about the world origin. With the box's location moved there, that point
        // stays fixed and the recorded origin still fits the scaled plate.
        const double minus[3] = {-L[0], -L[1], -L[2]};
        PlatePrepTranslation(minus, m);
        PlatePrepTranslation(L, inverse);
        if (!motion.Apply(m, inverse)) refuse(kPrepCannotMove, "Unable to move body with given factors.");
    }
    // Turned so that the box's X and Y are the world's.
    double x[3], y[3], z[3];
    PlatePrepBasis(box, x, y, z);
    const double worldX[3] = {1, 0, 0}, worldY[3] = {0, 1, 0};
    // The tolerance is in degrees. A dot product of unit vectors is the cosine of the angle
    // between them, so at least cos(angle) means within the tolerance. X and Y suffice, as Z
    // follows from them.
    const double angle = m_angleTolerance * M_PI / 180.0;
    const bool aligned = Kernel::Dot(x, worldX) >= std::cos(angle) && Kernel::Dot(y, worldY) >= std::cos(angle);
    if (!aligned) {
        PlatePrepTranslation(worldX, m);
        PlatePrepTranslation(worldX, inverse);
        // The rows of the rotation are the box axes, which carries them onto the world axes: a box
        // X of (0, 1, 0) gives a first row that maps it to (1, 0, 0). The axes are perpendicular
        // unit vectors, so the inverse is the transpose. Zeroing the fourth column removes the
        // shift of 1 that the two translation calls above put there.
        for (int j = 0; j < 3; ++j) {
            m[0][j] = x[j];
            m[1][j] = y[j];
            m[2][j] = z[j];
            inverse[j][0] = x[j];
            inverse[j][1] = y[j];
            inverse[j][2] = z[j];
            m[j][3] = inverse[j][3] = 0.0;
        }
        if (!motion.Apply(m, inverse)) refuse(kPrepCannotRotate, "Unable to rotate body with given factors.");
    }
    // Grown by the factors along the world axes the box now lies on.
    const double none[3] = {0, 0, 0};
    PlatePrepTranslation(none, m);
    PlatePrepTranslation(none, inverse);
    // The third axis keeps the factor 1, so the thickness is not scaled. The divisions below are
    // sound because NeedsToBeScaled has refused factors near zero.
    m[0][0] = lf;
    m[1][1] = wf;
    inverse[0][0] = 1.0 / lf;
    inverse[1][1] = 1.0 / wf;
    if (!motion.Apply(m, inverse)) refuse(kPrepCannotScale, "Unable to scale body with given factors.");
    // Gets the box as measured before the motions, in the place the body returns to; the factors
    // are passed along to bring the sizes up to date.
    RecordPlate(record, box, lf, wf);
    // Back where the box was, the scale kept: only the motions are undone.
    motion.inverses.pop_back();
    // The scaling was the last entry and has just been dropped, so this reverses the turn and then
    // the shift. The net effect is a scaling along the box's own axes about its location.
    motion.Undo();
}

void PlatePreparation::RecordPlate(FEATURE_RECORD* record, const QG_NABOX_t& box, double lengthFactor,
                                   double widthFactor) {
    const double k = Units::KernelToPart();
    double extents[3] = {(box.box[3] - box.box[0]) * k * lengthFactor, (box.box[4] - box.box[1]) * k * widthFactor,
                         (box.box[5] - box.box[2]) * k};
    // Sorted after scaling because the factors can change the order: 100 by 99 with a width factor
    // of 1.05 becomes 100 by 103.95, so the size at index 0 is 103.95. Index 1 holds the width and
    // index 2 the smallest extent.
    std::sort(extents, extents + 3, [](double a, double b) { return a > b; });
    for (int i = 0; i < 3; ++i) SetPlateSize(i, extents[i]);
    double x[3], y[3], z[3];
    PlatePrepBasis(box, x, y, z);
    double origin[3];
    Units::ToPart(box.basis_set.location, origin);
    int layer = FlatSolidLayer();
    // The coordinate system is made anew at each recording. The old one's layer is read before it
    // is deleted, so a layer changed by hand survives; the flat-solid layer applies when there is
    // no old one.
    if (const tag_t old = m_coordinateSystem) {
        if (OM::Object* o = TAG_ask_pointer_of_tag(old)) {
            layer = PART_ask_layer(old);
            OM_delete_object(o);
        }
        SetCoordinateSystem(NULL_TAG);
    }
    const tag_t csys = CSYS_create(origin, x, y);
    PART_set_layer(csys, layer);
    // GetShrinkCsysAndFactors recognises the coordinate system by this mark when the part has no
    // such feature.
    PrepWriteString(csys, "MK_TYPE", kPrepPlateCsysMark);
    SetCoordinateSystem(csys);
    const double matrix[9] = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    // The order is low X, high X, low Y, high Y, measured from the box's location and converted to
    // part units.
    double clip[4] = {box.box[0] * k, box.box[3] * k, box.box[1] * k, box.box[4] * k};
    CreateFlatPatternView(record, origin, matrix, clip);
}

// --- the flat-pattern view ---------------------------------------------------------

namespace PlatePrep {

// A view that stays in a layout shown in a window, or as a layout's only
// view, is emptied and renamed; any other leaves its layouts and goes, its
// imports made references.
void DeleteFlatPatternView(tag_t view) {
    if (!DRAW_is_view(view)) return;
    bool stays = false;
    for (tag_t layout : DRAW_ask_layouts_of_view(view)) {
        const std::vector<tag_t> views = DRAW_ask_layout_views(layout);
        // The view is taken out of the layouts that can spare it even if another layout makes it
        // stay.
        if (DRAW_is_layout_displayed(layout) || views == std::vector<tag_t>{view}) stays = true;
        else DRAW_remove_view_from_layout(layout, view);
    }
    if (stays) {
        DRAW_remove_view_objects(view);
        DRAW_remove_view_specialty(view);
        // The new name frees the old one, so a later search by name does not pick up the emptied
        // view: "FLAT-PATTERN-12" becomes "FLAT-PATTERN-12-Deleted".
        DRAW_rename_view(view, FormatC("%s-%s", DRAW_ask_view_name(view).c_str(), "Deleted"));
        return;
    }
    for (tag_t imported : DRAW_ask_view_imports(view)) {
        DRAW_make_view_reference(imported);
        DRAW_remove_view_specialty(imported);
    }
    DRAW_remove_view_specialty(view);
    DRAW_delete_view(view);
}

// The name follows the feature's time stamp, so a stamp of 12 gives "FLAT-PATTERN-12" and a
// changed stamp gives another name. CreateFlatPatternView then removes the view kept under the old
// one.
std::string FlatPatternViewName(const FEATURE_RECORD* record) {
    return FormatC("FLAT-PATTERN-%d", FREC_ask_time_stamp(record));
}

}  // namespace PlatePrep

void PlatePreparation::CreateFlatPatternView(FEATURE_RECORD* record, const double origin[3], const double matrix[9],
                                             const double clip[4]) {
    PART_part* part = PartOfRecord(record);
    const std::string name = FlatPatternViewName(record);
    // A view that already has the name is reused and its settings are overwritten below, so
    // repeated updates do not pile up views.
    tag_t view = DRAW_find_view(part, name);
    if (!view) view = DRAW_create_view(part, name);
    if (m_flatPatternView && m_flatPatternView != view) DeleteFlatPatternView(m_flatPatternView);
    SetFlatPatternView(view);
    DRAW_set_view_origin(view, origin);
    DRAW_set_view_clip(view, clip);
    DRAW_set_view_scale(view, 1.0);
    DRAW_set_view_matrix(view, matrix);
    DRAW_attach_view_specialty(view, DRAW_SPECIALTY_EXPORT_FLAT_PATTERN, OM_ask_object_tag(record));
}

// --- after the update --------------------------------------------------------------

int PlatePreparation::ApplyFeature(const FEATURE_RECORD* constRecord, int kind, int, int, OM::Set* set) {
    if (!constRecord || FREC_is_suppressed(constRecord)) return 0;
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    MarkSteps::MarkMonitor monitor("performance_Ship_FLAT_PATTERN_ApplyFeature");
    const tag_t body = FREC_ask_body(record);
    const tag_t base = m_baseBody ? BREF_ask_zaneid_of_bref(OM_ask_object_tag(m_baseBody)) : NULL_TAG;
    // Without a base body, or when either body is gone, the transfer is left out and the step
    // still succeeds.
    if (body && OBJ_is_alive(body) && base && OBJ_is_alive(base))
        Utils::TransferBodyAttributes(record, base, body, kind == 1 || kind == 6, m_distanceTolerance);
    SHIP_UTILS_process_deferred_deletes(set);
    FREC_set_tool_bodies(record, 0, nullptr);
    monitor.Stop(OM_ask_object_tag(record));
    return 0;
}

void PlatePreparation::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || FREC_is_suppressed(record)) return;
    const tag_t body = FREC_ask_body(record);
    std::vector<tag_t> curves;
    GetOutputCurves(curves);
    PART_part* part = PartOfRecord(record);
    if (!part) return;
    char* modelName = PMAN_ask_string("Assemblies_ModelReferenceSet");
    const std::string model = modelName ? modelName : "";
    SM_free(modelName);
    // The flat body, its curves and the feature are taken out of the model reference set and
    // gathered in the preparation's own set below. Membership is checked before the removal, and
    // an empty setting or a missing set skips the step.
    if (const tag_t modelSet = model.empty() ? NULL_TAG : OCC_find_ref_set_by_name(part, model.c_str())) {
        std::vector<tag_t> leaving;
        for (tag_t object : curves) leaving.push_back(object);
        leaving.push_back(body);
        leaving.push_back(OM_ask_object_tag(record));
        for (tag_t object : leaving)
            if (object && PlatePrepModelRefSetHolds(modelSet, object)) REFSET_remove_members(modelSet, 1, &object);
    }
    const int layer = FlatSolidLayer();
    std::vector<tag_t> members;
    if (body && OBJ_is_alive(body)) {
        PART_set_layer(body, layer);
        members.push_back(body);
    }
    for (tag_t c : curves)
        if (c && OBJ_is_alive(c)) {
            PART_set_layer(c, layer);
            members.push_back(c);
        }
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    SHIP_UpdateReferenceSet(members, kPrepReferenceSetName, origin, identity);
    // The width comes first, then the length: sizes 3000 and 1200.5 give "1200.500X3000.000".
    // Numbers are padded to eight characters, so a width of 950 starts with a blank.
    const std::string size = FormatC("%8.3fX%8.3f", m_plateSize[1], m_plateSize[0]);
    PrepWriteString(OM_ask_object_tag(part), "SA_COMPONENT_PLATE_SIZE", size);
    if (body && OBJ_is_alive(body)) PrepWriteString(body, "SA_PLATE_SIZE", size);
}

// The host hands over the body of the base body reference as well: the plate
// itself keeps its own (design) size, length first.
void PlatePreparation::ImplementProcessBodyInformationNoUpdate(PART_part*, tag_t body) {
    if (!body || !OBJ_is_alive(body)) return;
    FEATURE_RECORD* record = AskOwningRecord();
    const tag_t plate = FindPlateBody(record, true);
    const tag_t base = m_baseBody ? BREF_ask_zaneid_of_bref(OM_ask_object_tag(m_baseBody)) : NULL_TAG;
    if (body == plate || body == base) return;
    // The attributes are copied first and the size written after, because the plate's own
    // "SA_PLATE_SIZE" may be among those copied and would otherwise replace it.
    if (plate) Attr_CopyUserAttributes(plate, body);
    PrepWriteString(body, "SA_PLATE_SIZE", FormatC("%8.3fX%8.3f", m_plateSize[1], m_plateSize[0]));
}

// --- parents, expressions and links ------------------------------------------------

void PlatePreparation::ImplementGetParents(const FEATURE_RECORD* record, int, OM::Set* parents) const {
    if (!parents) return;
    FEATURE_RECORD* owner = nullptr;
    // Searched without the fallback, so a body found merely as the last earlier solid of a curved
    // plate is not made a parent. When the search yields no owning feature, the stored base body
    // stands in.
    FindPlateBody(record, false, &owner);
    if (owner) parents->Insert(OM_ask_object_tag(owner));
    else if (m_baseBody) parents->Insert(OM_ask_object_tag(m_baseBody));
}

void PlatePreparation::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents || !m_baseBody) return;
    if (const tag_t body = BREF_ask_zaneid_of_bref(OM_ask_object_tag(m_baseBody)))
        CMCP_append_parent_select(parents, count, body, "Plate");
}

void PlatePreparation::ImplementPostLoad(FEATURE_RECORD* record) {
    // Registers the record with its base body again after loading; AllowLaterFeature depends on
    // that list of users.
    if (record && m_baseBody) BREF_add_usedby_frec_to_bref(OM_ask_object_tag(m_baseBody), record);
}

// Refuses marking and reference line features, and later features that use the same base body. An
// exception during the check is acknowledged and the feature allowed.
bool PlatePreparation::AllowLaterFeature(FEATURE_RECORD* record, FEATURE_RECORD* later) const {
    try {
        const FEATURE_PARMS* p = later ? later->GetParms() : nullptr;
        if (p) {
            for (const char* refused :
                 {"Vemo::Ship::MarkingLineDesign", "Vemo::Ship::MarkingLine", "Vemo::Ship::ReferenceLine"}) {
                const int id = OM::OM_ask_class_id(refused);
                // An id that is not positive means the class is not known in this session, so it
                // is passed over.
                if (id > 0 && OM::IsSubClass(p->GetClassId(), id)) return false;
            }
        }
        if (later && record && m_baseBody && FREC_compare(later, record) > 0) {
            const std::vector<FEATURE_RECORD*> users = BREF_ask_all_frecs_of_bref(OM_ask_object_tag(m_baseBody));
            if (std::find(users.begin(), users.end(), later) != users.end()) return false;
        }
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
    return true;
}

void PlatePreparation::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                        std::vector<UString>& descriptions) const {
    // Expressions and descriptions are added in pairs, so equal positions in the two lists belong
    // together; a missing factor adds to neither.
    if (m_lengthFactor) {
        exps.push_back(m_lengthFactor);
        descriptions.push_back("LengthFactor");
    }
    if (m_widthFactor) {
        exps.push_back(m_widthFactor);
        descriptions.push_back("WidthFactor");
    }
}

void PlatePreparation::ImplementDeleteParms(const FEATURE_RECORD* record) {
    PART_part* part = PartOfRecord(record);
    // The view is sought by its current name first; the stored one serves if the name no longer
    // matches or there is no part.
    tag_t view = part && record ? DRAW_find_view(part, FlatPatternViewName(record)) : NULL_TAG;
    if (!view && DRAW_is_view(m_flatPatternView)) view = m_flatPatternView;
    if (view) DeleteFlatPatternView(view);
    if (!part) return;
    tag_t set = OCC_find_ref_set_by_name(part, kPrepReferenceSetName);
    // The set may also exist under the upper-cased name, so that is tried second.
    if (!set) set = OCC_find_ref_set_by_name(part, PrepUpper(kPrepReferenceSetName).c_str());
    if (set) OCC_delete_ref_set(set);
}

// --- for the cutting output --------------------------------------------------------

void PlatePreparation::GetShrinkCsysAndFactors(unsigned* csys, double* lengthFactor, double* widthFactor) {
    // Zeros in all three outputs mean that nothing was found, as a preparation or a marked
    // coordinate system sets both factors. Null outputs are skipped.
    if (csys) *csys = 0;
    if (lengthFactor) *lengthFactor = 0.0;
    if (widthFactor) *widthFactor = 0.0;
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work))) {
        FEATURE_PARMS* p = r->GetParms();
        if (!p || !OM::IsSubClass(p->GetClassId(), PlatePreparationClassId)) continue;
        const auto* prep = static_cast<const PlatePreparation*>(p);
        // A feature that has no coordinate system yet reports factors of 1 whatever its
        // expressions say, and the search still ends with it.
        const bool set = prep->m_coordinateSystem != 0;
        if (csys) *csys = prep->m_coordinateSystem;
        if (lengthFactor) *lengthFactor = set ? prep->FactorValue(prep->m_lengthFactor) : 1.0;
        if (widthFactor) *widthFactor = set ? prep->FactorValue(prep->m_widthFactor) : 1.0;
        return;
    }
    // Reached when the work part has no preparation feature. A coordinate system carrying the mark
    // then supplies the frame, with factors of 1 because there are no expressions to read.
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(work), CSYS_objectClassId)) {
        const tag_t object = OM_ask_object_tag(o);
        if (PrepEqualNoCase(PrepString(object, "MK_TYPE"), kPrepPlateCsysMark)) {
            if (csys) *csys = object;
            if (lengthFactor) *lengthFactor = 1.0;
            if (widthFactor) *widthFactor = 1.0;
            return;
        }
    }
}

}  // namespace Ship
}  // namespace Vemo
