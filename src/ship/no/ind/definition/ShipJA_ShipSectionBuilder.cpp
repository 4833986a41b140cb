// The ship section builder: limits picked from the grid's name lists,
// validated, and turned into a ship section with its block, intersection,
// trims at sheet limits and last slave.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ship/no/ind/ShipJA_ShipSectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LastSectionSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShipSection_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/definition/ship_section_utils.h"
#include "vemo/body_feature_builders.h"
#include "vemo/display.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// The source name passed with ERROR_raise, so an error raised here points back to this builder.
const char kShipSectionBuilderSource[] = "src/ship/no/ind/ShipJA_ShipSectionBuilder";
// validate_nothrow returns four of these codes to its caller. kNoRefSet is the exception:
// ValidatePart raises it, because without a parent reference set there is nothing to build on.
const int kNameExists = 3685065, kNameTooLong = 3685063, kSectionNotUnique = 3685062, kNoRefSet = 3685064,
          kLimitOrder = 3685072;
// Compared with std::string::size of the upper-cased UTF-8 leaf name, so it counts bytes: a letter
// outside ASCII uses up more than one. A leaf of 30 bytes passes, one of 31 is refused.
const std::size_t kMaxLeaf = 30;

using NamePositions = Ship::ShipGridSorter::NamePositions;

// Lets yList return a reference even when its index is out of range. The static keeps the empty
// list alive after the call, which a local could not do.
const NamePositions& emptyList() {
    static const NamePositions none;
    return none;
}

// An empty path counts as not existing and never reaches access. F_OK asks only whether the path
// is there, not whether it can be read or written.
bool exists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

// The name a reference set of the part is known by.
std::string setName(const std::string& name) { return Ship::UpperCaseUtf8(name); }

// With a null `out` the call only counts. Otherwise it allocates an array with SM_alloc and fills
// it with the pointers, not with copies of the text, so the strings still belong to wherever they
// came from. An empty list hands out a null array and returns 0.
int sectionHandOut(const std::vector<const char*>& names, const char*** out) {
    if (!out) return static_cast<int>(names.size());
    *out = nullptr;
    if (!names.empty()) {
        *out = static_cast<const char**>(SM_alloc(names.size() * sizeof(const char*)));
        std::copy(names.begin(), names.end(), *out);
    }
    return static_cast<int>(names.size());
}

// Both bounds are inclusive and are clipped to the list: for four entries, from -2 to 9 yields
// entries 0 to 3, and a `to` below `from` yields nothing. The list must be passed by reference,
// since the pointers collected here are taken from its own name strings.
std::vector<const char*> sectionNamesOf(const NamePositions& list, int from, int to) {
    std::vector<const char*> out;
    for (int i = std::max(from, 0); i <= to && i < static_cast<int>(list.size()); ++i)
        out.push_back(list[i].name.utf8_str());
    return out;
}

