// The stiffener system: its names, stock, ship structures, labelled output,
// solids, parents, expressions and model check. The traces of the four
// definition types are made in Ship_BasicDesign_StiffenerSystem_traces.cpp.
#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PlanePair_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ProfileBodyMaker.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Every problem that ImplementCheck reports carries this one severity, so changing it regrades all
// of them together.
const int kStiffenerCheckSeverity = 5;

// Puts the record's address in front of a check message. The 64 bytes only have to hold the fixed
// words and one printed pointer, about 36 characters with a 64-bit address. The message itself is
// appended as a std::string, so its length is not limited by the buffer.
std::string StiffenerRecordText(const FEATURE_RECORD* record, const char* rest) {
    char head[64];
    std::snprintf(head, sizeof head, "Feature record &%p ", static_cast<const void*>(record));
    return std::string(head) + rest;
}

// Null maps to NULL_TAG, so optional inputs can be passed without a test at the call; the `add`
// helper of ImplementGetParents then drops them.
tag_t StiffenerTagOf(const OM::Object* object) { return object ? OM_ask_object_tag(object) : NULL_TAG; }

}  // namespace

char* StiffenerSystem::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.StiffenerSystem");
}

char* StiffenerSystem::ask_name_prefix() const { return SM_string_copy("Stiffener System"); }

UString StiffenerSystem::GetName() { return "StiffenerSystem"; }

// --- stock and structures -----------------------------------------------------------------

void StiffenerSystem::GetStock(StiffenerStock** stock, tag_t* stockData) const {
    if (stock) *stock = m_stiffenerStock;
    // The stock is held as an object and never as a tag, so the tag output is always cleared.
    // Either output may be null when the caller does not want it.
    if (stockData) *stockData = NULL_TAG;
}

// Has three cases. Without a record only the field is set; with a record and no stock the old
// stock is detached together with its sketch feature; with both, the sketch feature is tied to the
// record before the field is set.
void StiffenerSystem::SetStock(StiffenerStock* stock, tag_t, FEATURE_RECORD* record) {
    if (!record) {
        SetStiffenerStock(stock);
        return;
    }
    if (!stock) {
        if (StiffenerStock* old = m_stiffenerStock) {
            // The sketch must be read from the old stock before the field is cleared, because the
            // slave removal below still needs it.
            const tag_t sketch = old->GetSpreadsheetSketchFeature();
            SetStiffenerStock(nullptr);
            RemoveSlaveSketchFrec(sketch, record);
        }
        return;
    }
    // The section's spreadsheet feature becomes a slave of this feature once.
    if (const tag_t sketch = stock->GetSpreadsheetSketchFeature()) {
        FEATURE_RECORD* slave = FREC_ask_frec_of_object(sketch);
        // The master test keeps a repeated call with the same stock from adding the slave twice. A
        // stock without a sketch feature, or a sketch without a record, skips this step and is
        // still set below.
        if (slave && FREC_ask_master_feature(slave) != record) {
            FREC_add_slave_feature(record, slave, false);
            FREC_set_slave_flags(slave, 0);
            // The slaves of the sketch feature get their flags cleared too, one level deep; slaves
            // further down are not visited.
            for (FEATURE_RECORD* own : FREC_ask_slave_features(slave)) FREC_set_slave_flags(own, 0);
        }
    }
    SetStiffenerStock(stock);
}

// Appends a (body tag, kernel body) pair for each structure that leads to a kernel body and skips
// the others silently. The result can therefore be shorter than the structure list, and an index
// into it is not a structure index. The vector is not cleared first.
void StiffenerSystem::GetAllShipStructureBodies(std::vector<std::pair<tag_t, int>>& bodies) const {
    for (int i = 0; i < GetNumShipStructures(); ++i) {
        tag_t structure = GetNthShipStructure(i);
        // An occurrence is replaced by its prototype; a structure without a prototype is used as
        // it stands.
        if (tag_t prototype = structure ? OCC_ask_prototype(structure) : NULL_TAG) structure = prototype;
        const tag_t body = Utils::AskZanEidOfTaggedObject(structure);
        if (!body) continue;
        // The part is loaded before the kernel body is asked for, since a structure whose kernel
        // body cannot be found is left out of the result.
        SHIP_UTILS_loadPartOfObject(body);
        const tag_t kernel = SOLID_ask_kernel_body(body);
        if (kernel) bodies.emplace_back(body, static_cast<int>(kernel));
    }
}

