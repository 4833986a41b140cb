// The plate chamfer feature: what it depends on, how it checks its inputs,
// and how its update bevels the plate's edges in place.
#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/plates/Ship_PlateChamferUtil.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kPlateChamferSource[] = "src/ship/no/ind/Ship_PlateChamfer";
// Serves as slack at the ends of closed ranges, as the margin that keeps angle and ratio off their
// open bounds, and as the smallest tolerance accepted. It is compared with degrees, part lengths
// and kernel lengths alike, unscaled.
const double kPlateChamferEps = 1e-10;
const double kPlateChamferDegToRad = 0.01745329251994328;

// A null expression reads as 0, so the update can read the angle, ratio and both depths without
// asking which option is active.
double PlateChamferValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// The order of the tests matters: the tag must be non-zero and still resolve to an object before
// its stored members are asked for. A collector that exists but is empty counts as holding
// nothing.
bool PlateChamferHoldsSomething(tag_t collector) {
    return collector && OM::TAG_ask_pointer_of_tag(collector) && !SC_ask_stored_members(collector).empty();
}

// The prototype of the first body of a collector, 0 when it has none.
tag_t FirstBody(tag_t collector) {
    std::vector<tag_t> bodies = PlateChamferUtil_GetBodiesFromSc(collector);
    tag_t body = bodies.empty() ? NULL_TAG : bodies.front();
    PlateChamferUtil_GetProtoTag(&body);
    return body;
}

using Kernel::Alive;

double MinimumDistance(tag_t a, tag_t b) {
    int result = 0;
    QG_range_2_t range{};
    QG_TOPOL_range(a, b, nullptr, &result, &range);
    // When the range search finds nothing the distance is HUGE_VAL, so a caller testing for
    // "closer than the tolerance" sees a failure instead of a false contact at 0.
    return result == QG_range_result_found ? range.distance : HUGE_VAL;
}

// Raises raised through here inside ApplyFeature land in its own catch block, which logs them on
// the record before passing them on.
[[noreturn]] void RaiseChamfer(int line, int code) { ERROR_raise(kPlateChamferSource, line, code, nullptr); }

// The deletion is logged with the update, and a zero tag or one that no longer resolves is passed
// over, so callers may hand in optional members unchecked.
void ClearForDeletion(tag_t object) {
    if (object && OM::TAG_ask_pointer_of_tag(object)) UPDATE_log_object_to_delete(object);
}

}  // namespace

char* PlateChamfer::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }
char* PlateChamfer::ask_name_prefix() const { return SM_string_copy("Plate Chamfer"); }

// --- dependencies ------------------------------------------------------------------

void PlateChamfer::ImplementGetParents(const FEATURE_RECORD* record, int, OM::Set* parents) const {
    // The parameters must be of the plate chamfer class or a subclass; for any other record the
    // set is left untouched.
    if (!parents || !record || !record->GetParms() ||
        !OM::IsSubClass(record->GetParms()->GetClassId(), PlateChamferClassId))
        return;
    if (PlateChamferHoldsSomething(m_edgeCollector))
        for (tag_t t : PlateChamferUtil_GetBrefTagsFromSc(m_edgeCollector))
            if (OM::TAG_ask_pointer_of_tag(t) && OM::IsSubClass(OM::TAG_ask_pointer_of_tag(t)->GetClassId(),
                                                                 EDGE_REFERENCEClassId))
                parents->Insert(t);
    // The thinner plate is a parent just while the offset option takes its depth from it. Its
    // parent is the body reference of the first collected object.
    if (m_offsetOption == PLATE_CHAMFER_THINNER_PLATE && PlateChamferHoldsSomething(m_thinnerPlateCollector)) {
        std::vector<tag_t> objects = PlateChamferUtil_GetBrefTagsFromSc(m_thinnerPlateCollector);
        if (!objects.empty())
            if (tag_t bref = BREF_ask_bref_of_eidbody(objects.front())) parents->Insert(bref);
    }
}