// Turns an index outside the list into null instead of reading past the end.
// TransferBuilderDataToFrec relies on this, because its indices are sums that can fall outside the
// list.
const Ship::ShipGridSorter::NamePosition* entry(const NamePositions& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

// A position index means something only together with the filter that chose the list, because the
// same number names a different plane in another list. Readers and writers of limit indices
// therefore have to pass through here with the same filter. Unlisted filter values get the
// unfiltered X list.
const NamePositions& xList(const Ship::ShipGridSorter& s, int filter) {
    switch (filter) {
        case JA_SHIP_SECTION_BUILDER_XFilter_TransverseFrames: return s.m_transverseFrameNamePositions;
        case JA_SHIP_SECTION_BUILDER_XFilter_Bulkheads: return s.m_bulkheadNamePositions;
        default: return s.m_xNamePositions;
    }
}

const NamePositions& zList(const Ship::ShipGridSorter& s, int filter) {
    switch (filter) {
        case JA_SHIP_SECTION_BUILDER_ZFilter_DeckFrames: return s.m_deckNamePositions;
        case JA_SHIP_SECTION_BUILDER_ZFilter_LongitudinalFrames: return s.m_zFrameNamePositions;
        default: return s.m_zNamePositions;
    }
}

// Here the filter is not an enum but an index into the sorter's lists of Y frames, one list per Y
// instance. An index outside them gives the empty list, so no names are offered.
const NamePositions& yList(const Ship::ShipGridSorter& s, int index) {
    return index >= 0 && index < static_cast<int>(s.m_yFrameNamePositions.size()) ? s.m_yFrameNamePositions[index]
                                                                                   : emptyList();
}

// Whether the trim must turn the sheet over so that its faces point along
// `direction`: the first face not lying along the direction decides.
bool MustReverseTrimDirection(tag_t sheet, const double[3], const double direction[3]) {
    // A sheet without a kernel body is never reversed, and neither is one whose faces are all
    // perpendicular to the direction or that has no faces.
    tag_t kernel = SOLID_ask_kernel_body(sheet);
    if (!kernel) return false;
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernel, &n, &faces);
    bool reverse = false;
    for (int i = 0; i < n; ++i) {
        QG_UVBOX_t box;
        QG_FACE_find_uvbox(faces[i], &box);
        tag_t surf = NULL_TAG;
        logical same = true;
        QG_FACE_ask_oriented_surf(faces[i], &surf, &same);
        double p[3], normal[3];
        // The normal is taken at the middle of the face's parameter box: a first parameter running
        // from 0 to 4 is evaluated at 2. Only the normal is used afterwards; the point is a
        // by-product of the call.
        QG_SURF_eval_with_normal(surf, (box.param[0] + box.param[2]) / 2, (box.param[1] + box.param[3]) / 2, 0, 0,
                                 false, p, normal);
        double d = normal[0] * direction[0] + normal[1] * direction[1] + normal[2] * direction[2];
        // The surface normal and the face normal can be opposed, so the sign is corrected before
        // it is judged. A product of -0.8 asks for reversal when the senses agree, but becomes 0.8
        // and asks for none when they differ.
        if (!same) d = -d;
        // A product this close to zero says nothing about the side the face looks to, so the next
        // face is tried. The first face with a clear sign settles the answer for the whole sheet.
        if (std::fabs(d) <= 1e-10) continue;
        reverse = d < -1e-10;
        break;
    }
    SM_free(faces);
    return reverse;
}

// Commits a feature builder and schedules its deletion whether or not the commit worked, so
// callers must not use the builder afterwards. A nonzero code gives null even if a record was
// handed back, which leaves callers with a single test for failure.
template <typename B>
FEATURE_RECORD* commitHostBuilder(B* builder) {
    FEATURE_RECORD* made = nullptr;
    int code = builder->commit_feature(&made);
    UPDATE_log_object_to_delete(builder->ask_tag());
    return code ? nullptr : made;
}

// Registers a slave of the section; the section's slaves are not shown or
// picked on their own.
void addSlave(FEATURE_RECORD* master, tag_t slave) {
    // A tag that leads to no feature record is passed over silently, so the master simply gets one
    // slave fewer.
    FEATURE_RECORD* r = FREC_ask_frec_of_object(slave);
    if (!r) return;
    FREC_add_slave_feature(master, r, true);
    FREC_set_slave_flags(r, 0);
}

}  // namespace

// Prepares the builder for a new section or for editing an existing one. The ship body selection
// and the sorter must exist before the branch, since ValidatePart and ConvertFrecToBuilderData
// both fill them. With a record the method returns early, because the offsets are then taken from
// the section.
void ShipSectionBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, record);
    OM::SetReferencedObject(this, m_shipBodyAttId, SELECT_create_object());
    SetGridSorter(new Ship::ShipGridSorter());
    try {
        if (record) {
            ConvertFrecToBuilderData();
            return;
        }
        SetParentRefSet(ValidatePart());
        m_gridSorter->SortGridPlanes(GetParentRefSet(), true);
    } catch (...) {
        // A refused builder is no builder: its caller never gets it to
        // destroy, and its sorter lives outside the part.
        JAX_destroy_builder(this);
        throw;
    }
    tag_t part = ask_owning_part_tag();
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(0);
    // Each side of each axis gets an expression of its own, so one offset can be changed without
    // moving another. All start at zero in the default length unit, which leaves the block corners
    // on the chosen planes.
    SetXMinOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetXMaxOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetYMinOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetYMaxOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetZMinOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetZMaxOffset(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
}

void ShipSectionBuilder::implement_destroy() {
    delete m_gridSorter;
    m_gridSorter = nullptr;
    // What the dialog pointed the user at goes with it.
    DSS_ATTENTION_clear();
}

char* ShipSectionBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipSectionBuilder");
}