void StiffenerSystem::GetShipStructure(tag_t* first, std::vector<int>& bodies) const {
    bodies.clear();
    if (!first) return;
    std::vector<std::pair<tag_t, int>> all;
    // The first structure that yields a body answers, which need not be structure 0: if structure
    // 0 has no kernel body and structure 1 has one, the tag comes from structure 1. With no such
    // structure the answer is NULL_TAG.
    GetAllShipStructureBodies(all);
    *first = all.empty() ? NULL_TAG : all.front().first;
}

// Takes over only how the profile is placed: side, reversal, orientation and tolerances. Stock,
// definition type, trace inputs and ship structures stay as they are. A source of another system
// type changes nothing.
void StiffenerSystem::CopyBuildInfo(ProfileSystem* from) {
    auto* other = dynamic_cast<StiffenerSystem*>(from);
    if (!other) return;
    SetSwitchSide(other->m_switchSide);
    SetReverse(other->m_reverse);
    SetOrientationMethod(other->m_orientationMethod);
    SetOrientationVector(other->m_orientationVector);
    // The angle goes through CopyExpression instead of being handed over directly. If the source
    // has no angle, the null is passed on and clears the one held here.
    EXP_expression* angle = nullptr;
    if (other->m_orientationAngle) CpdUtils(__FILE__)->CopyExpression(other->m_orientationAngle, angle);
    SetOrientationAngle(angle);
    SetDistanceTolerance(other->m_distanceTolerance);
    SetAngleTolerance(other->m_angleTolerance);
}

// The zero vector means there is no direction, either because no vector is set or because it
// cannot be evaluated, so test for it before normalizing. The projection type is not looked at
// here.
Math::Vector3 StiffenerSystem::GetProjectionDirection() const {
    double d[3];
    if (m_projectionVector && DIRR_ask_direction(StiffenerTagOf(m_projectionVector), d)) return {d[0], d[1], d[2]};
    return {0, 0, 0};
}

// Types 0 and 1 need no vector and type 2 needs one. Any other value fails, so type 3 is invalid
// even with a vector set.
bool StiffenerSystem::CheckProjectionDirection() const {
    if (m_projectionType == 0 || m_projectionType == 1) return true;
    return m_projectionType == 2 && m_projectionVector != nullptr;
}

// --- output curves and solids ------------------------------------------------------------

void StiffenerSystem::CreateCurves(std::vector<tag_t>& curves) {
    curves.clear();
    std::vector<TracePair> pairs;
    GenerateCurvesFromInput(pairs);
    for (const TracePair& pair : pairs) {
        for (std::size_t j = 0; j < pair.first.size(); ++j) {
            const tag_t curve = pair.first[j];
            curves.push_back(curve);
            DISP_regenerate(curve);
            // The index restarts at 0 for each pair, so it counts a curve within its own trace.
            // Pairs of 2 and 3 curves are added as 0, 1 and 0, 1, 2, while `curves` receives all
            // five in one flat list.
            AddCurve(curve, pair.second, static_cast<int>(j), false);
        }
    }
}

