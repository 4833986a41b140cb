// The placement and the cutting extrusion the cutouts on a plate face share.
#include "ship/no/ind/endcuts/ship_cutout_placement.h"

#include <functional>
#include <string>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_builder.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/kernel.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// The host's entity type of datum objects: a line given by a datum is valid
// as long as it is there.
const int kDatumEntityType = 197;

// A missing expression counts as 0, so a placement by coordinate system can pass null for both
// offsets and the angle.
double CutoutPlacementValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

}  // namespace

// A null reference answers 0 here, which CutoutPlacementIsValid then rejects as a missing face.
tag_t CutoutTargetFace(const FACE_REFERENCE* reference) {
    return reference ? MOD_UI_disp_entity_of_ref(OM_ask_object_tag(reference)) : NULL_TAG;
}

FACE_REFERENCE* CutoutFaceReference(tag_t face, const char* source) {
    // Face 0 skips the lookup and the error below: having no face is a valid state that is stored
    // as null, while a face that cannot be referenced is a failure.
    tag_t reference = face ? MOD_UI_ask_fref_of_disp_entity(face) : NULL_TAG;
    if (face && !reference) ERROR_raise(source, __LINE__, MODL_ERR_FACE_NOT_LOADED, "No face reference found");
    return reference ? static_cast<FACE_REFERENCE*>(OM::TAG_ask_pointer_of_tag(reference)) : nullptr;
}

// The counterpart of CutoutCurrentLine: what is stored here has to be something that function can
// turn back into a displayed line after the model has changed.
tag_t CutoutStoredLine(tag_t line) {
    if (!line) return NULL_TAG;
    // The occurrence is replaced before the type is asked, so both the type test and the reference
    // lookup work on the prototype.
    if (OCC_is_occurrence(line)) line = OCC_ask_prototype(line);
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(line, &type, &subtype);
    if (type == OBJ_TYPE_SOLID_BODY && (subtype == OBJ_SUBTYPE_FACE || subtype == OBJ_SUBTYPE_EDGE)) {
        tag_t reference = MOD_UI_ask_ref_of_disp_entity(line);
        // A face or edge without a reference is not an error; it falls through and is stored as
        // itself, like a curve or a datum.
        if (reference) return reference;
    }
    return line;
}

// The kinds are tried in order: a face or edge reference first, then a datum plane reference, and
// only what is neither is taken as the line itself. The liveness test applies to that last case
// alone.
tag_t CutoutCurrentLine(tag_t stored) {
    if (!stored) return NULL_TAG;
    if (FACEREF_ask_face(stored) || EDGEREF_ask_edge(stored)) return MOD_UI_disp_entity_of_ref(stored);
    tag_t plane = NULL_TAG;
    if (DATUM_is_a_datum_fref(stored, &plane)) return plane;
    return OBJ_is_alive(stored) ? stored : NULL_TAG;
}

bool CutoutLineIsValid(tag_t line) {
    // The liveness test comes before the type is asked, so a deleted line is not queried further.
    if (!line || !OBJ_is_alive(line)) return false;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(line, &type, &subtype);
    if (type == kDatumEntityType) return true;
    // For topology and curves a living object is not enough: the kernel entity behind it has to be
    // alive too. Types outside these three groups are refused.
    if (type == OBJ_TYPE_SOLID_BODY) return Kernel::Alive(TOPOL_ask_kernel_entity(line));
    if (CURVE_is_curve(line)) return Kernel::Alive(CURVE_ask_kernel_curve(line));
    return false;
}

void CutoutAddLineParents(tag_t stored, OM::Set* parents, const FEATURE_RECORD* record, int mode) {
    if (!stored) return;
    // The stored tag is added in every case; the second parent below is added only for a line that
    // was stored as itself.
    SHIP_add_tag_parents_to_set(stored, parents, record, mode);
    // A line kept as itself depends on what it is displayed as too.
    if (FACEREF_ask_face(stored) || EDGEREF_ask_edge(stored)) return;
    tag_t reference = MOD_UI_ask_ref_of_disp_entity(stored);
    // The comparison with the stored tag keeps one object from being added twice when it is its
    // own reference.
    if (reference && reference != stored) SHIP_add_tag_parents_to_set(reference, parents, record, mode);
}

bool CutoutPlacementIsValid(tag_t face, tag_t csys, tag_t line1, tag_t line2) {
    // The face is checked ahead of the coordinate system because both ways of placing need it; a
    // good coordinate system does not make up for a lost face.
    if (!face || !Kernel::Alive(TOPOL_ask_kernel_entity(face))) return false;
    // A coordinate system places the sketch without lines.
    if (csys) return true;
    return CutoutLineIsValid(line1) && CutoutLineIsValid(line2);
}