// m_record is looked at first because commit_feature sets it while a new section is being built,
// before the builder has a feature of its own. Callers use the result without testing it and count
// on the raise to leave the function.
Ship::ShipSection* ShipSectionBuilder::Section() const {
    auto* s = Ship::ParmsOfClass<Ship::ShipSection>(m_record ? m_record : get_frec(), Ship::ShipSectionClassId);
    if (!s)
        ERROR_raise(kShipSectionBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS,
                    "The builder's feature is no ship section.");
    return s;
}

// --- Name lists ------------------------------------------------------------------

int ShipSectionBuilder::GetXPlaneNames(const char*** names) const {
    const NamePositions& l = xList(*m_gridSorter, m_xDatumFilter);
    return sectionHandOut(sectionNamesOf(l, 0, static_cast<int>(l.size()) - 1), names);
}

int ShipSectionBuilder::GetZPlaneNames(const char*** names) const {
    const NamePositions& l = zList(*m_gridSorter, m_zDatumFilter);
    return sectionHandOut(sectionNamesOf(l, 0, static_cast<int>(l.size()) - 1), names);
}

int ShipSectionBuilder::GetYPlaneNames(const char*** names) const {
    const NamePositions& l = yList(*m_gridSorter, m_yDatumFilter);
    return sectionHandOut(sectionNamesOf(l, 0, static_cast<int>(l.size()) - 1), names);
}

// The two filter bounds may come in either order: 6 and 2 give the names at positions 2 to 6, five
// in all, as long as the list is that long. The Y and Z versions work the same way on their own
// lists.
int ShipSectionBuilder::GetFilteredXPlanes(const char*** names) const {
    return sectionHandOut(
        sectionNamesOf(xList(*m_gridSorter, m_xDatumFilter), std::min(m_xMinDatumFilter, m_xMaxDatumFilter),
                       std::max(m_xMinDatumFilter, m_xMaxDatumFilter)),
        names);
}

int ShipSectionBuilder::GetFilteredYPlanes(const char*** names) const {
    return sectionHandOut(
        sectionNamesOf(yList(*m_gridSorter, m_yDatumFilter), std::min(m_yMinDatumFilter, m_yMaxDatumFilter),
                       std::max(m_yMinDatumFilter, m_yMaxDatumFilter)),
        names);
}

int ShipSectionBuilder::GetFilteredZPlanes(const char*** names) const {
    return sectionHandOut(
        sectionNamesOf(zList(*m_gridSorter, m_zDatumFilter), std::min(m_zMinDatumFilter, m_zMaxDatumFilter),
                       std::max(m_zMinDatumFilter, m_zMaxDatumFilter)),
        names);
}

int ShipSectionBuilder::GetYInstanceNames(const char*** names) const {
    std::vector<const char*> out;
    for (const UString& n : m_gridSorter->m_yIndexNames) out.push_back(n.utf8_str());
    return sectionHandOut(out, names);
}

// --- The parent reference set ----------------------------------------------------

tag_t ShipSectionBuilder::ValidatePart() {
    // A part with a GSD_GRID set uses that as the parent, and the ship body is the first solid
    // named SHIPBODY or else the only solid. With two solids and neither so named, the selection
    // stays as it was and the grid is still returned.
    PART_part* work = ask_owning_part();
    tag_t grid = OCC_find_ref_set_by_name(work, "GSD_GRID");
    if (grid) {
        // The reference set "SPC" is made by the commit: opening a builder
        // changes nothing.
        std::vector<tag_t> solids;
        tag_t named = NULL_TAG;
        for (tag_t b : Ship::Section::BodiesOfPart(work)) {
            if (!Ship::Section::IsSolidBody(b)) continue;
            solids.push_back(b);
            if (!named && OBJ_ask_name(b).str() == "SHIPBODY") named = b;
        }
        if (!named && solids.size() == 1) named = solids[0];
        if (named) m_shipBody->SetValue(named);
        return grid;
    }
    const std::string name = Ship::OwnReferenceSetName(work);
    // Without a grid the part's own reference set serves, looked up by the full upper-cased name
    // and then by its leaf. The ship body is preselected only if the set holds exactly one solid,
    // since nothing here could choose between several.
    tag_t own = OCC_find_ref_set_by_name(work, setName(name).c_str());
    if (!own) own = OCC_find_ref_set_by_name(work, setName(Ship::Section::LeafName(name)).c_str());
    if (!own) ERROR_raise(kShipSectionBuilderSource, __LINE__, kNoRefSet, nullptr);
    std::vector<tag_t> solids;
    for (tag_t m : REFSET_ask_members_by_selector(own, REFSET_SELECT_BODIES))
        if (Ship::Section::IsSolidBody(m)) solids.push_back(m);
    if (solids.size() == 1) m_shipBody->SetValue(solids[0]);
    return own;
}

