// The older end cut's own operations: its names, the references it keeps of
// the target face and placement edge, and the placement of the library
// sketch in the frame of the profile end.
#include <cstdio>
#include <string>

#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// A null tag, a failing query and a negative answer all come out as false, so callers can pass on
// whatever a lookup gave them without testing it first.
bool kernelEntity(tag_t entity) {
    logical is = false;
    return entity && QG_ENTITY_is(entity, &is) == 0 && is;
}

// The frame of a datum coordinate-system feature; false without one.
bool frameOfCsys(tag_t feature, Math::Vector3* x, Math::Vector3* y, Math::Vector3* z, Math::Point3* origin) {
    double o[3], m[9];
    // The matrix holds the axes one after another: x in m[0] to m[2], y in m[3] to m[5], z in m[6]
    // to m[8]. The outputs are written only after the query succeeds, so a caller's preset frame
    // survives a false return.
    if (!feature || !DATUM_CSYS_ask_placement(feature, o, m)) return false;
    *x = {m[0], m[1], m[2]};
    *y = {m[3], m[4], m[5]};
    *z = {m[6], m[7], m[8]};
    *origin = {o[0], o[1], o[2]};
    return true;
}

// Whether two points or directions of a placement are exactly the same.
bool samePlace(const double a[3], const double b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Keeps the depth only while the library sketch, reaching to the negative
// side in u and the positive side in v, holds it within its extents.
double depthWithinSketch(tag_t sketch, double depth) {
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    SHIP_LIBRARY_get_sketch_dimensions(sketch, &minU, &maxU, &minV, &maxV);
    const double tol = MODL_ask_distance_tolerance();
    // A sketch that does not reach both sides leaves the depth as it is. With minU -100 and maxV
    // 80, a depth of 40 stays 40, since -80 lies inside -100 and 40 inside 80; a depth of 60 needs
    // -120 and gives 0. Reaching an extent exactly also gives 0, because the tolerance is counted
    // against the depth.
    if (minU < -tol && maxV > tol && !(-2 * depth - tol > minU && depth + tol < maxV)) return 0;
    return depth;
}

// Both callers make sure of the sketch and the section before they come here, because neither is
// tested again.
void rebuildSection(tag_t sketch, const Math::Vector3& x, const Math::Vector3& y, const Math::Vector3& z,
                    const Math::Point3& origin, SC_section* section) {
    const double xd[3] = {x.x, x.y, x.z}, yd[3] = {y.x, y.y, y.z}, zd[3] = {z.x, z.y, z.z};
    const double od[3] = {origin.x, origin.y, origin.z};
    SHIP_STEEL_update_section_with_transformed_sketch_curves(sketch, xd, yd, zd, od, OM_ask_object_tag(section));
}

}  // namespace

char* EndCut::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ShipEndCut"); }
char* EndCut::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::EndCut"); }
char* EndCut::ask_icon() const { return SM_string_copy("orvo_ship_steelendcut"); }
char* EndCut::ask_name_prefix() const {
    std::string prefix;
    ReadCustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut", &prefix);
    return SM_string_copy(prefix.c_str());
}

void EndCut::AskName(char** name) const {
    if (name) *name = SM_string_copy("End Cut");
}



// The feature keeps a reference, not the edge, and resolves it on each call, so the answer follows
// whatever the reference stands for at that moment.
tag_t EndCut::GetPlacementEdge() const {
    return GetPlacementEref() ? EREF_ask_zan_eid_of_eref(OM_ask_object_tag(GetPlacementEref())) : NULL_TAG;
}

void EndCut::SetPlacementEdge(tag_t edge) {
    tag_t reference = edge ? MOD_UI_ask_ref_of_disp_entity(edge) : NULL_TAG;
    // The test comes before the store, so a tag that leads to no edge raises and the earlier
    // reference stays in place. A null edge skips the test and clears the reference.
    if (edge && !EDGEREF_ask_edge(reference))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no edge to place an end cut along.", edge);
    SetPlacementEref(reference ? static_cast<EDGE_REFERENCE*>(TAG_ask_pointer_of_tag(reference)) : nullptr);
}

tag_t EndCut::GetTargetFace() const {
    return GetTargetFref() ? FACEREF_ask_face(OM_ask_object_tag(GetTargetFref())) : NULL_TAG;
}

void EndCut::SetTargetFace(tag_t face) {
    tag_t reference = face ? MOD_UI_ask_fref_of_disp_entity(face) : NULL_TAG;
    if (face && !reference)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no face for an end cut to cut.", face);
    SetTargetFref(reference ? static_cast<FACE_REFERENCE*>(TAG_ask_pointer_of_tag(reference)) : nullptr);
}

bool EndCut::TargetFaceAlive() const {
    tag_t face = GetTargetFace();
    return face && kernelEntity(TOPOL_ask_kernel_entity(face));
}

