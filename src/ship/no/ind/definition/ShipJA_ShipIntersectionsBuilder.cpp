// The ship intersections builder: in a part whose own reference set holds
// section bodies and the grid planes and sheet bodies that cross them, it
// makes the intersections feature with, per family of grid planes and side,
// the curves where the planes cut the bodies and the sheets they bound, and
// per named sheet body of the grid its intersection with the bodies.
#include <algorithm>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ShipIntersectionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Intersections_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "vemo/body_feature_builders.h"
#include "vemo/error.h"
#include "vemo/extrude_builder.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/intersection_curve_builder.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Builds or edits one intersections feature from the work part's section bodies and sorted grid
// planes. InitCreate validates the part, sorts the planes and, for an existing record, reads its
// choices back. commit_feature then goes through the plane families; per side, ProcessSide chains
// a curve feature, a section over its curves and an extrusion of that section, and makes the
// resulting features slaves of the record. Sheet bodies of the grid take another path, a boolean
// each, and only when the feature is first made. The grid sorter and the section body list are
// shared by these steps and must be filled before them.
const char kShipIntersectionsBuilderSource[] = "src/ship/no/ind/ShipJA_ShipIntersectionsBuilder";
const int kNoReferenceSet = 3685064;

// False also when the body has no kernel body or its type cannot be asked, so false alone does not
// prove a solid.
bool isSheet(tag_t body) {
    tag_t kernel = SOLID_ask_kernel_body(body);
    int type = 0;
    return kernel && QG_BODY_ask_type(kernel, &type) == 0 && type == QG_BODY_type_sheet;
}

// A feature made by a creator becomes a slave of the record, shown and
// picked only through it.
void makeSlave(FEATURE_RECORD* record, tag_t feature) {
    FEATURE_RECORD* slave = FREC_ask_frec_of_object(feature);
    if (!slave || !record) return;
    FREC_add_slave_feature(record, slave, true);
    // Clears just these two bits; the slave's other flags stay as they were.
    FREC_set_slave_flags(slave, FREC_ask_slave_flags(slave) & ~(FREC_SLAVE_FLAG_SHOWN | FREC_SLAVE_FLAG_SELECTABLE));
}

// Commits a host builder made by a creator, which then goes; the record it
// made, or 0 when the commit fails.
tag_t commitCreator(JAX_BASE_BUILDER* builder) {
    // A failed commit is an ordinary outcome here, for example when planes miss the bodies, so the
    // error ends here and callers test for 0. The builder is logged for deletion either way.
    tag_t made = NULL_TAG;
    try {
        made = builder->commit();
    } catch (const Error::Exception&) {
        made = NULL_TAG;
    }
    UPDATE_log_object_to_delete(builder->ask_tag());
    return made;
}

// The section of a curve feature's curves; 0 for no feature.
tag_t createIntersectionSection(tag_t curveFeature) {
    if (!curveFeature) return NULL_TAG;
    const double distance = MODL_ask_distance_tolerance();
    tag_t section = SC_create_section();
    // The first tolerance is kept just under the distance tolerance: with a distance of 0.01 it is
    // 0.0095. createIntersectionExtrude gives its builder the same pair.
    SC_section_set_tolerances(section, 0.95 * distance, distance, MODL_ask_angle_tolerance());
    SC_section_add_feature_curves_rule(section, curveFeature, 1e-8, 1e-8, 1e-10);
    // Evaluated once, so that the section holds its output from the start.
    SC_section_ask_output(section);
    return section;
}