// --- Validation --------------------------------------------------------------------

int ShipSectionBuilder::validate_nothrow() {
    PART_part* work = ask_owning_part();
    const std::string part = GetSectionPart();
    // With the manager active a section part name is required, and the name tested for uniqueness
    // is the section name. Otherwise an empty part name is let through, and the upper-cased leaf
    // of the part is tested, which is also what TransferBuilderDataToFrec later stores as the
    // section name.
    if (ZANMGR_is_active()) {
        if (part.empty() || exists(part) || PART_is_exact_part_loaded(part.c_str())) return kNameExists;
        if (OCC_find_ref_set_by_name(work, setName(GetSectionName()).c_str())) return kSectionNotUnique;
    } else {
        if (exists(part) || (!part.empty() && PART_is_exact_part_loaded(part.c_str()))) return kNameExists;
        if (!part.empty()) {
            std::string leaf = setName(Ship::Section::LeafName(part));
            if (leaf.size() > kMaxLeaf) return kNameTooLong;
            if (OCC_find_ref_set_by_name(work, leaf.c_str())) return kSectionNotUnique;
        }
    }
    // The maximum must lie strictly beyond the minimum on every axis, so 2 and 2 is refused.
    // Comparing these relative indices is enough, because the same filter base is later added to
    // both.
    if (!(m_sectionZMax > m_sectionZMin) || !(m_sectionXMax > m_sectionXMin) || !(m_sectionYMax > m_sectionYMin))
        return kLimitOrder;
    return 0;
}

// --- Editing ---------------------------------------------------------------------------

void ShipSectionBuilder::ConvertFrecToBuilderData() {
    Ship::ShipSection* s = Section();
    SetParentRefSet(s->GetParentRefSet());
    // The ship body is not read from the section itself but from the target of its intersection
    // feature. A builder is opened on that feature just to read the target, and is then scheduled
    // for deletion without being committed.
    if (FEATURE_RECORD* intersect = FREC_ask_frec_of_object(s->GetIntersectSlave())) {
        BOOLEAN_FEAT_BUILDER* b = BOOLEAN_FEAT_BUILDER::Create(ask_cm_part(), intersect);
        m_shipBody->SetValue(b->GetTarget());
        UPDATE_log_object_to_delete(b->ask_tag());
    }
    // The order matters from here on: the sorter needs the parent reference set from above, and
    // the name searches below need both the sorted lists and the filters that select among them.
    m_gridSorter->SortGridPlanes(GetParentRefSet(), true);
    SetXDatumFilter(static_cast<JA_SHIP_SECTION_BUILDER_XFilter>(s->GetXFilter()));
    SetZDatumFilter(static_cast<JA_SHIP_SECTION_BUILDER_ZFilter>(s->GetZFilter()));
    SetXMinOffset(s->GetXMinOffset());
    SetXMaxOffset(s->GetXMaxOffset());
    SetYMinOffset(s->GetYMinOffset());
    SetYMaxOffset(s->GetYMaxOffset());
    SetZMinOffset(s->GetZMinOffset());
    SetZMaxOffset(s->GetZMaxOffset());
    for (std::size_t i = 0; i < m_gridSorter->m_yIndexNames.size(); ++i)
        if (m_gridSorter->m_yIndexNames[i].str() == s->GetYInstanceName()) SetYDatumFilter(static_cast<int>(i));
    // Every entry of the minimum's name sets the minimum; the first of the
    // maximum's ends the scan.
    auto indices = [](const NamePositions& list, const std::string& lo, const std::string& hi, int* min, int* max) {
        *min = 0;
        *max = static_cast<int>(list.size());
        // For the names A, B, B, C with B as minimum and C as maximum this gives 2 and 3. A
        // minimum that is not found stays 0. A maximum that is not found stays at the list size,
        // one past the last entry, which TransferBuilderDataToFrec would turn into an empty name.
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            if (list[i].name.str() == lo) *min = i;
            if (list[i].name.str() == hi) {
                *max = i;
                break;
            }
        }
    };
    int lo = 0, hi = 0;
    indices(xList(*m_gridSorter, m_xDatumFilter), s->GetXMinLimitName(), s->GetXMaxLimitName(), &lo, &hi);
    SetSectionXMin(lo);
    SetSectionXMax(hi);
    indices(yList(*m_gridSorter, m_yDatumFilter), s->GetYMinLimitName(), s->GetYMaxLimitName(), &lo, &hi);
    SetSectionYMin(lo);
    SetSectionYMax(hi);
    indices(zList(*m_gridSorter, m_zDatumFilter), s->GetZMinLimitName(), s->GetZMaxLimitName(), &lo, &hi);
    SetSectionZMin(lo);
    SetSectionZMax(hi);
}