void CutoutSetPlacementValues(CutoutPlacement* placement, const EXP_expression* offset1, bool reverse1,
                              const EXP_expression* offset2, bool reverse2, const EXP_expression* angle) {
    // The flag is folded into the sign, so later steps need only the number: an offset of 25 with
    // its flag set becomes -25. The angle has no flag and is taken as it is.
    placement->offset1 = reverse1 ? -CutoutPlacementValueOf(offset1) : CutoutPlacementValueOf(offset1);
    placement->offset2 = reverse2 ? -CutoutPlacementValueOf(offset2) : CutoutPlacementValueOf(offset2);
    placement->angle = CutoutPlacementValueOf(angle);
}

CutoutPlacement CutoutPlacementOf(tag_t face, tag_t csys, tag_t line1, tag_t line2, const EXP_expression* offset1,
                                  bool reverse1, const EXP_expression* offset2, bool reverse2,
                                  const EXP_expression* angle) {
    CutoutPlacement placement;
    placement.face = face;
    placement.csys = csys;
    placement.line1 = line1;
    placement.line2 = line2;
    // The values are evaluated here and stored as plain numbers, so a later change of an
    // expression does not reach a placement already made.
    CutoutSetPlacementValues(&placement, offset1, reverse1, offset2, reverse2, angle);
    return placement;
}

void CutoutPreparePreview(const CutoutPlacement& placement, tag_t sketch, tag_t section, EXTRUDE_BUILDER* extrude,
                          double* depth, double* offset) {
    tag_t target = NULL_TAG;
    Math::Point3 origin;
    // The sketch is placed before the extrusion is aimed, because this call fills the section and
    // finds the origin and z that the next one hands over. The target body is not needed for a
    // preview and is dropped.
    const Math::Vector3 z = CutoutPlaceSketch(placement, sketch, true, section, depth, offset, &target, &origin);
    AimPreviewExtrude(extrude, section, origin, z);
}

void FillSectionFromSketch(tag_t sketch, const Math::Vector3& x, const Math::Vector3& y, const Math::Vector3& z,
                           const Math::Point3& origin, tag_t section) {
    // The kernel-style call takes plain arrays, so the axes and the origin are copied component by
    // component.
    const double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z}, zs[3] = {z.x, z.y, z.z};
    const double os[3] = {origin.x, origin.y, origin.z};
    SHIP_STEEL_update_section_with_transformed_sketch_curves(sketch, xs, ys, zs, os, section);
}

void AimPreviewExtrude(EXTRUDE_BUILDER* extrude, tag_t section, const Math::Point3& origin, const Math::Vector3& z) {
    const double os[3] = {origin.x, origin.y, origin.z}, zs[3] = {z.x, z.y, z.z};
    // The builder takes the section by tag, so the section has to outlive its use in the preview.
    extrude->SetSection(section);
    extrude->SetDirection(DIRR_create_doubles(os, zs));
    extrude->SetBodyType(EXTRUDE_BODY_SOLID);
}

Math::Vector3 CutoutPlaceSketch(const CutoutPlacement& p, tag_t sketch, bool quiet, tag_t section, double* depth,
                                double* offset, tag_t* body, Math::Point3* origin) {
    // The frame starts as the absolute axes at the origin, and the outputs as depth 10, offset 0
    // and no body, so the results are defined even when the placement below writes none of them.
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 o;
    *depth = 10.0;
    *offset = 0.0;
    *body = NULL_TAG;
    // A coordinate system takes precedence: when it is set, the lines, offsets, angle and the
    // quiet flag are not used.
    if (p.csys)
        SHIP_WELD_CUT_find_sketch_translation_specify_csys(p.csys, p.face, sketch, &x, &y, &z, &o, depth, offset,
                                                           body);
    else
        SHIP_CUTOUT_find_sketch_translation_face2lines(p.face, p.line1, p.line2, p.offset1, p.offset2, p.angle, quiet,
                                                       sketch, &x, &y, &z, &o, depth, offset, body);
    // The curves are moved only after the frame is found. A section of 0 asks for the frame, depth
    // and body alone.
    if (section) FillSectionFromSketch(sketch, x, y, z, o, section);
    if (origin) *origin = o;
    return z;
}