// The flat sheets of the section's chains in the plane's direction; 0 for no
// section or when it cannot be made.
tag_t createIntersectionExtrude(PART_part* part, tag_t plane, tag_t section) {
    if (!section) return NULL_TAG;
    const double distance = MODL_ask_distance_tolerance(), angle = MODL_ask_angle_tolerance();
    ExtrudeBuilder* builder = ExtrudeBuilder::Create(PART_ask_cm_part_of_part_p(part), distance, angle, 0.95 * distance);
    builder->SetEndLimit("0.0");
    double origin[3], normal[3];
    // One plane's normal serves as the direction for the whole section, though its curves may come
    // from several planes; the loop below looks for elements that do not fit it.
    DPLANE_ask(plane, origin, normal);
    tag_t direction = DIRR_create(normal);
    bool everyElementHasCurves = true;
    std::vector<std::vector<tag_t>> output = SC_section_ask_output(section);
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i].empty()) {
            // A single element without curves rules out the whole extrusion: the builder is then
            // deleted uncommitted and the result is 0.
            everyElementHasCurves = false;
            continue;
        }
        double o[3], n[3];
        // Curves that define no plane cannot be compared with the direction and are left as they
        // are.
        if (!SC_curves_ask_plane(output[i], distance, distance, angle, o, n)) continue;
        // A plane has no side of its own: its normal is taken either way round.
        double along = 0, against = 0;
        for (int k = 0; k < 3; ++k) {
            along += (n[k] - normal[k]) * (n[k] - normal[k]);
            against += (n[k] + normal[k]) * (n[k] + normal[k]);
        }
        // Squared length of the difference between the normals, so for unit normals the limit is a
        // difference of 0.05, about 3 degrees. Against (0, 0, 1), a normal of (0, 0, -1) gives 4
        // and 0 and passes; (0.1, 0, 0.995) gives about 0.01 at best, so its element gets the
        // operation.
        if (std::min(along, against) > 0.0025) builder->ApplyElementOperation(static_cast<int>(i));
    }
    builder->SetSection(section);
    builder->SetDirection(direction);
    tag_t made = NULL_TAG;
    if (everyElementHasCurves) {
        made = commitCreator(builder);
    } else {
        UPDATE_log_object_to_delete(builder->ask_tag());
    }
    return made;
}

}  // namespace

// Starts without the record even for an edit: the part is validated and its planes sorted first,
// and only then is the builder set up again on the record and its choices read.
void ShipIntersectionsBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    init_feat_builder(cm, nullptr);
    try {
        tag_t set = ValidatePart();
        auto* sorter = new Ship::ShipGridSorter;
        SetGridSorter(sorter);
        sorter->SortGridPlanes(set, false);
        if (record) {
            init_feat_builder(cm, record);
            ConvertFrecToBuilderData();
        }
    } catch (...) {
        // A part without its reference set gets no builder at all.
        JAX_destroy_builder(this);
        throw;
    }
}

// The builder owns the sorter that InitCreate allocated. The pointer is cleared so that it does
// not outlive the object.
void ShipIntersectionsBuilder::implement_destroy() {
    delete m_gridSorter;
    m_gridSorter = nullptr;
}

char* ShipIntersectionsBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipIntersectionsBuilder");
}

// Looks the feature up through the current record, so it follows init_feat_builder: commit_feature
// must set the builder up on a new record before it calls this.
Ship::Intersections* ShipIntersectionsBuilder::Feature() const {
    return Ship::ParmsOfClass<Ship::Intersections>(get_frec(), Ship::IntersectionsClassId);
}

// Works on the work part and has two results: it returns the reference set and refills the section
// body list that the curve and boolean steps read. Both a missing set and a set without a solid
// raise 3685064.
tag_t ShipIntersectionsBuilder::ValidatePart() {
    PART_part* part = CONTEXT_ask_work_part();
    std::string name = part ? Ship::OwnReferenceSetName(part) : std::string();
    tag_t set = name.empty() ? NULL_TAG : OCC_find_ref_set_by_name(part, name.c_str());
    if (!set) ERROR_raise(kShipIntersectionsBuilderSource, __LINE__, kNoReferenceSet, nullptr);
    std::vector<tag_t> solids;
    for (tag_t member : REFSET_ask_members_by_selector(set, REFSET_SELECT_BODIES)) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(member, &type, &subtype);
        // Sheet bodies in the set are no section bodies; they do not count towards the one solid
        // the set must hold.
        if (subtype == OBJ_SUBTYPE_BODY && !isSheet(member)) solids.push_back(member);
    }
    if (solids.empty()) ERROR_raise(kShipIntersectionsBuilderSource, __LINE__, kNoReferenceSet, nullptr);
    // Back to 0 first, because commit_feature calls this again after InitCreate and the earlier
    // bodies must not remain in the list.
    SetSectionBodyCount(0);
    for (std::size_t i = 0; i < solids.size(); ++i) SetSectionBodyTags(static_cast<int>(i), solids[i]);
    return set;
}