void StiffenerSystem::CreateSolidBodies(std::vector<int>& bodies, bool regenerate) {
    std::vector<int> extra;
    if (regenerate) {
        std::vector<TracePair> pairs;
        GenerateCurvesFromInput(pairs);
        // The fresh traces are handed to the holder before the sweep, and it stays in scope until
        // the sweep has finished reading them.
        Utils::TemporaryEntityHolder holder;
        for (const TracePair& pair : pairs)
            if (!pair.first.empty()) holder.AddTags(static_cast<int>(pair.first.size()), pair.first.data());
        CreateSolidBodiesWithCurveAndStock(pairs, extra, m_stiffenerStock, NULL_TAG, bodies);
        return;
    }
    std::vector<std::pair<tag_t, int>> structures;
    GetAllShipStructureBodies(structures);
    if (structures.empty()) return;
    std::vector<tag_t> curves;
    GetAllCurves(curves);
    // All output curves go into a single pair placed on the first structure's body, whichever body
    // each curve was traced on.
    std::vector<TracePair> pairs{{curves, structures.front().first}};
    CreateSolidBodiesWithCurveAndStock(pairs, extra, m_stiffenerStock, NULL_TAG, bodies);
}

// Makes one maker input per trace pair, then sets the options shared by all inputs and builds
// once. Without pairs or stock it returns early and leaves `bodies` untouched.
void StiffenerSystem::CreateSolidBodiesWithCurveAndStock(std::vector<TracePair>& pairs, std::vector<int>&,
                                                         StiffenerStock* stock, tag_t, std::vector<int>& bodies) {
    if (pairs.empty() || !stock) return;
    ProfileBodyMaker maker;
    for (const TracePair& pair : pairs) {
        ProfileBodyInput input;
        input.pathKind = ProfileBodyPathKind::Curves;
        input.curves = pair.first;
        input.placementKind = ProfileBodyPlacementKind::Body;
        input.placementBody = pair.second;
        maker.AddInput(input);
    }
    maker.type = JA_STIFFENER_BUILDER_types_Stiffener;
    maker.stock = stock;
    maker.sketch = NULL_TAG;
    maker.correctDirection = true;
    // Only the value 1 turns a reversal on, here and for the path below; any other stored value
    // counts as off.
    maker.faceReverse = m_switchSide == 1;
    maker.pathReverse = m_reverse == 1;
    maker.faceOffset = 0;
    maker.orientationMethod = m_orientationMethod;
    maker.orientationVector = m_orientationVector;
    // A missing angle expression sweeps at 0, although ImplementCheck reports it as invalid.
    maker.mountingAngle = m_orientationAngle ? EXP_ask_value_of_exp(m_orientationAngle) : 0.0;
    maker.distanceTolerance = m_distanceTolerance;
    maker.angularTolerance = m_angleTolerance;
    maker.CreateBodies(bodies);
}

// --- parents, expressions, check, deletion --------------------------------------------------

void StiffenerSystem::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    auto add = [&](tag_t t) {
        if (t) GetParentsOfTag(record, t, mode, parents);
    };
    for (int i = 0; i < GetNumShipStructures(); ++i) add(GetNthShipStructure(i));
    add(StiffenerTagOf(m_curves));
    add(StiffenerTagOf(m_projectionVector));
    add(m_plane);
    add(m_offsetPlane);
    for (int i = 0; i < GetNumPlanePairs(); ++i)
        if (const PlanePair* pair = GetNthPlanePair(i)) {
            add(pair->GetPlane1());
            add(pair->GetPlane2());
        }
    for (int i = 0; i < GetNumPoints(); ++i) add(GetNthPoint(i));
}

void StiffenerSystem::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    auto add = [&](tag_t object, const char* label) {
        // A tag must also resolve to an object to be listed, so a stale one is passed over.
        if (object && OM::TAG_ask_pointer_of_tag(object)) CMCP_append_parent_select(parents, count, object, label);
    };
    for (int i = 0; i < GetNumShipStructures(); ++i) add(GetNthShipStructure(i), "Select Ship Structure");
    add(m_plane, "Specify Plane");
    add(m_offsetPlane, "Specify Offset Plane");
    for (int i = 0; i < GetNumPlanePairs(); ++i)
        if (const PlanePair* pair = GetNthPlanePair(i)) {
            add(pair->GetPlane1(), "Plane Pair 1");
            add(pair->GetPlane2(), "Plane Pair 2");
        }
}