bool EndCut::PlacementEdgeAlive() const {
    // The placement edge is optional. Counting its absence as dead would send such a cut down the
    // stored-frame branch of TranslateSketch every time.
    if (!GetPlacementEref()) return true;
    tag_t edge = GetPlacementEdge();
    tag_t kernel = edge ? TOPOL_ask_kernel_entity(edge) : NULL_TAG;
    if (!kernelEntity(kernel)) return false;
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(kernel, &curve);
    // An edge can carry no curve itself and leave it to its fins, so the first fin's curve stands
    // in. Without this step such an edge would be reported dead.
    if (!curve) {
        int count = 0;
        tag_t* fins = nullptr;
        if (QG_EDGE_ask_fins(kernel, &count, &fins) == 0 && count > 0) QG_FIN_ask_curve(fins[0], &curve);
        SM_free(fins);
    }
    // A live edge that yields no curve from either place still counts as not alive.
    return kernelEntity(curve);
}

tag_t EndCut::SlaveSketchOfFeature() const { return SKETCH_ask_sketch_of_feature(GetSlaveSketch()); }

tag_t EndCut::SlaveExtrudeSection() const {
    FEATURE_RECORD* extrude = GetSlaveExtrude() ? FREC_ask_frec_of_object(GetSlaveExtrude()) : nullptr;
    if (!extrude) return NULL_TAG;
    // The two kinds of record keep their section in different places, so the kind has to be
    // settled before either is asked.
    if (SWEEP_is_an_extruded_frec(extrude)) return SHIP_UTILS_get_section_builder_of_profile(SWEEP_ask_profile(extrude));
    return EXTRUDE_ask_section(EXTRUDE_ask_parms(extrude));
}

Math::Vector3 EndCut::TranslateSketch(double* height, double* offset, tag_t* body, SC_section* section,
                                      double* depth) {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin;
    *height = 0;
    *offset = 0;
    *body = NULL_TAG;
    // A lost face or edge does not raise. The stored frame is used instead, height and offset stay
    // 0, body stays null, and the depth and section are not touched.
    const bool alive = TargetFaceAlive() && PlacementEdgeAlive();
    if (alive) {
        SHIP_END_CUT_find_sketch_translation_face_and_edge(GetTargetFace(), GetPlacementEdge(), false, &x, &y, &z,
                                                           &origin, height, offset, body);
        const double o[3] = {origin.x, origin.y, origin.z}, xd[3] = {x.x, x.y, x.z}, yd[3] = {y.x, y.y, y.z};
        // The coordinate system moves only when the placement moved at all:
        // moving it puts every record that follows it out of date.
        double at[3], m[9];
        // The comparison is exact, and z is left out because the new system is built from the
        // origin, x and y alone. A missing system, or one whose placement cannot be read, also
        // leads into the rebuild.
        if (!GetCoordSystem() || !DATUM_CSYS_ask_placement(GetCoordSystem(), at, m) || !samePlace(o, at) ||
            !samePlace(xd, m) || !samePlace(yd, m + 3)) {
            tag_t xform = XFORM_create_doubles(o, xd, yd, 1.0);
            tag_t csys = CSYSTEM_xform_create(xform);
            if (GetCoordSystem())
                DATUM_CSYS_edit_feature(GetCoordSystem(), csys);
            else
                SetCoordSystem(DATUM_CSYS_create_feature(csys));
            // The feature keeps a coordinate system of its own.
            UPDATE_log_entity_to_delete(csys);
            UPDATE_log_entity_to_delete(xform);
        }
    } else {
        frameOfCsys(GetCoordSystem(), &x, &y, &z, &origin);
    }
    // A caller that wants only the frame passes no section; depth has not been used up to here and
    // may then be null.
    if (!section || !alive) return z;

    double h = 0;
    SHIP_END_CUT_find_face_height(GetTargetFace(), x, y, z, origin, &h, depth);
    *height = h;
    if (EXP_expression* reference = GetRefExpression()) {
        // The measured depth is stored before the depth rule can turn it into 0, since
        // TranslateSketchInEdit reads it back and applies the rule itself. The format keeps six
        // decimals, so 12.3456789 is stored as 12.345679.
        EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), reference, FormatC("%f", *depth).c_str());
        EXP_set_comment(reference, "REF");
    }
    tag_t sketch = SlaveSketchOfFeature();
    if (!sketch) return z;
    // The sketch is updated after the expression edit and before its extents are measured and its
    // curves copied; otherwise both would come from its earlier shape.
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS | SKETCH_UPDATE_FEATURE);
    *depth = depthWithinSketch(sketch, *depth);
    rebuildSection(sketch, x, y, z, origin, section);
    return z;
}

// Nothing is measured here, so the target face and placement edge need not be alive. A stored
// depth of 60 that the rule turned into 0 in TranslateSketch gives 0 here again for the same
// sketch.
Math::Vector3 EndCut::TranslateSketchInEdit(SC_section* section, double* depth) {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin;
    // Without a reference expression the incoming depth is what the rule works on, so the caller
    // must have set it.
    if (GetRefExpression()) *depth = EXP_ask_value_of_exp(GetRefExpression());
    tag_t sketch = SlaveSketchOfFeature();
    if (sketch) *depth = depthWithinSketch(sketch, *depth);
    // If no frame can be read, the world axes set above stay in force and the returned z is (0, 0,
    // 1).
    frameOfCsys(GetCoordSystem(), &x, &y, &z, &origin);
    if (sketch && section) rebuildSection(sketch, x, y, z, origin, section);
    return z;
}

}  // namespace Ship
}  // namespace Vemo