// --- Commit ----------------------------------------------------------------------------

int ShipSectionBuilder::commit_feature(FEATURE_RECORD** record) {
    // For an existing feature only its stored data changes, and the object is logged for update.
    // No update is run here, so the geometry follows when the next one is.
    if (get_frec()) {
        TransferBuilderDataToFrec();
        UPDATE_log_object_to_update(OM_ask_object_tag(*record ? *record : get_frec()));
        return 0;
    }
    PART_part* work = ask_owning_part();
    // The reference set "SPC" holds the grid the sections are cut from; it
    // is made here, under the commit's undo mark.
    if (tag_t grid = OCC_find_ref_set_by_name(work, "GSD_GRID"))
        if (!OCC_find_ref_set_by_name(work, "SPC")) {
            const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            // The new set begins with the members GSD_GRID has at this moment. Later commits find
            // SPC already there and leave it untouched.
            tag_t spc = PART_create_ref_set(work, "SPC", origin, identity);
            std::vector<tag_t> members = REFSET_ask_members(grid);
            if (!members.empty()) REFSET_add_members(spc, static_cast<int>(members.size()), members.data());
        }
    FEATURE_RECORD* made = nullptr;
    if (int code = CM_create_frec(ask_cm_part(), Ship::ShipSectionClassId, &made)) return code;
    // Section() must find the new record from here on, as the naming below and the transfer both
    // go through it. It is cleared again once the record has been applied.
    m_record = made;
    char* name = nullptr;
    Section()->AskName(&name);
    FREC_set_name(made, name);
    SM_free(name);
    // The section comes before its slaves in the history, so that an update
    // that moves its block builds the block and what follows it after it.
    if (int code = CM_include_frec(made, true)) return code;
    TransferBuilderDataToFrec();
    int code = CM_apply_frec(made, true);
    if (code == 0) {
        UPDATE_log_object_created(OM_ask_object_tag(made));
        UPDATE_do_update();
        *record = made;
    }
    m_record = nullptr;
    return code;
}

