// Session services of feature builders' commits (vemo/commit_services.h).
#include "vemo/commit_services.h"
#include "vemo/link.h"

#include "cpd_links.h"

#include <cstring>
#include <string>
#include <vector>
#include <map>
#include <utility>

#include "vemo/attr.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/selection.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Holds the target body last set for each CM part, by the part's tag. The map is allocated once
// and never deleted, so code running while statics are destroyed can still use it.
std::map<tag_t, tag_t>& targets() {
    static auto* t = new std::map<tag_t, tag_t>;
    return *t;
}

// `parts` is filled under two kinds of key: RegisterDesignElementParts uses an element name with
// an assembly, while FindDesignElement and PrepareDesignElements use "systemName/kind" with the
// container part. `refuse` makes those last two answer null in collaborative mode;
// AskDesignElementParts does not look at it.
struct DesignElements {
    std::map<std::pair<std::string, tag_t>, std::vector<tag_t>> parts;
    bool refuse = false;
};

// Never deleted, for the same reason as the map of targets.
DesignElements& elements() {
    static auto* e = new DesignElements;
    return *e;
}

// Doubles as the test for "is this tag a part": the cast gives null when the tag belongs to
// another kind of object.
PART_part* partObjectOfTag(tag_t tag) { return dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(tag)); }