tag_t CutoutNewSection() {
    const double distance = MODL_ask_distance_tolerance(), angle = MODL_ask_angle_tolerance();
    tag_t section = SC_create_section();
    // The chaining tolerance is again 0.95 of the distance tolerance, the same ratio
    // CreateSolidExtrude uses, so preview and feature chain curves alike.
    SC_section_set_tolerances(section, 0.95 * distance, distance, angle);
    return section;
}

FEATURE_RECORD* CreateCuttingExtrude(CM_part* part, tag_t section, const Math::Vector3& direction,
                                     const char* start, const char* end, tag_t target, const char* failure,
                                     const char* source) {
    // The built argument is left at its default, so this extrusion is built at once.
    return CreateSolidExtrude(part, section, direction, start, end, EXTRUDE_BOOLEAN_SUBTRACT, target, failure, source);
}

FEATURE_RECORD* CreateSolidExtrude(CM_part* part, tag_t section, const Math::Vector3& direction, const char* start,
                                   const char* end, int booleanType, tag_t target, const char* failure,
                                   const char* source, bool built) {
    // The direction is created at the absolute origin; only its vector matters for the sweep,
    // since the section already lies in its final place.
    const double origin[3] = {0, 0, 0}, along[3] = {direction.x, direction.y, direction.z};
    EXTRUDE_SHEET_inputs_s in;
    in.section = section;
    in.startText = start;
    in.endText = end;
    in.distanceTolerance = MODL_ask_distance_tolerance();
    in.angleTolerance = MODL_ask_angle_tolerance();
    in.chainingTolerance = 0.95 * in.distanceTolerance;
    in.bodyType = EXTRUDE_BODY_SOLID;
    in.booleanType = booleanType;
    in.target = target;
    try {
        // The direction is made inside the try block, so a failure there is raised with the
        // caller's text just like a failure of the extrusion.
        in.directionObject = DIRR_create_doubles(origin, along);
        return built ? EXTRUDE_SHEET_create(part, in) : EXTRUDE_SHEET_create_unbuilt(part, in);
    } catch (Error::Exception& e) {
        // The code is read before the exception is acknowledged, then raised again with the
        // caller's source and text, so the caller sees its own message with the original code.
        const int code = e.askCode();
        e.Acknowledge();
        ERROR_raise(source, __LINE__, code, failure);
    }
    return nullptr;
}

FEATURE_RECORD* CutoutCreateSlaveExtrude(CM_part* part, tag_t section, const Math::Vector3& direction, double depth,
                                         double offset, tag_t target, const char* source, bool built) {
    // The sweep is three depths long and starts one depth before the offset, so it passes through
    // the plate on both sides. Depth 10 and offset 0 give -10 to 20; depth 12 and offset 5 give -7
    // to 29.
    const std::string start = FormatC("%f", offset - depth), end = FormatC("%f", offset + 2 * depth);
    return CreateSolidExtrude(part, section, direction, start.c_str(), end.c_str(), EXTRUDE_BOOLEAN_SUBTRACT, target,
                              "Failed to create cutout slave extrude feature", source, built);
}

void DiscardPreviewBodies(const std::vector<tag_t>& bodies) {
    for (tag_t body : bodies) {
        // The object is looked up while the kernel body still exists; once the body is deleted
        // there would be nothing to find it by.
        if (tag_t object = TOPOL_ask_object_of_kernel(body)) UPDATE_log_object_to_delete(object);
        // The body is tested again because only a living one may be deleted.
        if (Kernel::Alive(body)) QG_ENTITY_delete(1, &body);
    }
}

void HandOutPreview(bool first, const std::function<void()>& done, const std::function<std::vector<tag_t>()>& make,
                    int* count, int** list) {
    *count = 0;
    *list = nullptr;
    // When this first call throws, done has not run, so the next request still counts as the first
    // preview.
    std::vector<tag_t> made = make();
    if (first) {
        // The flag is cleared before the second make, so a failure in that one does not cause the
        // discarding to be repeated.
        done();
        DiscardPreviewBodies(made);
        made = make();
    }
    HandOutPreviewBodies(made, count, list);
}

void HandOutPreviewBodies(const std::vector<tag_t>& bodies, int* count, int** list) {
    *count = 0;
    *list = nullptr;
    // An empty result leaves the list null and the count 0, without allocating anything.
    if (bodies.empty()) return;
    *list = static_cast<int*>(SM_alloc(bodies.size() * sizeof(int)));
    // The list holds the tags as ints, in the order they were made; the count is set last, when
    // the list is complete.
    for (std::size_t i = 0; i < bodies.size(); ++i) (*list)[i] = static_cast<int>(bodies[i]);
    *count = static_cast<int>(bodies.size());
}

}  // namespace Ship
}  // namespace Vemo