void ShipSectionBuilder::TransferBuilderDataToFrec() {
    Ship::ShipSection* s = Section();
    const Ship::ShipGridSorter& sorter = *m_gridSorter;
    s->SetXFilter(m_xDatumFilter);
    s->SetZFilter(m_zDatumFilter);
    s->SetParentRefSet(GetParentRefSet());

    const NamePositions& xs = xList(sorter, m_xDatumFilter);
    const NamePositions& ys = yList(sorter, m_yDatumFilter);
    const NamePositions& zs = zList(sorter, m_zDatumFilter);
    // The section limits count from the lower filter bound, while the lists are indexed from their
    // start. With a filter minimum of 3 and section limits 1 and 4, the list positions are 4 and
    // 7.
    const int xMin = m_xMinDatumFilter + m_sectionXMin, xMax = m_xMinDatumFilter + m_sectionXMax;
    const int yMin = m_yMinDatumFilter + m_sectionYMin, yMax = m_yMinDatumFilter + m_sectionYMax;
    const int zMin = m_zMinDatumFilter + m_sectionZMin, zMax = m_zMinDatumFilter + m_sectionZMax;
    auto nameAt = [](const NamePositions& l, int i) { return entry(l, i) ? entry(l, i)->name.str() : std::string(); };
    s->SetXMinLimitName(nameAt(xs, xMin).c_str());
    s->SetXMaxLimitName(nameAt(xs, xMax).c_str());
    s->SetXMinOffset(m_xMinOffset);
    s->SetXMaxOffset(m_xMaxOffset);
    if (m_yDatumFilter >= 0 && m_yDatumFilter < static_cast<int>(sorter.m_yIndexNames.size()))
        s->SetYInstanceName(sorter.m_yIndexNames[m_yDatumFilter].utf8_str());
    s->SetYMinLimitName(nameAt(ys, yMin).c_str());
    s->SetYMaxLimitName(nameAt(ys, yMax).c_str());
    s->SetYMinOffset(m_yMinOffset);
    s->SetYMaxOffset(m_yMaxOffset);
    s->SetZMinLimitName(nameAt(zs, zMin).c_str());
    s->SetZMaxLimitName(nameAt(zs, zMax).c_str());
    s->SetZMinOffset(m_zMinOffset);
    s->SetZMaxOffset(m_zMaxOffset);
    // An existing section moves its block on the next update.
    if (s->GetBlockSlave()) return;

    PART_part* work = ask_owning_part();
    // Finds the plane for a limit by the position of its list entry, but only for entries strictly
    // inside the list. In a list of five, position 2 is looked up in the map, while a minimum at 0
    // or a maximum at 4 takes the outermost plane. That plane also stands in when the map has no
    // match.
    auto planeAt = [](const Ship::ShipGridSorter::PlaneMap& planes, const NamePositions& l, int i, bool inner,
                      tag_t limit) {
        const auto* e = entry(l, i);
        if (inner && e) {
            auto it = planes.find(e->position);
            if (it != planes.end()) return it->second;
        }
        return limit;
    };
    tag_t lo[3], hi[3];
    lo[0] = planeAt(sorter.m_xPlanes, xs, xMin, xMin >= 1, sorter.m_xMinPlane);
    hi[0] = planeAt(sorter.m_xPlanes, xs, xMax, xMax < static_cast<int>(xs.size()) - 1, sorter.m_xMaxPlane);
    lo[2] = planeAt(sorter.m_zPlanes, zs, zMin, zMin >= 1, sorter.m_zMinPlane);
    hi[2] = planeAt(sorter.m_zPlanes, zs, zMax, zMax < static_cast<int>(zs.size()) - 1, sorter.m_zMaxPlane);
    // Y limits are looked up by plane name in the work part, with no special case for the ends of
    // the list. The outermost Y planes step in only if no plane is found.
    tag_t y = Ship::Section::FindPlaneByName(work, nameAt(ys, yMin));
    lo[1] = y ? y : sorter.m_yMinPlane;
    y = Ship::Section::FindPlaneByName(work, nameAt(ys, yMax));
    hi[1] = y ? y : sorter.m_yMaxPlane;

    const double tol = MODL_ask_distance_tolerance();
    double minCorner[3], maxCorner[3], unused[3], nx[3], ny[3], nz[3];
    const bool haveMain = Ship::Section::PlaneOf(sorter.m_mainPlaneX, unused, nx) &&
                          Ship::Section::PlaneOf(sorter.m_mainPlaneY, unused, ny) &&
                          Ship::Section::PlaneOf(sorter.m_mainPlaneZ, unused, nz);
    // Without the planes that make its corners no block can be made.
    if (!haveMain || !Ship::Section::Corner(lo[0], lo[1], lo[2], minCorner) ||
        !Ship::Section::Corner(hi[0], hi[1], hi[2], maxCorner))
        ERROR_raise(kShipSectionBuilderSource, __LINE__, BODYF_ERR_BLOCK_NOT_MADE, nullptr);

    // A limit that is a sheet widens the block beyond the sheet; its trim cuts.
    const std::string names[4] = {nameAt(xs, xMin), nameAt(xs, xMax), nameAt(zs, zMin), nameAt(zs, zMax)};
    // The slots are X minimum, X maximum, Z minimum and Z maximum, in the order of `names`, so k
    // below 2 means X and an even k means a minimum. Y has no slot, and its extension stays zero
    // below.
    double extension[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        auto sheet = sorter.m_sheetBodiesByName.find(names[k]);
        if (names[k].empty() || sheet == sorter.m_sheetBodiesByName.end()) continue;
        const bool isX = k < 2, isMin = k % 2 == 0;
        tag_t limitPlane = isX ? (isMin ? lo[0] : hi[0]) : (isMin ? lo[2] : hi[2]);
        double origin[3], n[3], zAxis[3], xAxis[3], box[6];
        Ship::Section::PlaneOf(limitPlane, origin, n);
        if (isX) {
            Ship::Section::PlaneOf(sorter.m_xMinPlane, unused, zAxis);
            Ship::Section::PlaneOf(sorter.m_yMinPlane, unused, xAxis);
        } else {
            // For Z limits the frame takes the main X normal as its z axis and the main Y normal
            // as its x axis, which leaves the Z direction as its y axis. That is why Z extensions
            // read box entries 1 and 4, whereas X extensions read 2 and 5.
            std::copy(nx, nx + 3, zAxis);
            std::copy(ny, ny + 3, xAxis);
        }
        if (!Ship::Section::BoxInFrame(work, SOLID_ask_kernel_body(sheet->second), origin, zAxis, xAxis, box)) continue;
        if (isX)
            extension[k] = isMin ? box[2] - 2 * tol : box[5] + 2 * tol;
        else
            extension[k] = isMin ? box[1] - 2 * tol : box[4] + 2 * tol;
    }

    const double* normals[3] = {nx, ny, nz};
    const double minMoves[3] = {Ship::Section::OffsetValue(m_xMinOffset), Ship::Section::OffsetValue(m_yMinOffset),
                                Ship::Section::OffsetValue(m_zMinOffset)};
    const double maxMoves[3] = {Ship::Section::OffsetValue(m_xMaxOffset), Ship::Section::OffsetValue(m_yMaxOffset),
                                Ship::Section::OffsetValue(m_zMaxOffset)};
    const double minExt[3] = {extension[0], 0, extension[2]}, maxExt[3] = {extension[1], 0, extension[3]};
    // Offsets and sheet extensions add up along the main plane normals, and moves within the
    // tolerance are ignored. With a tolerance of 0.001, a sheet reaching 3 before its minimum
    // plane gives -3.002, and an offset of -5 brings the corner to -8.002 along that normal.
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(minMoves[axis]) > tol) minCorner[i] += minMoves[axis] * normals[axis][i];
            if (std::fabs(maxMoves[axis]) > tol) maxCorner[i] += maxMoves[axis] * normals[axis][i];
            if (std::fabs(minExt[axis]) > tol) minCorner[i] += minExt[axis] * normals[axis][i];
            if (std::fabs(maxExt[axis]) > tol) maxCorner[i] += maxExt[axis] * normals[axis][i];
        }

    BLOCK_FEAT_BUILDER* blockBuilder = BLOCK_FEAT_BUILDER::Create(ask_cm_part(), nullptr);
    blockBuilder->SetType(BLOCK_KIND_TWO_POINTS);
    blockBuilder->SetOriginPoint(minCorner);
    blockBuilder->SetPointXcYcZc(maxCorner);
    blockBuilder->validate_nothrow();
    FEATURE_RECORD* block = commitHostBuilder(blockBuilder);
    if (!block) ERROR_raise(kShipSectionBuilderSource, __LINE__, BODYF_ERR_BLOCK_NOT_MADE, nullptr);
    // Storing the block also marks the geometry as built: once this tag is set, a later transfer
    // stops before the block and only rewrites names, filters and offsets.
    s->SetBlockSlave(OM_ask_object_tag(block));

    BOOLEAN_FEAT_BUILDER* booleanBuilder = BOOLEAN_FEAT_BUILDER::Create(ask_cm_part(), nullptr);
    booleanBuilder->SetTarget(m_shipBody->GetValue());
    booleanBuilder->SetTools({FREC_ask_body(block)});
    booleanBuilder->SetOperation(BOOLEAN_INTERSECT);
    booleanBuilder->SetKeepBodies(true, false);
    booleanBuilder->SetTolerance(tol);
    FEATURE_RECORD* intersect = commitHostBuilder(booleanBuilder);
    if (!intersect) ERROR_raise(kShipSectionBuilderSource, __LINE__, BODYF_ERR_BOOLEAN_NOT_MADE, nullptr);
    s->SetIntersectSlave(OM_ask_object_tag(intersect));

    // Trims at the limits that are sheets; a trim that fails leaves no trim.
    for (int k = 0; k < 4; ++k) {
        auto sheet = sorter.m_sheetBodiesByName.find(names[k]);
        if (names[k].empty() || sheet == sorter.m_sheetBodiesByName.end()) continue;
        const bool isX = k < 2, isMin = k % 2 == 0;
        tag_t limit = isX ? (isMin ? sorter.m_xMinPlane : sorter.m_xMaxPlane)
                          : (isMin ? sorter.m_zMinPlane : sorter.m_zMaxPlane);
        double point[3], direction[3];
        if (!Ship::Section::PlaneOf(limit, point, direction)) continue;
        // The wanted direction points out of the section, so a minimum plane with normal (1, 0, 0)
        // gives (-1, 0, 0). A maximum plane's normal is used as it is.
        if (isMin)
            for (double& d : direction) d = -d;
        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Trim Feature");
        TRIM_BODY_FEAT_BUILDER* trimBuilder = TRIM_BODY_FEAT_BUILDER::Create(ask_cm_part(), nullptr);
        trimBuilder->SetTolerance(10 * tol);
        trimBuilder->SetTargets({FREC_ask_body(intersect)});
        tag_t collector = SC_create_face_collector();
        SC_add_body_faces_rule(collector, sheet->second);
        trimBuilder->SetTool(collector);
        if (MustReverseTrimDirection(sheet->second, point, direction)) trimBuilder->SetReverseDirection(true);
        FEATURE_RECORD* trim = commitHostBuilder(trimBuilder);
        if (!trim) {
            // Undoing to the mark removes what the failed attempt created, collector included. The
            // limit's trim tag is not set, and the loop goes on to the next limit.
            UNDO_ZAN_undo_to_mark(mark, nullptr);
            UNDO_ZAN_delete_mark(mark, nullptr);
            continue;
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
        tag_t t = OM_ask_object_tag(trim);
        if (k == 0) s->SetXMinLimitSlaveTrim(t);
        if (k == 1) s->SetXMaxLimitSlaveTrim(t);
        if (k == 2) s->SetZMinLimitSlaveTrim(t);
        if (k == 3) s->SetZMaxLimitSlaveTrim(t);
    }

    s->SetSectionName(ZANMGR_is_active() ? GetSectionName()
                                         : setName(Ship::Section::LeafName(GetSectionPart())).c_str());
    // The last feature copies the section name, limit names and intersection from the section, so
    // it comes after they are stored. The slaves are attached after that, because the last feature
    // is one of them.
    AddLastFeature();
    AddFeatureSlaves();
}