// The session's one implementation of the collaborative design interface, handed out by
// provideSessionUtils. `m_active` decides how much it does: while it is off, elements resolve to
// the work part and objects pass through the context mapping unchanged; while it is on, elements
// are looked up or made and objects of another part are refused.
class SessionCpdUtils : public CPD::ICPDUtils {
public:
    // The answer is a fresh SM array of `count` tags that the caller owns, or null for a count
    // below 1.
    tag_t* AskDesignElementParts(const char* designElement, tag_t assembly, int count) override {
        if (count <= 0) return nullptr;
        auto* out = static_cast<tag_t*>(SM_calloc(static_cast<std::size_t>(count), sizeof(tag_t)));
        // Without collaborative design every element is made in the work part.
        if (!m_active) {
            PART_part* work = CONTEXT_ask_work_part();
            for (int i = 0; i < count; ++i) out[i] = work ? work->ask_tag() : NULL_TAG;
            return out;
        }
        auto it = elements().parts.find({designElement ? designElement : "", assembly});
        // The array starts zeroed, so missing parts stay null: asking for 3 with two registered
        // gives both and a null tag. Registered parts beyond `count` are left out, and an unknown
        // element gives only null tags.
        if (it != elements().parts.end())
            for (int i = 0; i < count && i < static_cast<int>(it->second.size()); ++i) out[i] = it->second[i];
        return out;
    }
    void SetCreationPart(tag_t part) override {
        PART_part* p = partObjectOfTag(part);
        // Checked before the switch, so a bad tag raises with the work part still as it was.
        if (!p) ERROR_raise("host/jam/commit_services", __LINE__, OM_ERR_BAD_OBJECT, "the creation part is no part");
        CONTEXT_set_work_part_quiet(p);
    }
    bool IsCollaborativeModeActive() const override { return m_active; }
    // Set through SetCollaborativeMode; a session starts without collaborative design.
    bool m_active = false;
    // Answers a body in the work part that is linked to `body`, taking `reuse` when it already is
    // such a link.
    tag_t CreateLinkedCopy(tag_t body, tag_t reuse) override {
        if (reuse) {
            FEATURE_RECORD* maker = FREC_ask_frec_of_object(reuse);
            // The old copy serves only if the feature that made it links to this very body.
            // Otherwise a new link is made below, and the old copy is left alone, not deleted.
            if (maker && FERREL_ask_link_source(maker) == body) return reuse;
        }
        FEATURE_RECORD* record = nullptr;
        if (int code = FERREL_create_linked_body(CONTEXT_ask_work_part(), body, NULL_TAG, &record))
            ERROR_raise("host/jam/commit_services", __LINE__, code, "The linked copy of the body cannot be made.");
        return FREC_ask_body(record);
    }
    tag_t AskLinkedSource(tag_t body) const override {
        if (!m_active || !body) return NULL_TAG;
        // The link belongs to the feature that made the prototype body, so an occurrence is traced
        // back to its prototype before the maker is asked for.
        tag_t own = OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body;
        FEATURE_RECORD* maker = FREC_ask_frec_of_object(own);
        return maker ? FERREL_ask_link_source(maker) : NULL_TAG;
    }
    tag_t MapObjectToWorkContext(tag_t object) override {
        if (!m_active || !object) return object;
        PART_part* work = CONTEXT_ask_work_part();
        PART_part* own = PART_ask_part_of_object(object);
        // Raises only when both parts are known and differ; an object with no owning part passes
        // through like one of the work part.
        if (own && work && own != work)
            ERROR_raise("host/jam/commit_services", __LINE__, ERROR_INVALID_ARGUMENT,
                        "Objects of another part cannot be mapped into the work part.");
        return object;
    }
    UString AskNewPartNumber(const char* partNumber) override {
        if (!m_numbering)
            ERROR_raise("host/jam/commit_services", __LINE__, ERROR_INTERNAL, "No part numbering is installed.");
        std::string number;
        // The installed function answers a code, 0 for success, and writes the number through the
        // pointer; any other code is raised unchanged.
        if (int code = m_numbering(partNumber, &number))
            ERROR_raise("host/jam/commit_services", __LINE__, code, "No new part number can be made.");
        return UString(number);
    }
    CPD::PartNumbering m_numbering = nullptr;
    tag_t LinkObjectIntoWorkPart(tag_t object) override { return CPD::Links::LinkIntoWorkPart(object); }
    tag_t ResolveLinkedEntity(tag_t entity) override { return CPD::Links::ResolveLinkedEntity(entity); }
    tag_t AskLinkedCopy(tag_t source, tag_t part) override { return CPD::Links::AskLinkedCopy(source, part); }
    tag_t FindDesignElement(const char* systemName, const char* kind, tag_t containerPart, bool create) override {
        // Tested before the arguments, so with the mode off even empty names or a null container
        // give the work part.
        if (!m_active) {
            PART_part* work = CONTEXT_ask_work_part();
            return work ? work->ask_tag() : NULL_TAG;
        }
        if (elements().refuse || !systemName || !*systemName || !kind || !*kind || !partObjectOfTag(containerPart))
            return NULL_TAG;
        // The system name and kind are joined into one key, "Base" and "Plate" giving
        // "Base/Plate". Indexing the map adds an empty list on the first request, so even a lookup
        // with `create` false leaves an entry behind.
        std::vector<tag_t>& parts = elements().parts[{std::string(systemName) + "/" + kind, containerPart}];
        return CPD::Links::ElementPart(parts, 0, containerPart, systemName, kind, create);
    }
    // Storing and selecting go through the same check, and neither makes a link: the tag comes
    // back unchanged or the call raises.
    tag_t LinkObjectForFeature(tag_t selected, tag_t) override { return MapObjectToWorkContext(selected); }
    tag_t UnlinkObjectForSelection(tag_t stored) override { return MapObjectToWorkContext(stored); }
    // `target` is both input and output: a null one is replaced by a new expression in the work
    // part, an existing one gets the source's formula in its own part. A null source leaves it
    // untouched.
    void CopyExpression(EXP_expression* source, EXP_expression*& target) override {
        if (!source) return;
        PART_part* from = PART_ask_part_of_object(OM_ask_object_tag(source));
        PART_part* to = target ? PART_ask_part_of_object(OM_ask_object_tag(target)) : CONTEXT_ask_work_part();
        std::string formula = EXP_ask_rhs(source);
        // Names mean different things in different parts, so the formula is rewritten only when it
        // crosses from one part to another.
        if (from && to && from != to) formula = FormulaForPart(formula, PART_ask_name(from).str(), PART_ask_name(to).str());
        tag_t toTag = to ? OM_ask_object_tag(to) : NULL_TAG;
        if (!target) {
            target = EXP_create_sys_exp_with_units_all_errors(
                toTag, formula.c_str(), UNIT_ask_default_unit_obj_for_measure(EXP_ask_unit_type(source)));
            return;
        }
        // Compares the rewritten formula, not the source's own text, so a target that already
        // reads the same is not edited again.
        if (formula != EXP_ask_rhs(target)) EXP_edit_exp(toTag, target, formula.c_str());
    }