// Adds to the base class's parents the one body the chamfer is cut into: the target plate for the
// to-plate type, otherwise the body behind the first edge reference. Tool plates are not added
// here.
void PlateChamfer::AskBodyParents(const FEATURE_RECORD* record, OM::Set* parents) const {
    FeatureParms::AskBodyParents(record, parents);
    if (!parents) return;
    tag_t bref = NULL_TAG;
    if (m_type == PLATE_CHAMFER_TYPE_TO_PLATE) {
        if (tag_t target = FirstBody(m_targetBodyCollector)) bref = BREF_ask_bref_of_eidbody(target);
    } else if (PlateChamferHoldsSomething(m_edgeCollector)) {
        std::vector<tag_t> references = SC_ask_edge_references(m_edgeCollector);
        if (!references.empty()) bref = CM_reference_ask_bref(references.front());
    }
    if (bref) parents->Insert(bref);
}

void PlateChamfer::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    // Both outputs are cleared before the append, because the append call receives them by address
    // together with the count.
    if (!parents || !count) return;
    *parents = nullptr;
    *count = 0;
    if (m_edgeCollector) CMCP_append_parent_select(parents, count, m_edgeCollector, "Edge");
}

void PlateChamfer::ImplementDeleteParms(const FEATURE_RECORD* record) {
    if (!record) return;
    const tag_t collectors[] = {m_edgeCollector, m_targetBodyCollector, m_toolBodyCollector};
    // Deletion is logged while the members still hold their tags; the setters below then drop
    // them, so the feature does not keep pointing at objects about to go.
    for (tag_t c : collectors)
        if (PlateChamferHoldsSomething(c)) ClearForDeletion(c);
    if (PlateChamferHoldsSomething(m_edgeCollector) || m_edgeCollector) SetEdgeCollector(NULL_TAG);
    SetTargetBodyCollector(NULL_TAG);
    SetToolBodyCollector(NULL_TAG);
    if (m_offsetOption == PLATE_CHAMFER_THINNER_PLATE && PlateChamferHoldsSomething(m_thinnerPlateCollector)) {
        ClearForDeletion(m_thinnerPlateCollector);
        SetThinnerPlateCollector(NULL_TAG);
    }
    // The expressions must be logged before the setters null the members, since their tags are
    // asked from the pointers.
    for (EXP_expression* e : {m_angle, m_ratio, m_depth, m_restDepth})
        if (e) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    SetAngle(nullptr);
    SetRatio(nullptr);
    SetDepth(nullptr);
    SetRestDepth(nullptr);
    if (m_useLimits) {
        // The plane tags are copied first because the setters clear the members; the copies are
        // then what gets logged for deletion.
        const tag_t planes[] = {m_startPlane, m_endPlane};
        SetStartPlane(NULL_TAG);
        SetEndPlane(NULL_TAG);
        for (tag_t p : planes) ClearForDeletion(p);
    }
}

// Lists the expressions the current options use: angle or ratio, then depth or rest depth. Each
// push adds to both vectors, so an expression and its description share an index. With the thinner
// plate option no depth expression is listed, as the depth comes from the two thicknesses.
void PlateChamfer::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                    std::vector<UString>& descriptions) const {
    if (m_angleOption == PLATE_CHAMFER_ANGLE) {
        exps.push_back(m_angle);
        descriptions.emplace_back("Angle");
    } else if (m_angleOption == PLATE_CHAMFER_RATIO) {
        exps.push_back(m_ratio);
        descriptions.emplace_back("Ratio");
    }
    if (m_offsetOption == PLATE_CHAMFER_DEPTH) {
        exps.push_back(m_depth);
        descriptions.emplace_back("Depth");
    } else if (m_offsetOption == PLATE_CHAMFER_REST_DEPTH) {
        exps.push_back(m_restDepth);
        descriptions.emplace_back("Rest Depth");
    }
}