void ShipSectionBuilder::AddLastFeature() {
    Ship::ShipSection* s = Section();
    // A section gets this feature once; a second call changes nothing.
    if (s->GetLastFeature()) return;
    FEATURE_RECORD* last = nullptr;
    if (int code = CM_create_frec(ask_cm_part(), Ship::LastSectionSlaveClassId, &last))
        ERROR_raise(kShipSectionBuilderSource, __LINE__, code, nullptr);
    auto* slave = static_cast<Ship::LastSectionSlave*>(last->GetParms());
    char* name = nullptr;
    slave->AskName(&name);
    FREC_set_name(last, name);
    SM_free(name);
    slave->SetSectionName(s->GetSectionName());
    slave->SetIntersectSlave(s->GetIntersectSlave());
    slave->SetYInstanceName(s->GetYInstanceName());
    slave->SetXMinLimitName(s->GetXMinLimitName());
    slave->SetXMaxLimitName(s->GetXMaxLimitName());
    slave->SetZMinLimitName(s->GetZMinLimitName());
    slave->SetZMaxLimitName(s->GetZMaxLimitName());
    slave->SetAssemblyPart(GetAssemblyPart());
    slave->SetSectionPart(GetSectionPart());
    slave->SetParentRefSet(GetParentRefSet());
    slave->SetPartCreated(false);
    if (CM_include_frec(last, true) == 0 && CM_apply_frec(last, true) == 0)
        UPDATE_log_object_created(OM_ask_object_tag(last));
    s->SetLastFeature(OM_ask_object_tag(last));
}

void ShipSectionBuilder::AddFeatureSlaves() {
    Ship::ShipSection* s = Section();
    FEATURE_RECORD* master = s->AskOwningRecord();
    // Old slaves are released first so that the list is rebuilt in a fixed order, with none
    // attached twice: block, intersection, trims, last feature. Limits without a trim have a null
    // tag and are skipped.
    for (FEATURE_RECORD* old : FREC_ask_slave_features(master)) FREC_release_slave_feature(master, old);
    for (tag_t t : {s->GetBlockSlave(), s->GetIntersectSlave(), s->GetXMinLimitSlaveTrim(), s->GetXMaxLimitSlaveTrim(),
                    s->GetZMinLimitSlaveTrim(), s->GetZMaxLimitSlaveTrim(), s->GetLastFeature()})
        if (t) addSlave(master, t);
}

}  // namespace ShipJA
}  // namespace Vemo
