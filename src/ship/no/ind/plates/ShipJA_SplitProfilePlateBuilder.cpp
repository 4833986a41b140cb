// The split of profiles and plates: the picked bodies are grouped by the
// part occurrence that owns them; each group's part is copied as a new part
// beside it, and the group's bodies are trimmed in the source part and their
// copies in the new part, on opposite sides of the tool. A group that fails
// is taken back whole, copy included; the failed bodies are highlighted by
// one diagnostic.
#include "ship/no/ind/ShipJA_SplitProfilePlateBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "ship/no/ind/Ship_SplitFeatureSetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/plates/ShipJA_SplitProfilePlateUtils.h"
#include "vemo/attr.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kSplitFailedText[] = "Unable to perform split on the highlighted solid bodies.";
const char kGroupMark[] = "Split Single Profile/Plate";
const char kSetNameFormat[] = "Split %d";
// The buffer a split part's file name must fit, terminator included.
const std::size_t kNameCapacity = 257;
const int kPlanarSurface = 4001;

// What one commit works with; set at its start and cleared at its end.
struct CommitState {
    PART_part* originalWorkPart = nullptr;
    // Where the tool plane and vector are given: the work occurrence's
    // placement in the root part (the identity without one).
    double workPlacement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t workOcc = NULL_TAG;              // the work occurrence (0: none)
    tag_t trimOcc = NULL_TAG;              // the part occurrence of the trim under way (0: none)
    tag_t newPlaneDatum = NULL_TAG;        // the datum made from the new plane, once a commit
    PART_part* newPlanePart = nullptr;     // the part it was made in
    tag_t newPlaneOcc = NULL_TAG;          // where that part was taken to lie
    PART_part* splitSourcePart = nullptr;  // while one group is trimmed
    PART_part* splitCopyPart = nullptr;
    // The managed items the group under way made for its copies: a group
    // that fails takes them back, since undo cannot reach the store.
    std::vector<std::string> groupItems;
};
CommitState s_state;

bool IsSolid(tag_t body) {
    tag_t kernel = body ? SOLID_ask_kernel_body(body) : NULL_TAG;
    int type = 0;
    if (!Ship::Kernel::Alive(kernel)) return false;
    QG_BODY_ask_type(kernel, &type);
    return type == QG_BODY_type_solid;
}

// The solid bodies the features of the part build, in history order.
std::vector<tag_t> SolidBodiesOfPart(PART_part* part) {
    std::vector<tag_t> bodies;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        tag_t body = FREC_ask_body(r);
        if (IsSolid(body) && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
    }
    return bodies;
}

void MarkBody(tag_t body) { SHIP_UTILS_Set_Attr_Value_No_Update(body, kSplitMarkerTitle, kSplitMarkerValue); }
bool IsMarked(tag_t body) { return SHIP_UTILS_zantag_has_attribute_value(body, kSplitMarkerTitle, kSplitMarkerValue); }
void UnmarkBody(tag_t body) {
    if (body && PART_ask_part_of_object(body)) Attr::DeleteUserAttribute(body, kSplitMarkerTitle, Attr::TYPE_STRING);
}

// The copied bodies of a group: the solids of the new part that carry the
// marker, in the part's body order.
std::vector<tag_t> FindMarkedSplitBodies(PART_part* part) {
    std::vector<tag_t> marked;
    for (tag_t body : SolidBodiesOfPart(part))
        if (IsMarked(body)) marked.push_back(body);
    return marked;
}

// Every child component of the part goes: a split copy holds only the
// part's own bodies.
void DeleteChildComponents(PART_part* part) {
    for (tag_t component : ASSY_ask_components(part)) OCC_delete_component(component);
}

// The plane of a datum plane, a plane object or a planar host face (part
// units, unit normal).
bool PlaneOf(tag_t object, double origin[3], double normal[3]) {
    if (DPLANE_ask(object, origin, normal) || PLANE_ask(object, origin, normal)) return true;
    int kind = 0;
    double radius = 0;
    return MODL_ask_face_data(object, &kind, origin, normal, &radius) && kind == kPlanarSurface;
}