    // Gives all `count` element parts or null, never a partly filled array.
    tag_t* PrepareDesignElements(const char* systemName, const char* kind, int count, tag_t containerPart) override {
        PART_part* container = partObjectOfTag(containerPart);
        if (!m_active || elements().refuse || !systemName || !*systemName || !kind || !*kind || !container ||
            count < 1)
            return nullptr;
        // The reference stays good through the loop even if other elements are added to the map
        // meanwhile, since a std::map does not move its entries on insertion.
        std::vector<tag_t>& parts = elements().parts[{std::string(systemName) + "/" + kind, containerPart}];
        // A new element part lies beside the container, named after it; one
        // saved there before is loaded. Either leaves the work part as it was.
        std::vector<tag_t> made(static_cast<std::size_t>(count), NULL_TAG);
        for (int i = 0; i < count; ++i)
            if (!(made[static_cast<std::size_t>(i)] =
                      CPD::Links::ElementPart(parts, i, containerPart, systemName, kind, true)))
                return nullptr;
        // Allocated only after every part was obtained, so the early return above has no array to
        // free.
        auto* out = static_cast<tag_t*>(SM_calloc(static_cast<std::size_t>(count), sizeof(tag_t)));
        for (int i = 0; i < count; ++i) out[i] = made[static_cast<std::size_t>(i)];
        return out;
    }

    // Bodies and datum planes of other parts must keep following their source, so they are linked;
    // other inputs are copied into the work part. A null tag ends in CopyInputObject, which
    // answers null.
    tag_t MapObjectIntoElement(tag_t object) override {
        // The class must match exactly; an object of a class derived from the body class would not
        // be linked here.
        if (OM::Object* o = OM::TAG_ask_pointer_of_tag(object); o && o->GetClassId() == Solid::BodyClassId)
            return CreateLinkedCopy(object, NULL_TAG);
        double point[3];
        if (object && DPLANE_ask_point(object, point)) return LinkedDatumPlane(object);
        PART_part* work = CONTEXT_ask_work_part();
        // Makes the work part's partition the current one until the method returns, so that the
        // copy is created there and not in whichever partition was current before.
        OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
        return CPD::CopyInputObject(object);
    }

    // Copies the builder's object for the feature. The stored object only tells which part the
    // copy is meant for, the work part standing in when there is none; it is neither changed nor
    // returned.
    tag_t MapObjectForEdit(tag_t builderObject, tag_t storedObject) override {
        if (!builderObject) return NULL_TAG;
        PART_part* part = storedObject ? PART_ask_part_of_object(storedObject) : nullptr;
        if (!part) part = CONTEXT_ask_work_part();
        OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
        return CPD::CopyInputObject(builderObject);
    }