// --- validation ----------------------------------------------------------------------

int PlateChamfer::ValidateParms() const {
    if (m_type == PLATE_CHAMFER_TYPE_TO_PLATE) {
        if (!PlateChamferHoldsSomething(m_targetBodyCollector)) return PLATE_CHAMFER_ERR_TARGET;
        std::vector<tag_t> targets = PlateChamferUtil_GetBodiesFromSc(m_targetBodyCollector);
        double t = 0;
        // The thickness itself is not used in this branch; asking for it is the test that the body
        // is a plate. More than one target is refused.
        if (targets.size() != 1 || !FirstBody(m_targetBodyCollector) ||
            !PlateChamferUtil_GetPlateThickness(FirstBody(m_targetBodyCollector), &t))
            return PLATE_CHAMFER_ERR_TARGET;
        // Just the first tool is checked here. ApplyFeature repeats the thickness test for each
        // tool as it walks the collector.
        const tag_t tool = PlateChamferHoldsSomething(m_toolBodyCollector) ? FirstBody(m_toolBodyCollector) : NULL_TAG;
        if (!tool || !PlateChamferUtil_GetPlateThickness(tool, &t)) return PLATE_CHAMFER_ERR_TOOL;
        if (int code = ValidateAngle()) return code;
        return m_clearanceTol < kPlateChamferEps ? MODL_ERR_TOLERANCE_TOO_SMALL : 0;
    }

    if (!m_edgeCollector || !PlateChamferHoldsSomething(m_edgeCollector)) return PLATE_CHAMFER_ERR_EDGE;
    const std::vector<tag_t> edges = PlateChamferUtil_GetEdgesFromSc(m_edgeCollector);
    if (edges.empty() || !edges.front()) return PLATE_CHAMFER_ERR_EDGE;
    // The first edge decides the plate: its body's prototype supplies the thickness t against
    // which the offsets below are checked, in part units.
    tag_t body = TOPOL_ask_body(edges.front());
    PlateChamferUtil_GetProtoTag(&body);
    double t = 0;
    if (!body || !PlateChamferUtil_GetPlateThickness(body, &t)) return PLATE_CHAMFER_ERR_EDGE;
    for (tag_t e : edges)
        if (!Alive(TOPOL_ask_kernel_entity(e))) return PLATE_CHAMFER_ERR_EDGE;

    if (m_offsetOption == PLATE_CHAMFER_THINNER_PLATE) {
        const tag_t thinner =
            PlateChamferHoldsSomething(m_thinnerPlateCollector) ? FirstBody(m_thinnerPlateCollector) : NULL_TAG;
        double t2 = 0;
        // Equal thicknesses pass and give a depth of 0. A plate of 12 against a host of 20 gives a
        // depth of 8; one of 25 is refused.
        if (!thinner || !PlateChamferUtil_GetPlateThickness(thinner, &t2) || t2 > t)
            return PLATE_CHAMFER_ERR_THINNER_PLATE;
    } else if (m_offsetOption == PLATE_CHAMFER_REST_DEPTH) {
        const double rest = PlateChamferValueOf(m_restDepth);
        // The rest depth is what remains of the thickness, so it may run from 0 to t inclusive,
        // with a little slack for rounding. For t = 20, a rest of 5 is accepted and means a cut of
        // 15, while 21 is refused.
        if (rest < -kPlateChamferEps || rest > t + kPlateChamferEps) return PLATE_CHAMFER_ERR_REST_DEPTH;
    } else {
        const double depth = PlateChamferValueOf(m_depth);
        if (depth < -kPlateChamferEps || depth > t + kPlateChamferEps) return PLATE_CHAMFER_ERR_DEPTH;
    }
    if (int code = ValidateAngle()) return code;
    return m_chordalTol < kPlateChamferEps ? MODL_ERR_TOLERANCE_TOO_SMALL : 0;
}