// The faces a split cut on a body: its planar host faces lying on the
// tool's planes, facing along or against them (tolerance in part units).
std::vector<tag_t> CutFaces(tag_t body, const std::vector<tag_t>& toolPlanes, double tolerance) {
    std::vector<tag_t> cut;
    for (tag_t face : Ship::Kernel::BodyFaces(SOLID_ask_kernel_body(body))) {
        tag_t host = Ship::Kernel::HostOf(face);
        double point[3], normal[3];
        if (!host || !PlaneOf(host, point, normal)) continue;
        for (tag_t plane : toolPlanes) {
            double origin[3], direction[3];
            if (!PlaneOf(plane, origin, direction)) continue;
            double d[3] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]};
            if (std::fabs(Ship::Kernel::Dot(d, direction)) <= tolerance &&
                std::fabs(std::fabs(Ship::Kernel::Dot(normal, direction)) - 1) <= 1e-6) {
                cut.push_back(host);
                break;
            }
        }
    }
    return cut;
}

// The file of a new split copy of the part, and under product-data
// management its managed name: a new item of the source item's type is made
// in the store for it, and the file is the one the store keeps for the
// item's revision.
int NewSplitCopyFile(PART_part* part, std::string* file, std::string* managed) {
    file->clear();
    managed->clear();
    char name[kNameCapacity];
    if (!ZANMGR_is_active()) {
        if (int code = AskNewSplitPartName(PART_ask_filename_of_part(part), sizeof name, name)) return code;
        *file = name;
        return 0;
    }
    const std::string source = Ship::OwnReferenceSetName(part);
    if (int code = AskNewSplitPartName(source.c_str(), sizeof name, name)) return code;
    std::string item, revision, sourceItem, itemType;
    char* spec = nullptr;
    if (ZANMGR_decode_part_filename(name, &item, &revision, nullptr, nullptr) ||
        ZANMGR_decode_part_filename(source.c_str(), &sourceItem, nullptr, nullptr, nullptr) ||
        ZANMGR_ask_part_tag(sourceItem.c_str(), &itemType) || ZANMGR_decode_part_file_spec(name, &spec))
        return SPLIT_ERR_FAILED;
    *file = spec;
    SM_free(spec);
    if (ZANMGR_create_item(item.c_str(), itemType.c_str(), revision.c_str())) return SPLIT_ERR_FAILED;
    s_state.groupItems.push_back(item);
    *managed = name;
    return 0;
}

// A managed copy answers to its own name, not to its source's.
void NameManagedCopy(PART_part* copy, const std::string& managed) {
    if (!managed.empty()) SHIP_UTILS_Set_Attr_Value_No_Update(OM_ask_object_tag(copy), "DB_PART_NAME", managed.c_str());
}

const double kSplitIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The placement in the root part of the trim's part occurrence (the
// identity for the work part and its copy outside the assembly).
void TrimPlacement(double placement[16]) {
    if (s_state.trimOcc)
        OCC_ask_placement(s_state.trimOcc, placement);
    else
        std::copy(kSplitIdentity, kSplitIdentity + 16, placement);
}

// A point (or, without `point`, a direction) given in the work occurrence,
// in the coordinates of the trim's part: through the root part into it.
void WorkToTrimPart(const double in[3], bool point, double out[3]) {
    double trim[16], inverse[16], m[16];
    TrimPlacement(trim);
    if (!s_state.trimOcc) {
        std::copy(in, in + 3, out);
        return;
    }
    ASSY_invert_placement(trim, inverse);
    ASSY_multiply_placements(inverse, s_state.workPlacement, m);
    for (int r = 0; r < 3; ++r)
        out[r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + (point ? m[4 * r + 3] : 0.0);
}

}  // namespace

tag_t SplitProfilePlateBuilder::SplitTrimOcc() { return s_state.trimOcc ? s_state.trimOcc : s_state.workOcc; }

tag_t SplitProfilePlateBuilder::SplitSourceOcc(tag_t picked) {
    return OCC_is_occurrence(picked) ? AskParantPartOcc(picked) : s_state.workOcc;
}

int SplitProfilePlateBuilder::LinkTransformForSplit(tag_t sourceOcc, PART_part* part, tag_t* xform) {
    return FERREL_create_link_xform_between(sourceOcc, SplitTrimOcc(), part, xform);
}

void SplitProfilePlateBuilder::ToolInTrimPart(const double in[3], bool point, double out[3]) {
    WorkToTrimPart(in, point, out);
}

void SplitProfilePlateBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_targetProfileOrPlatesAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_toolFacesAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_toolCurvesAttId, SELECT_create_object_list());
}

char* SplitProfilePlateBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SplitProfilePlateBuilder");
}