    tag_t CopySectionLoop(tag_t section, int loop, int first, int second) override {
        const char* source = "host/jam/commit_services";
        if (first != 0 || second != 0)
            ERROR_raise(source, __LINE__, ERROR_INVALID_ARGUMENT, "A section loop is copied with its members only.");
        if (!dynamic_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(section)))
            ERROR_raise(source, __LINE__, ERROR_INVALID_ARGUMENT, "The object is no section.");
        const std::vector<SC_loop> loops = SC_loop::AskLoops(section);
        // Loops count from 0: a section with two loops accepts 0 and 1, and 2 raises.
        if (loop < 0 || loop >= static_cast<int>(loops.size()))
            ERROR_raisef(source, __LINE__, ERROR_INVALID_ARGUMENT, "The section has no loop %d.", loop);
        // The tolerances of the section's first element serve for the whole copied loop; a section
        // without elements leaves all three at 0.
        double tolerances[3] = {0, 0, 0};
        if (SC_section_ask_element_count(section) > 0) SC_section_ask_rule_tolerances(section, 0, tolerances);
        PART_part* work = CONTEXT_ask_work_part();
        // The scope must be in place before SC_create_section, so that the new section is made in
        // the work part even when the source lies in another one.
        OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
        const tag_t copy = SC_create_section();
        SC_section_add_curves_rule(copy, loops[static_cast<std::size_t>(loop)].GetMembers(), tolerances[0],
                                   tolerances[1], tolerances[2], nullptr);
        return copy;
    }

    // A collector the feature already has keeps its tag and only takes over the builder's
    // contents, so whatever refers to it stays valid. A feature without one gets a copy.
    tag_t BringCollectorIntoFeature(tag_t builderCollector, tag_t featureCollector) override {
        if (!builderCollector) return NULL_TAG;
        if (!featureCollector) return MapObjectIntoElement(builderCollector);
        SC_collector_assign(featureCollector, builderCollector);
        return featureCollector;
    }

    // The way back from MapObjectIntoElement, giving an edit its own copy to work on. Unlike that
    // method it makes no linked copy of a body.
    tag_t MapObjectOutOfElement(tag_t storedObject) override {
        if (!storedObject) return NULL_TAG;
        // A datum plane bounds or places a feature, which never owns it:
        // the edit works on the plane itself (through a link when it lies
        // in another part), as a new feature would.
        double point[3];
        if (DPLANE_ask_point(storedObject, point)) return LinkedDatumPlane(storedObject);
        PART_part* work = CONTEXT_ask_work_part();
        OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
        return CPD::CopyInputObject(storedObject);
    }

private:
    // A datum plane of another part is kept in the work part by a link that
    // follows it; one of the work part is taken as it is.
    static tag_t LinkedDatumPlane(tag_t plane) {
        PART_part* work = CONTEXT_ask_work_part();
        PART_part* own = PART_ask_part_of_object(plane);
        // A plane whose part cannot be told is treated as local, as is any plane when there is no
        // work part.
        if (!work || !own || own == work) return plane;
        FEATURE_RECORD* record = nullptr;
        if (int code = FERREL_create_linked_datum_plane(work, plane, &record))
            ERROR_raise("host/jam/commit_services", __LINE__, code, "The linked copy of the datum plane cannot be made.");
        return FERREL_ask_linked_datum_plane(record);
    }
    // The formula as the target part reads it: plain names name the source
    // part's expressions, foreign names of the target part are its own. Every
    // name is renamed in one pass (through placeholders), so a new name is
    // never renamed again.
    static std::string FormulaForPart(const std::string& formula, const std::string& sourcePart,
                                      const std::string& targetPart) {
        std::vector<std::string> names;
        try {
            names = Exp::Formula(formula).Variables();
        } catch (Error::Exception&) {
            return formula;  // the edit reports what is wrong with it
        }
        // A foreign name of the target part loses its part and a plain name gains the source part;
        // foreign names of third parts are not listed and stay as they are.
        std::vector<std::pair<std::string, std::string>> renames;
        for (const std::string& name : names) {
            std::string part, local;
            if (Exp::SplitForeignName(name, &part, &local)) {
                if (part == targetPart) renames.emplace_back(name, local);
            } else {
                renames.emplace_back(name, Exp::MakeForeignName(sourcePart, name));
            }
        }
        // Two passes are needed because one rename can produce a name another looks for. If the
        // target's foreign `h` became plain `h` first, the rename of the source's own `h` would
        // catch it too and both would point to the source part. Through vemoCopyName0x and
        // vemoCopyName1x they stay apart; the closing "x" keeps placeholder 1 from being the
        // beginning of placeholder 10.
        std::string out = formula;
        for (std::size_t i = 0; i < renames.size(); ++i)
            out = Exp::ReplaceName(out, renames[i].first, "vemoCopyName" + std::to_string(i) + "x");
        for (std::size_t i = 0; i < renames.size(); ++i)
            out = Exp::ReplaceName(out, "vemoCopyName" + std::to_string(i) + "x", renames[i].second);
        return Exp::StripNameQuotes(out);
    }
};

}  // namespace