// Brings back the six type choices only. The curve and extrusion tags stay on the feature, where
// the Process methods read them.
void ShipIntersectionsBuilder::ConvertFrecToBuilderData() {
    Ship::Intersections* f = Feature();
    if (!f) return;
    SetBulkheadEnum(static_cast<JA_SHIP_INTERSECTIONS_BUILDER_Type>(f->GetBulkheadType()));
    SetTransFrameEnum(static_cast<JA_SHIP_INTERSECTIONS_BUILDER_Type>(f->GetTransFrameType()));
    SetInterTransFrameEnum(static_cast<JA_SHIP_INTERSECTIONS_BUILDER_Type>(f->GetInterTransFrameType()));
    SetYFrameEnum(static_cast<JA_SHIP_INTERSECTIONS_BUILDER_Type>(f->GetYFrameType()));
    SetDeckEnum(static_cast<JA_SHIP_INTERSECTIONS_BUILDER_Type>(f->GetDecksType()));
    SetZFrameEnum(static_cast<JA_SHIP_INTERSECTIONS_BUILDER_Type>(f->GetZFrameType()));
}

int ShipIntersectionsBuilder::commit_feature(FEATURE_RECORD** record) {
    // An edit goes through the families again but leaves the reference set, the name and the
    // sheet-body booleans as creation made them.
    if (*record) {
        TransferBuilderDataToFrec();
        UPDATE_log_object_to_update(OM_ask_object_tag(*record));
        return 0;
    }
    FEATURE_RECORD* made = nullptr;
    if (int code = CM_create_frec(ask_cm_part(), Ship::IntersectionsClassId, &made)) return code;
    // From here on Feature() and get_frec() mean the new record; the steps below write their data
    // and attach their slaves through these.
    init_feat_builder(ask_cm_part(), made);
    Ship::Intersections* f = Feature();
    // Validated again at commit, so the set and the section bodies are those of this moment, not
    // those of the builder's creation.
    f->SetReferenceSet(ValidatePart());
    char* name = nullptr;
    f->AskName(&name);
    FREC_set_name(made, name);
    // AskName hands over a string that this method must free, once the record has been given the
    // name.
    SM_free(name);
    TransferBuilderDataToFrec();
    ProcessSheetBodies();
    // Included and applied only after the slave features exist and the feature holds their tags. A
    // failure here returns before the caller's record is set, while a failed apply still hands the
    // record back along with its code.
    if (int code = CM_include_frec(made, true)) return code;
    int code = CM_apply_frec(made, true);
    if (!code) {
        UPDATE_log_object_created(OM_ask_object_tag(made));
        UPDATE_do_update();
    }
    *record = made;
    return code;
}

// Shared by creation and edit. The attributes come last, when each family has stored its choice
// and its features.
void ShipIntersectionsBuilder::TransferBuilderDataToFrec() {
    ProcessBulkheads();
    ProcessTransFrames();
    ProcessInterTransFrames();
    ProcessDecks();
    ProcessYFrames();
    ProcessZFrames();
    Feature()->SetFeatureAttributes();
}

// Makes one curve feature for all the planes together: the faces of the section bodies form the
// first set, the planes the second. Returns 0 without planes or when the commit fails.
tag_t ShipIntersectionsBuilder::CreateInterSectionCurveFeature(int count, const tag_t* planes) {
    if (count <= 0 || !planes) return NULL_TAG;
    auto* builder = ModlCurveJA::IntersectionCurveBuilder::Create(ask_cm_part(), nullptr);
    SC_add_datum_planes_rule(builder->GetSecondFaceSet(), std::vector<tag_t>(planes, planes + count));
    for (int i = 0; i < GetSectionBodyCount(); ++i) SC_add_body_faces_rule(builder->GetFirstFaceSet(), GetSectionBodyTags(i));
    builder->SetTolerance(MODL_ask_distance_tolerance());
    builder->SetAssociative(true);
    return commitCreator(builder);
}