int PlateChamfer::ValidateAngle() const {
    // An angle of 0 or 90 degrees and a ratio of 0 make no chamfer (and
    // would divide by zero): the bounds are open, for either type.
    if (m_angleOption == PLATE_CHAMFER_ANGLE) {
        const double angle = PlateChamferValueOf(m_angle);
        // A missing angle expression reads as 0 and so is refused here too, as is a missing ratio
        // below.
        if (angle <= kPlateChamferEps || angle >= 90.0 - kPlateChamferEps) return PLATE_CHAMFER_ERR_ANGLE;
    } else if (m_angleOption == PLATE_CHAMFER_RATIO) {
        if (PlateChamferValueOf(m_ratio) <= kPlateChamferEps) return PLATE_CHAMFER_ERR_RATIO;
    }
    return 0;
}

// --- the update ----------------------------------------------------------------------

int PlateChamfer::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    FEATURE_RECORD* mutableRecord = const_cast<FEATURE_RECORD*>(record);
    try {
        // The tool body is reset before validation, so an update that fails on its inputs has
        // already dropped the previous one.
        FREC_set_tool_body(mutableRecord, NULL_TAG);
        // Expressions, tolerances and thicknesses are in part units while the geometry calls work
        // in kernel units. Each length must be multiplied by s exactly once; angle and ratio are
        // not scaled.
        const double s = Units::PartToKernel();
        const double chordal = m_chordalTol * s;
        // Validation has to come before widthOf is used, because it rules out the zero ratio and
        // zero tangent that would be divisors there.
        if (int code = ValidateParms()) RaiseChamfer(__LINE__, code);

        const double angle = PlateChamferValueOf(m_angle);
        const double ratio = PlateChamferValueOf(m_ratio);
        const double depth = PlateChamferValueOf(m_depth) * s;
        const double restDepth = PlateChamferValueOf(m_restDepth) * s;
        // Turns a depth into the width of the bevel, in the same unit. A depth of 10 gives 10 at
        // 45 degrees, about 17.3 at 30 degrees, and 5 at a ratio of 2.
        auto widthOf = [&](double v) {
            return m_angleOption == PLATE_CHAMFER_RATIO ? v / ratio : v / std::tan(angle * kPlateChamferDegToRad);
        };
        std::vector<tag_t> limits;
        // The limits stay empty unless limits are switched on and at least one plane is set; the
        // other may be zero. The planes are worked out for a given edge list, so call this once
        // that list is complete.
        auto limitPlanes = [&](const std::vector<tag_t>& edges) {
            if (m_useLimits && (m_startPlane || m_endPlane)) {
                const tag_t planes[2] = {m_startPlane, m_endPlane};
                PlateChamferUtil_GetQgLimitPlanesForEdges(planes, edges, limits);
            }
        };

        if (m_type != PLATE_CHAMFER_TYPE_TO_PLATE) {
            if (!PlateChamferHoldsSomething(m_edgeCollector)) RaiseChamfer(__LINE__, PLATE_CHAMFER_ERR_EDGE);
            const std::vector<tag_t> hostEdges = PlateChamferUtil_GetEdgesFromSc(m_edgeCollector);
            tag_t body = hostEdges.empty() ? NULL_TAG : TOPOL_ask_body(hostEdges.front());
            PlateChamferUtil_GetProtoTag(&body);
            double t = 0;
            PlateChamferUtil_GetPlateThickness(body, &t);
            double v = depth;
            if (m_offsetOption == PLATE_CHAMFER_REST_DEPTH) {
                // The thickness t is still in part units and is scaled here, while restDepth
                // already was. With s = 0.001, t = 20 and a rest of 5, v is 0.02 - 0.005 = 0.015.
                v = s * t - restDepth;
            } else if (m_offsetOption == PLATE_CHAMFER_THINNER_PLATE) {
                const tag_t thinner = FirstBody(m_thinnerPlateCollector);
                double t2 = 0;
                if (thinner && PlateChamferUtil_GetPlateThickness(thinner, &t2)) v = (t - t2) * s;
            }
            const double w = widthOf(v);
            std::vector<tag_t> edges = PlateChamferUtil_GetQgEdgesFromSc(m_edgeCollector);
            // One width and one depth apply to the whole selection, repeated so that both vectors
            // match the edges index by index.
            std::vector<double> widths(edges.size(), w), depths(edges.size(), v);
            limitPlanes(edges);
            PlateChamferUtil_CreateChamferGeom(record, edges, widths, depths, limits, chordal);
            return 0;
        }

        const tag_t target = FirstBody(m_targetBodyCollector);
        const tag_t targetBody = SOLID_ask_kernel_body(target);
        const double k = m_clearanceTol * s;
        // Chamfering both sides takes precedence: the reverse flag has no effect when it is set.
        const int side = m_chamferBothSides ? 2 : (m_reverseDirection ? 1 : 0);
        std::vector<tag_t> edges;
        std::vector<double> depths;
        for (tag_t tool : PlateChamferUtil_GetBodiesFromSc(m_toolBodyCollector)) {
            PlateChamferUtil_GetProtoTag(&tool);
            if (!tool) continue;
            double t = 0;
            if (!PlateChamferUtil_GetPlateThickness(tool, &t)) RaiseChamfer(__LINE__, PLATE_CHAMFER_ERR_TOOL);
            const tag_t toolBody = SOLID_ask_kernel_body(tool);
            // The gap must be below the clearance tolerance. With s = 0.001 and a tolerance of 2,
            // k is 0.002: a gap of 0.0015 passes and 0.003 raises. A search without result yields
            // HUGE_VAL and raises as well.
            if (!(MinimumDistance(targetBody, toolBody) < k + kPlateChamferEps))
                RaiseChamfer(__LINE__, PLATE_CHAMFER_ERR_CLEARANCE);
            std::vector<tag_t> targetFaces, toolFaces;
            PlateChamferUtil_getCommonSideFaces(targetBody, toolBody, k, targetFaces, toolFaces);
            if (targetFaces.empty()) RaiseChamfer(__LINE__, PLATE_CHAMFER_ERR_TOOL);
            // The two face lists are read as pairs, target face i lying against tool face i, so
            // they must have equal length.
            for (std::size_t i = 0; i < targetFaces.size(); ++i) {
                std::vector<tag_t> targetEdges, toolEdges;
                PlateChamferUtil_askMoldlineEdges(targetFaces[i], targetEdges);
                PlateChamferUtil_askMoldlineEdges(toolFaces[i], toolEdges);
                // Edges and depths are declared outside both loops and handed to each match, so
                // that one geometry call at the end can cover the contacts of the various tools.
                PlateChamferUtil_findMatch(targetEdges, toolEdges, targetFaces[i], toolFaces[i], k, side, edges,
                                           depths);
            }
            if (edges.empty()) RaiseChamfer(__LINE__, PLATE_CHAMFER_ERR_TOOL);
        }
        std::vector<double> widths;
        // Depths can differ from edge to edge here, so each gets its own width in the same order.
        // At a ratio of 2, depths of 0.01 and 0.006 give widths of 0.005 and 0.003.
        for (double d : depths) widths.push_back(widthOf(d));
        limitPlanes(edges);
        PlateChamferUtil_CreateChamferGeom(record, edges, widths, depths, limits, chordal);
    } catch (Error::Exception& e) {
        // Validation failures and errors from the geometry calls both arrive here. The diagnostic
        // is logged on the record, the location is set to this place, and the same exception goes
        // on to the caller, so a return of 0 means success.
        PlateChamferUtil_LogDiagnosticsForError(record, e.askCode(), e.askText().c_str());
        e.SetLocation(kPlateChamferSource, __LINE__);
        throw;
    }
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