// The body references of the record other than that of its own body, in the order the feature
// layer lists them.
std::vector<tag_t> FREC__ask_modify_brefs(const FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    if (!record) return out;
    tag_t own = BREF_ask_bref_of_eidbody(FREC_ask_body(record));
    for (tag_t r : FREC_ask_body_refs(record))
        if (r != own) out.push_back(r);
    return out;
}

void FREC_replace_brefs(FEATURE_RECORD* record, int count, const FREC_bref_replacement_s* added, int, const tag_t*) {
    if (!record) ERROR_raise("host/jam/commit_services", __LINE__, ERROR_NULL_PTR, "null ptr");
    // Entries with a null reference are skipped, and a count of 0 never touches `added`.
    for (int i = 0; i < count; ++i)
        if (added[i].bref != NULL_TAG) BREF_add_usedby_frec_to_bref(added[i].bref, record);
    // The record's use of a stale reference goes with the record: the
    // feature layer offers no removal of a single use.
}

// Setting a null body has the same effect for readers as never setting one; a null part is
// ignored.
void BREF_set_current_target(CM_part* part, tag_t kernelBody) {
    if (part) targets()[part->ask_tag()] = kernelBody;
}

tag_t BREF_ask_current_target(const CM_part* part) {
    if (!part) return NULL_TAG;
    // Uses find, not indexing, so that asking about a part adds no entry for it.
    auto it = targets().find(part->ask_tag());
    return it == targets().end() ? NULL_TAG : it->second;
}

namespace {
// The part occurrence made the work occurrence last; it stands while its
// part is the work part.
tag_t g_workOcc = NULL_TAG;
}  // namespace

// Answers a part occurrence or, when none stands, the work part's own tag. Callers must tell the
// two apart with OCC_is_part_occurrence, as the transform below does.
tag_t CONTEXT_ask_work_occ() {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return NULL_TAG;
    // Checked at each call because the work part can change without this variable, as
    // SetCreationPart does. A remembered occurrence that no longer fits is passed over but not
    // cleared, so it counts again once its part is the work part.
    if (g_workOcc && OCC_is_part_occurrence(g_workOcc) && OCC_ask_part_of_part_occ(g_workOcc) == work) return g_workOcc;
    return work->ask_tag();
}

bool PX_ask_displaced_transform_of_occurrence(tag_t occurrence, double transform[16]) {
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so a false answer still leaves
    // the identity in `transform`.
    for (int i = 0; i < 16; ++i) transform[i] = i % 5 == 0 ? 1.0 : 0.0;
    if (!occurrence || !OCC_is_occurrence(occurrence)) return false;
    double placed[16];
    OCC_ask_placement(occurrence, placed);
    // Placements map into the root part; the work occurrence may lie below
    // the root, so the prototype is taken into the root and back out of the
    // work occurrence.
    const tag_t work = CONTEXT_ask_work_occ();
    if (work && OCC_is_part_occurrence(work)) {
        double workPlaced[16], inverse[16];
        OCC_ask_placement(work, workPlaced);
        ASSY_invert_placement(workPlaced, inverse);
        // With pure shifts, an occurrence at x = 30 in the root and a work occurrence at x = 10
        // give a shift of 20.
        ASSY_multiply_placements(inverse, placed, transform);
    } else {
        // The work context is a part itself, so there is no placement to take back out.
        for (int i = 0; i < 16; ++i) transform[i] = placed[i];
    }
    return true;
}