void ShipIntersectionsBuilder::ProcessSide(const std::vector<tag_t>& planes, tag_t extrude, unsigned int* curveFeature,
                                           unsigned int* extrudeFeature) {
    // A side that already has its extrusion is left alone, so an edit does not build it a second
    // time. An empty side has nothing to cut with.
    if (extrude || planes.empty()) return;
    FEATURE_RECORD* record = get_frec();
    tag_t curves = CreateInterSectionCurveFeature(static_cast<int>(planes.size()), planes.data());
    // A failure passes down the chain as 0: without curves there is no section, and without a
    // section no sheets. The outputs below are written only for what was really made.
    tag_t section = createIntersectionSection(curves);
    // The first plane of the side gives the extrusion its direction.
    tag_t sheets = createIntersectionExtrude(ask_owning_part(), planes.front(), section);
    if (curves) {
        *curveFeature = curves;
        makeSlave(record, curves);
    }
    if (sheets) {
        *extrudeFeature = sheets;
        makeSlave(record, sheets);
    }
}

namespace {

std::vector<tag_t> planesOf(const Ship::ShipGridSorter::PlaneMap& map) {
    std::vector<tag_t> out;
    // Keeps the map's order, so the plane ProcessSide takes its direction from is the one with the
    // first key.
    for (const auto& [at, plane] : map) out.push_back(plane);
    return out;
}

// The planes of a map whose GSDNUMBER passes the test (planes without one
// never do).
template <typename Keep>
std::vector<tag_t> planesWhere(const Ship::ShipGridSorter::PlaneMap& map, Keep keep) {
    std::vector<tag_t> out;
    for (const auto& [at, plane] : map) {
        UString number;
        if (Ship::SHIP_UTILS_GetAttributeValue(plane, "GSDNUMBER", &number) && keep(plane, number.str()))
            out.push_back(plane);
    }
    return out;
}

}  // namespace

// Each family: the choice goes to the feature; each side without an
// extrusion yet gets its curves and sheets.
#define SHIP_INTERSECTIONS_SIDES(Family, plus, minus)                                                           \
    do {                                                                                                        \
        unsigned int curve = f->GetPos##Family##CurveFeature(), sheets = f->GetPos##Family##ExtrudeFeature();    \
        ProcessSide(plus, sheets, &curve, &sheets);                                                             \
        f->SetPos##Family##CurveFeature(curve);                                                                 \
        f->SetPos##Family##ExtrudeFeature(sheets);                                                              \
        curve = f->GetNeg##Family##CurveFeature();                                                              \
        sheets = f->GetNeg##Family##ExtrudeFeature();                                                           \
        ProcessSide(minus, sheets, &curve, &sheets);                                                            \
        f->SetNeg##Family##CurveFeature(curve);                                                                 \
        f->SetNeg##Family##ExtrudeFeature(sheets);                                                              \
    } while (0)

// If the grid has a sheet body named "100", a bulkhead plane with GSDNUMBER 100 is left out here
// and one with 104 stays. Planes without the attribute are left out too.
void ShipIntersectionsBuilder::ProcessBulkheads() {
    Ship::Intersections* f = Feature();
    f->SetBulkheadType(GetBulkheadEnum());
    const auto& sheets = m_gridSorter->m_sheetBodiesByName;
    // A bulkhead that is a sheet body of the grid gets that sheet's boolean instead.
    auto keep = [&](tag_t, const std::string& number) { return !sheets.count(number); };
    SHIP_INTERSECTIONS_SIDES(Bulkhead, planesWhere(m_gridSorter->m_bulkheadsPlus, keep),
                             planesWhere(m_gridSorter->m_bulkheadsMinus, keep));
}

// Takes the planes of both sides unfiltered: unlike bulkheads and decks, transverse frames are not
// compared with the sheet bodies' names.
void ShipIntersectionsBuilder::ProcessTransFrames() {
    Ship::Intersections* f = Feature();
    f->SetTransFrameType(GetTransFrameEnum());
    SHIP_INTERSECTIONS_SIDES(TransFrame, planesOf(m_gridSorter->m_transverseFramesPlus),
                             planesOf(m_gridSorter->m_transverseFramesMinus));
}