tag_t SplitProfilePlateBuilder::commit() {
    if (int code = CommitSplit()) ERROR_raise(__FILE__, __LINE__, code, kSplitFailedText);
    return NULL_TAG;
}

int SplitProfilePlateBuilder::CommitSplit() {
    s_state = CommitState{};
    s_state.originalWorkPart = CONTEXT_ask_work_part();
    const tag_t workOcc = CONTEXT_ask_work_occ();
    if (workOcc && OCC_is_part_occurrence(workOcc)) {
        OCC_ask_placement(workOcc, s_state.workPlacement);
        s_state.workOcc = workOcc;
    }
    std::vector<tag_t> targets = m_targetProfileOrPlates ? m_targetProfileOrPlates->GetObjects() : std::vector<tag_t>();
    if (targets.empty()) {
        s_state = CommitState{};
        return SPLIT_ERR_FAILED;
    }
    // Groups by owning part occurrence, ascending; a body of the work part
    // itself has no occurrence (key 0). Selection order within a group.
    std::map<tag_t, std::vector<tag_t>> groups;
    for (tag_t target : targets) groups[AskParantPartOcc(target)].push_back(AskProtoTypeOfOcc(target));
    std::vector<tag_t> failed;
    for (const auto& group : groups) {
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, kGroupMark);
        s_state.groupItems.clear();
        int result = 0;
        try {
            result = SplitGroup(group.first, group.second);
        } catch (Error::Exception& e) {
            if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
            e.Acknowledge();
            result = e.askCode() ? e.askCode() : SPLIT_ERR_FAILED;
        }
        s_state.splitSourcePart = s_state.splitCopyPart = nullptr;
        if (result) {
            // The copy, its file and every partial trim go with the mark.
            UNDO_ZAN_undo_to_mark(mark, kGroupMark);
            UNDO_ZAN_delete_mark(mark, kGroupMark);
            // The undo took the copy's file; its item, now unused, goes too.
            for (const std::string& item : s_state.groupItems) ZANMGR_delete_item(item.c_str());
            failed.insert(failed.end(), group.second.begin(), group.second.end());
        } else {
            UNDO_ZAN_delete_mark(mark, kGroupMark);
        }
    }
    UPDATE_do_update();
    s_state = CommitState{};
    if (failed.empty()) return 0;
    Diagnostic::CleanupDiagnostics();
    std::vector<const Diagnostic::DisplayData*> shown;
    for (tag_t body : failed)
        if (const Diagnostic::DisplayData* d = Diagnostic::CreatePersistentDisplayData(body)) shown.push_back(d);
    Diagnostic::LogDiagnostic(NULL_TAG, SPLIT_ERR_FAILED, kSplitFailedText, shown, 0, Diagnostic::TYPE_ERROR);
    return SPLIT_ERR_FAILED;
}

// One group: marked, copied, trimmed on both sides, unmarked. 0 or the
// code of the failure (the caller undoes the group).
int SplitProfilePlateBuilder::SplitGroup(tag_t key, const std::vector<tag_t>& bodies) {
    PART_part* source = key ? OCC_ask_part_of_part_occ(key) : s_state.originalWorkPart;
    if (!source) return SPLIT_ERR_FAILED;
    for (tag_t body : bodies) MarkBody(body);
    PART_part* copy = nullptr;
    tag_t copyOcc = NULL_TAG;
    int code = key ? CopyComponentForSplit(key, &copyOcc, &copy) : CopyWorkPartForSplit(source, &copy);
    // A copy that makes no part fails its group: nothing would be split and
    // the marker would stay on the bodies for a later split to find.
    if (code || !copy) return code ? code : SPLIT_ERR_FAILED;
    HideSubFeaturesForAllSplitFeatureGroups(copy);
    PART_set_uid_and_date(copy);
    ClearSlavePartUIDForAllSplitFrecParms(copy);
    std::vector<tag_t> copied = FindMarkedSplitBodies(copy);
    if (copied.size() != bodies.size()) return SPLIT_ERR_FAILED;
    s_state.splitSourcePart = source;
    s_state.splitCopyPart = copy;
    const bool reverse = m_reverseDirection;
    if (m_splitDirectionOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace) {
        // Each body gets a tool of its own, so the pairing of a body with
        // its copy does not decide the result; the first failure stops.
        code = 0;
        for (std::size_t i = 0; !code && i < bodies.size(); ++i) {
            code = TrimSolidBodyAlongDefaultDirection(source, key, bodies[i], reverse);
            if (!code) code = TrimSolidBodyAlongDefaultDirection(copy, copyOcc, copied[i], !reverse);
        }
    } else {
        code = TrimSolidBodiesAlongToolFaceNormalDirecton(source, key, bodies, reverse);
        if (!code) code = TrimSolidBodiesAlongToolFaceNormalDirecton(copy, copyOcc, copied, !reverse);
    }
    for (tag_t body : bodies) UnmarkBody(body);
    for (tag_t body : copied) UnmarkBody(body);
    return code;
}