// An expression and its description are pushed together or not at all, which keeps the two lists
// parallel. With only the start and end offsets set, two entries are appended, "Start Offset" and
// "End Offset".
void StiffenerSystem::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                       std::vector<UString>& descriptions) const {
    const std::pair<EXP_expression*, const char*> named[] = {{m_offsetDistance, "Plane Offset"},
                                                              {m_offsetDistanceStart, "Start Offset"},
                                                              {m_offsetDistanceEnd, "End Offset"},
                                                              {m_orientationAngle, "Orientation Angle"}};
    for (const auto& [exp, name] : named) {
        if (!exp) continue;
        exps.push_back(exp);
        descriptions.emplace_back(name);
    }
}

// Reports every problem found instead of stopping at the first. Stock, structures and orientation
// are checked for all types, while the switch looks only at the inputs the current type uses.
void StiffenerSystem::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    auto report = [&](const OM::AttributeId& attribute, const char* text) {
        OM_check_report(control, this, &attribute, kStiffenerCheckSeverity, StiffenerRecordText(record, text));
    };
    if (GetNumShipStructures() == 0) report(m_shipStructureAttId, "specified invalid ship structure");
    if (!m_stiffenerStock) report(m_stiffenerStockAttId, "specified invalid stiffener stock");
    switch (m_type) {
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Curves:
            if (!m_curves) report(m_curvesAttId, "curves is NULL");
            if (!CheckProjectionDirection()) report(m_projectionTypeAttId, "projection setting is invalid");
            break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Planes:
            if (!m_plane) report(m_planeAttId, "plane is NULL_TAG");
            break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes:
            // Single spacing needs the one common distance; Double needs both the start and the
            // end distance, and each missing one is reported separately.
            if (m_offsetSpacingMode == JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Single) {
                if (!m_offsetDistance) report(m_offsetDistanceAttId, "offset distance is invalid");
            } else if (m_offsetSpacingMode == JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Double) {
                if (!m_offsetDistanceStart) report(m_offsetDistanceStartAttId, "offset distance start is invalid");
                if (!m_offsetDistanceEnd) report(m_offsetDistanceEndAttId, "offset distance end is invalid");
            } else {
                report(m_offsetSpacingModeAttId, "offset spacing mode is invalid");
            }
            if (!m_offsetPlane) report(m_offsetPlaneAttId, "offset plane is NULL_TAG");
            if (m_measureAlongMode < 0 || m_measureAlongMode > 2)
                report(m_measureAlongModeAttId, "measure along mode is invalid");
            break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Points:
            if (!CheckProjectionDirection()) report(m_projectionTypeAttId, "projection setting is invalid");
            // Either kind of input is enough: three points without a plane pair pass, and so does
            // one pair without points.
            if (GetNumPlanePairs() == 0 && GetNumPoints() == 0)
                report(m_planePairListAttId, "plane pairs or points are invalid");
            break;
        default: report(m_typeAttId, "stiffener system type is invalid");
    }
    if (!m_orientationAngle) report(m_orientationAngleAttId, "orientation angle is invalid");
    if (m_orientationMethod == JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods_Vector) {
        if (!m_orientationVector) report(m_orientationVectorAttId, "orientation vector is invalid");
    } else if (m_orientationMethod != JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods_FaceNormal) {
        report(m_orientationMethodAttId, "orientation method is invalid");
    }
}

void StiffenerSystem::ImplementDeleteParms(const FEATURE_RECORD*) {
    if (SC_section* section = m_curves) {
        // The field is cleared before the section is logged for deletion, so this feature no
        // longer refers to it by then; the local pointer keeps it reachable for the log call.
        SetCurves(nullptr);
        UPDATE_log_object_to_delete(StiffenerTagOf(section));
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