// Takes a part occurrence or a part. A null tag, an occurrence without a part or any other object
// changes nothing.
void CONTEXT_set_work_occ_quiet(tag_t occurrence) {
    if (occurrence == NULL_TAG) return;
    if (OCC_is_part_occurrence(occurrence)) {
        PART_part* p = OCC_ask_part_of_part_occ(occurrence);
        if (!p) return;
        g_workOcc = occurrence;
        CONTEXT_set_work_part_quiet(p);
    } else if (PART_part* p = partObjectOfTag(occurrence)) {
        // Forgets the earlier occurrence, since it could be of this same part and
        // CONTEXT_ask_work_occ would then still answer it instead of the part.
        g_workOcc = NULL_TAG;
        CONTEXT_set_work_part_quiet(p);
    }
}

tag_t ES_get_part_attribute_from_part(tag_t part) { return partObjectOfTag(part) ? part : NULL_TAG; }

namespace {
// Reading and writing share this title; marks set under one title are not found under another.
const char kModeTitle[] = "MFG_DESIGN_MODE_TAG";
// The work coordinate system is one per session, not per part, and starts as the identity at the
// origin. The setters store their values as given, without normalizing the matrix.
double g_wcs[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
double g_wcsOrigin[3] = {0, 0, 0};
}  // namespace

void CONTEXT_ask_wcs_origin(double origin[3]) {
    for (int i = 0; i < 3; ++i) origin[i] = g_wcsOrigin[i];
}

void CONTEXT_set_wcs_origin(const double origin[3]) {
    for (int i = 0; i < 3; ++i) g_wcsOrigin[i] = origin[i];
}

void CONTEXT_ask_wcs_orientation(double matrix[9]) {
    for (int i = 0; i < 9; ++i) matrix[i] = g_wcs[i];
}

void CONTEXT_set_wcs_orientation(const double matrix[9]) {
    for (int i = 0; i < 9; ++i) g_wcs[i] = matrix[i];
}

void WCS_ask_origin(double origin[3]) { CONTEXT_ask_wcs_origin(origin); }

void WCS_ask_matrix(double matrix[9]) { CONTEXT_ask_wcs_orientation(matrix); }

// The plain product a * b of matrices stored row by row, with neither one transposed: result[1] is
// a[0]*b[1] + a[1]*b[4] + a[2]*b[7].
void MTX3_multiply_t(const double a[9], const double b[9], double result[9]) {
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[3 * i + k] = a[3 * i] * b[k] + a[3 * i + 1] * b[3 + k] + a[3 * i + 2] * b[6 + k];
    // Copied at the end so that `result` may be the same array as `a` or `b`.
    for (int i = 0; i < 9; ++i) result[i] = r[i];
}

bool SESSION_ask_point_position(tag_t point, double position[3]) { return POINT_ask(point, position); }

// Resets blanking and translucency whatever the three flags say. Each is written only when it
// differs from the default, so an occurrence without overrides is not touched.
void ES_discard_part_occ_display_properties(tag_t occurrence, bool, bool, bool) {
    if (!OCC_is_occurrence(occurrence)) return;
    if (DISP_is_blanked(occurrence)) DISP_unblank(occurrence);
    if (DISP_ask_translucency(occurrence) != 0) DISP_set_translucency(occurrence, 0);
}

// Answers 0 both for a feature without the mark and for parameters without a feature, so a stored
// 0 reads the same as no mark.
int FEATURE_PARMS_ask_mfg_design_mode_tag(const FEATURE_PARMS* parms) {
    FEATURE_RECORD* record = parms ? parms->AskOwningRecord() : nullptr;
    Attr::UserAttribute a;
    if (!record || !Attr::GetUserAttribute(record->ask_tag(), kModeTitle, Attr::TYPE_INTEGER, &a)) return 0;
    return a.value.GetInteger();
}

void FEATURE_PARMS_set_mfg_design_mode_tag(FEATURE_PARMS* parms, int mark) {
    FEATURE_RECORD* record = parms ? parms->AskOwningRecord() : nullptr;
    // Reading tolerates parameters without a feature, but writing has no record to put the mark on
    // and must raise.
    if (!record) ERROR_raise("host/jam/commit_services", __LINE__, ERROR_NULL_PTR, "the parameters belong to no feature");
    Attr::SetUserAttribute(record->ask_tag(), "Feature", kModeTitle, Attr::Value(mark));
}

namespace Vemo {
namespace CPD {

namespace {
// Built on first use, so the setters below work whenever they are first called, even during static
// initialization.
SessionCpdUtils& sessionUtils() {
    static SessionCpdUtils utils;
    return utils;
}

// The cast to the interface comes before the conversion to void*, because whoever receives the
// pointer can only turn it back into the type it was converted from.
void* provideSessionUtils() { return static_cast<ICPDUtils*>(&sessionUtils()); }
// Its constructor registers the provider while the library's statics are set up, so no explicit
// call is needed.
const System::LibraryCallbackRegistrant sessionUtilsRegistrant(System::InterfaceName<ICPDUtils>::Library(),
                                                               System::InterfaceName<ICPDUtils>::Type(),
                                                               provideSessionUtils);
}  // namespace

// Changes the flag only; registered element parts outlast the mode being switched off and on.
void SetCollaborativeMode(bool active) { sessionUtils().m_active = active; }

// Null takes the numbering away, after which AskNewPartNumber raises.
void SetPartNumbering(PartNumbering numbering) { sessionUtils().m_numbering = numbering; }

// Replaces the list registered before for the same name and assembly; a null name counts as "", as
// it does in AskDesignElementParts.
void RegisterDesignElementParts(const char* designElement, tag_t assembly, const std::vector<tag_t>& parts) {
    elements().parts[{designElement ? designElement : "", assembly}] = parts;
}

// Lifts a refusal too, but leaves the collaborative mode and the part numbering as they are.
void ClearDesignElements() {
    elements().parts.clear();
    elements().refuse = false;
}

void RefuseDesignElements(bool refuse) { elements().refuse = refuse; }

// Copies a builder's input by its class. The callers above set the partition scope first, while an
// expression is created for the work part by CopyExpression.
tag_t CopyInputObject(tag_t object) {
    if (!object) return NULL_TAG;
    OM::Object* o = OM::TAG_ask_pointer_of_tag(object);
    // A null tag is an empty input and gives null, but a tag whose object is gone is an error.
    if (!o) ERROR_raisef("host/jam/commit_services", __LINE__, ERROR_INVALID_ARGUMENT, "Object %u does not exist.", object);
    int id = o->GetClassId();
    if (OM::IsSubClass(id, SC_collectorClassId)) return SC_collector_copy(object);
    if (OM::IsSubClass(id, SC_sectionClassId)) return SC_section_copy(object);
    // Only the list is new: it holds the same objects as the original, which are not copied.
    if (OM::IsSubClass(id, SELECT_OBJECT_listClassId)) {
        SELECT_OBJECT_list* copy = SELECT_create_object_list();
        for (tag_t t : static_cast<SELECT_OBJECT_list*>(o)->GetObjects()) copy->Add(t);
        return OM_ask_object_tag(copy);
    }
    if (OM::IsSubClass(id, EXP_expressionClassId)) {
        auto* source = static_cast<EXP_expression*>(o);
        // Starting from null makes CopyExpression create an expression instead of editing one.
        EXP_expression* target = nullptr;
        sessionUtils().CopyExpression(source, target);
        return target ? target->ask_tag() : NULL_TAG;
    }
    ERROR_raisef("host/jam/commit_services", __LINE__, ERROR_INVALID_ARGUMENT,
                 "Object %u is no collector, section, selection list or expression.", object);
    return NULL_TAG;
}

}  // namespace CPD
}  // namespace Vemo