int SplitProfilePlateBuilder::CopyWorkPartForSplit(PART_part* part, PART_part** newPart) {
    *newPart = nullptr;
    std::string file, managed;
    if (int code = NewSplitCopyFile(part, &file, &managed)) return code;
    // The copy is named after the last folder separator of either kind and
    // lands in its source's folder; a managed copy lands where the store
    // keeps it.
    std::string leaf = file;
    const std::size_t slash = leaf.find_last_of("/\\");
    if (managed.empty() && slash != std::string::npos) leaf = leaf.substr(slash + 1);
    UPDATE_do_update();
    if (int code = PART_copy_part(PART_ask_filename_of_part(part), leaf.c_str(), newPart)) return code;
    NameManagedCopy(*newPart, managed);
    DeleteChildComponents(*newPart);
    return 0;
}

int SplitProfilePlateBuilder::CopyComponentForSplit(tag_t partOcc, tag_t* newOcc, PART_part** newPart) {
    *newOcc = NULL_TAG;
    *newPart = nullptr;
    PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    tag_t component = OCC_ask_component(partOcc);
    tag_t parentOcc = OCC_ask_part_occ(partOcc);
    PART_part* parent = parentOcc ? OCC_ask_part_of_part_occ(parentOcc) : nullptr;
    if (!part || !component || !parent) return SPLIT_ERR_FAILED;
    std::string file, managed;
    if (int code = NewSplitCopyFile(part, &file, &managed)) return code;
    if (int code = PART_copy_part(PART_ask_filename_of_part(part), file.c_str(), newPart)) return code;
    NameManagedCopy(*newPart, managed);
    double placement[16];
    ASSY_ask_component_placement(component, placement);
    tag_t added = ASSY_create_component(parent, PART_ask_name(*newPart).utf8_str(),
                                        ASSY_ask_component_ref_set_name(component).utf8_str(), placement);
    for (tag_t child : ASSY_ask_part_occ_children(parentOcc))
        if (OCC_ask_component(child) == added) *newOcc = child;
    if (!*newOcc) return SPLIT_ERR_FAILED;
    DeleteChildComponents(*newPart);
    return 0;
}

// The tool of the mode AlongPlaneOrFace in the part: the picked datum planes
// (type 2) or faces (type 1), linked into the part when they lie in another,
// the datum plane made from the new plane, or a sheet extruded from the
// picked curves along the tool vector. Features made go to the group.
int SplitProfilePlateBuilder::CreateDatumFromNewPlaneOrExistedDatum(PART_part* part, tag_t* datum) {
    *datum = NULL_TAG;
    double given[3], givenNormal[3], origin[3], normal[3];
    if (!PLANE_ask(m_toolNewPlane, given, givenNormal)) return SPLIT_ERR_FAILED;
    ToolInTrimPart(given, true, origin);
    ToolInTrimPart(givenNormal, false, normal);
    // One datum a commit, made in the first part that needs it and linked
    // into the others, placed by the link where it lies in the assembly. A
    // group undone takes the datum away.
    double o[3], n[3];
    if (s_state.newPlaneDatum && !DPLANE_ask(s_state.newPlaneDatum, o, n)) {
        s_state.newPlaneDatum = NULL_TAG;
        s_state.newPlanePart = nullptr;
        s_state.newPlaneOcc = NULL_TAG;
    }
    if (!s_state.newPlaneDatum) {
        FEATURE_RECORD* record = nullptr;
        tag_t plane = NULL_TAG;
        {
            OM::PartitionScope scope(PART_ask_partition(part));
            plane = DPLANE_create(origin, normal);
        }
        if (int code = CM_create_datum_plane_feature(plane, &record)) return code;
        if (FREC_ask_time_stamp(record) <= 0) CM_include_frec(record, false);
        AddToGroupFeatureData(OM_ask_object_tag(record));
        s_state.newPlaneDatum = plane;
        s_state.newPlanePart = part;
        s_state.newPlaneOcc = SplitTrimOcc();
    }
    *datum = s_state.newPlaneDatum;
    if (s_state.newPlanePart != part) return LinkDatumIntoPart(part, s_state.newPlaneOcc, datum);
    return 0;
}