void ShipIntersectionsBuilder::ProcessInterTransFrames() {
    Ship::Intersections* f = Feature();
    f->SetInterTransFrameType(GetInterTransFrameEnum());
    SHIP_INTERSECTIONS_SIDES(InterTransFrame, planesOf(m_gridSorter->m_interTransverseFramesPlus),
                             planesOf(m_gridSorter->m_interTransverseFramesMinus));
}

// The test looks at the object name, but planesWhere still asks for GSDNUMBER first, so a deck
// plane without that attribute is left out whatever its name.
void ShipIntersectionsBuilder::ProcessDecks() {
    Ship::Intersections* f = Feature();
    f->SetDecksType(GetDeckEnum());
    const auto& sheets = m_gridSorter->m_sheetBodiesByName;
    // Decks go by their object name, bulkheads by their number.
    auto keep = [&](tag_t plane, const std::string&) { return !sheets.count(OBJ_ask_name(plane).str()); };
    SHIP_INTERSECTIONS_SIDES(Decks, planesWhere(m_gridSorter->m_decksPlus, keep),
                             planesWhere(m_gridSorter->m_decksMinus, keep));
}

void ShipIntersectionsBuilder::ProcessYFrames() {
    Ship::Intersections* f = Feature();
    f->SetYFrameType(GetYFrameEnum());
    // These maps are one level deeper than the other families': each entry holds a plane map of
    // its own. Only the first entry of each side is used, and the empty test keeps begin() from
    // being read on an empty map.
    const auto& plus = m_gridSorter->m_yFramesPlusByIndex;
    const auto& minus = m_gridSorter->m_yFramesMinusByIndex;
    SHIP_INTERSECTIONS_SIDES(YFrame, plus.empty() ? std::vector<tag_t>() : planesOf(plus.begin()->second),
                             minus.empty() ? std::vector<tag_t>() : planesOf(minus.begin()->second));
}

void ShipIntersectionsBuilder::ProcessZFrames() {
    Ship::Intersections* f = Feature();
    f->SetZFrameType(GetZFrameEnum());
    SHIP_INTERSECTIONS_SIDES(ZFrame, planesOf(m_gridSorter->m_zFramesPlus), planesOf(m_gridSorter->m_zFramesMinus));
}

#undef SHIP_INTERSECTIONS_SIDES

// Runs once, at creation, after ValidatePart has filled the section bodies and while the builder
// is set up on the new record.
void ShipIntersectionsBuilder::ProcessSheetBodies() {
    Ship::Intersections* f = Feature();
    const auto& sheets = m_gridSorter->m_sheetBodiesByName;
    // Names and features are parallel lists, both sized before the loop. Index i runs with the
    // map, so entry i of each belongs to the same sheet body.
    f->SetReplacedDatumNameCount(static_cast<int>(sheets.size()));
    f->SetReplacedDatumCount(static_cast<int>(sheets.size()));
    std::vector<tag_t> bodies;
    for (int k = 0; k < GetSectionBodyCount(); ++k) bodies.push_back(GetSectionBodyTags(k));
    int i = 0;
    for (const auto& [name, sheet] : sheets) {
        f->SetReplacedDatumNames(i, name.c_str());
        // The part of the sheet inside the section bodies; the sheet and the
        // bodies both stay.
        BOOLEAN_FEAT_BUILDER* builder = BOOLEAN_FEAT_BUILDER::Create(ask_cm_part(), nullptr);
        // The sheet is the target and the solids are the tools, all of them in one boolean, so
        // each sheet gets at most one feature.
        builder->SetTarget(sheet);
        builder->SetTools(bodies);
        builder->SetKeepBodies(true, true);
        builder->SetTolerance(MODL_ask_distance_tolerance());
        builder->SetOperation(BOOLEAN_INTERSECT);
        // A sheet that misses the bodies keeps its name with no feature.
        tag_t made = commitCreator(builder);
        f->SetReplacedDatums(i, made);
        makeSlave(get_frec(), made);
        ++i;
    }
}

}  // namespace ShipJA
}  // namespace Vemo