int SplitProfilePlateBuilder::LinkDatumIntoPart(PART_part* part, tag_t sourceOcc, tag_t* datum) {
    tag_t xform = NULL_TAG;
    FEATURE_RECORD* link = nullptr;
    int code = LinkTransformForSplit(sourceOcc, part, &xform);
    if (!code) code = FERREL_create_linked_datum(part, *datum, xform, &link);
    if (code) {
        // A transform no link took is the maker's to delete.
        if (xform) UPDATE_log_object_to_delete(xform);
        return code;
    }
    AddToGroupFeatureData(OM_ask_object_tag(link));
    *datum = FERREL_ask_linked_datum_plane(link);
    return 0;
}

// The tool of the mode AlongPlaneOrFace in the part: the picked datum planes
// (type 2) or faces (type 1), linked into the part when they lie in another,
// the datum plane made from the new plane, or a sheet extruded from the
// picked curves along the tool vector. Features made go to the group.
int SplitProfilePlateBuilder::ToolCollectorInPart(PART_part* part, const std::vector<tag_t>& bodies,
                                                  tag_t* collector, int* toolType) {
    *collector = NULL_TAG;
    if (m_toolOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude) {
        *toolType = kSplitToolFaces;
        return CreateToolFacesCollectorForExtrude(part, bodies, collector);
    }
    std::vector<tag_t> planes, faces;
    if (int code = GetPlaneToolsInPart(part, &planes, &faces)) return code;
    *collector = SC_create_face_collector();
    if (!planes.empty()) {
        SC_add_datum_planes_rule(*collector, planes);
        *toolType = kSplitToolDatum;
    } else {
        SC_add_faces_rule(*collector, faces);
        *toolType = kSplitToolFaces;
    }
    return 0;
}

int SplitProfilePlateBuilder::TrimSolidBodiesAlongToolFaceNormalDirecton(PART_part* part, tag_t partOcc,
                                                                         const std::vector<tag_t>& bodies,
                                                                         bool reverse) {
    if (!part || bodies.empty()) return SPLIT_ERR_FAILED;
    return TrimInPart(part, partOcc, bodies, reverse, [&](tag_t* collector, int* toolType, bool*) {
        return ToolCollectorInPart(part, bodies, collector, toolType);
    });
}

// One trim in the part: the tool made there by `makeTool` (which may turn
// the reverse flag), the trim feature and the split set of the features
// made, all with the part as work part; 0 or SPLIT_ERR_FAILED.
int SplitProfilePlateBuilder::TrimInPart(PART_part* part, tag_t partOcc, const std::vector<tag_t>& bodies,
                                         bool reverse, const std::function<int(tag_t*, int*, bool*)>& makeTool) {
    if (Ship::LoadPartFully(part)) return SPLIT_ERR_FAILED;
    SplitWorkContext context(part, partOcc);
    s_state.trimOcc = partOcc;
    InitGroupFeatureData();
    int result = SPLIT_ERR_FAILED;
    try {
        tag_t collector = NULL_TAG;
        int toolType = 0;
        result = makeTool(&collector, &toolType, &reverse);
        if (!result) result = CreateTrimFeatureInWorkPart(bodies, collector, toolType, reverse);
        if (!result) result = CreateFeatureGroup();
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            ClearGroupFeatureData();
            s_state.trimOcc = NULL_TAG;
            throw;
        }
        e.Acknowledge();
        result = SPLIT_ERR_FAILED;
    }
    ClearGroupFeatureData();
    s_state.trimOcc = NULL_TAG;
    return result;
}

int SplitProfilePlateBuilder::CreateTrimFeatureInWorkPart(const std::vector<tag_t>& bodies, tag_t toolCollector,
                                                          int toolType, bool reverse) {
    if (!toolCollector || bodies.empty()) return SPLIT_ERR_FAILED;
    PART_part* part = CONTEXT_ask_work_part();
    TRIM_data_s data;
    data.targets = bodies;
    data.tool = toolCollector;
    data.reverse = reverse;
    data.tolerance = MODL_ask_distance_tolerance();
    FEATURE_RECORD* record = TRIM_create(PART_ask_cm_part_of_part_p(part), data);
    // A profile's cut end reads like a plain perpendicular end cut to the
    // manufacturing output; a plate's cut faces get nothing.
    std::vector<tag_t> tools = toolType == kSplitToolDatum ? SC_ask_datum_planes(toolCollector) : SC_ask_faces(toolCollector);
    const std::string endCut = Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
    const std::string size = Ship::CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_size");
    const std::string value = Ship::CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_value");
    for (tag_t body : bodies) {
        if (!IsProfileSolidBody(body)) continue;
        for (tag_t face : CutFaces(body, tools, data.tolerance)) {
            SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE", endCut.c_str());
            SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", size.c_str());
            SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER", value.c_str());
        }
    }
    UPDATE_do_update();
    return AddToGroupFeatureData(OM_ask_object_tag(record));
}

void SplitProfilePlateBuilder::InitGroupFeatureData() {
    ClearGroupFeatureData();
    m_groupFeatures = new std::set<tag_t>;
}

int SplitProfilePlateBuilder::AddToGroupFeatureData(tag_t feature) {
    if (!GroupFeatures()) return SPLIT_ERR_FAILED;
    GroupFeatures()->insert(feature);
    return 0;
}

int SplitProfilePlateBuilder::RemoveFromGroupFeatureData(tag_t feature) {
    if (!GroupFeatures()) return SPLIT_ERR_FAILED;
    GroupFeatures()->erase(feature);
    return 0;
}

void SplitProfilePlateBuilder::ClearGroupFeatureData() {
    delete GroupFeatures();
    m_groupFeatures = nullptr;
}

int SplitProfilePlateBuilder::CreateFeatureGroup() {
    if (!GroupFeatures() || GroupFeatures()->empty()) return SPLIT_ERR_FAILED;
    std::vector<FEATURE_RECORD*> members;
    for (tag_t t : *GroupFeatures())
        if (FEATURE_RECORD* r = FREC_ask_frec_of_object(t)) members.push_back(r);
    if (members.empty()) return SPLIT_ERR_FAILED;
    CM_part* cm = members.front()->GetPart();
    // Split n+1 after n split sets; but after a set named "... <k>" met
    // last, Split k+1.
    int count = 0;
    std::string lastName;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) {
        if (!IsSplitFeatureSet(r)) continue;
        ++count;
        lastName = FREC_ask_name(r).str();
    }
    int number = count + 1;
    const std::size_t blank = lastName.rfind(' ');
    if (blank != std::string::npos) {
        const std::string tail = lastName.substr(blank + 1);
        char* end = nullptr;
        const long k = tail.empty() ? -1 : std::strtol(tail.c_str(), &end, 10);
        if (!tail.empty() && end && *end == '\0' && k != -1) number = static_cast<int>(k) + 1;
    }
    char name[64];
    std::snprintf(name, sizeof name, kSetNameFormat, number);
    FEATURE_RECORD* set = nullptr;
    if (int code = CM_create_frec(cm, Ship::SplitFeatureSetParmsClassId, &set)) return code;
    FSET_populate_feature(set, members.data(), static_cast<int>(members.size()), 0, name);
    auto* parms = static_cast<Ship::SplitFeatureSetParms*>(set->GetParms());
    parms->SetMetaType(kSplitSetMetaType);
    parms->SetEmbedded(2);
    if (s_state.splitCopyPart && CM_ask_part(cm) == s_state.splitSourcePart)
        parms->SetSlaveSplitPartUID(PART_ask_uid(s_state.splitCopyPart).utf8_str());
    CM_include_frec(set, false);
    return 0;
}

void SplitProfilePlateBuilder::HideSubFeaturesForAllSplitFeatureGroups(PART_part* part) {
    // The tool sheets of earlier splits, copied with the part, stay hidden.
    for (FEATURE_RECORD* set : AskSplitFeatureSets(part))
        for (FEATURE_RECORD* member : FSET_ask_group_members(set))
            if (FERREL_is_extraction(member))
                if (tag_t body = FREC_ask_body(member)) DISP_blank(body);
}

void SplitProfilePlateBuilder::ClearSlavePartUIDForAllSplitFrecParms(PART_part* part) {
    // A copy never claims the slave parts of its source.
    for (FEATURE_RECORD* set : AskSplitFeatureSets(part))
        static_cast<Ship::SplitFeatureSetParms*>(set->GetParms())->SetSlaveSplitPartUID("");
}

}  // namespace ShipJA
}  // namespace Vemo
