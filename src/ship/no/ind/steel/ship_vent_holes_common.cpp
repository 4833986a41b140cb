// The vent holes' shared steps: input checks, frames, cut depth and the
// attributes of the holes' faces.
#include "ship/no/ind/steel/ship_vent_holes_common.h"

#include <cstdio>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_vent_holes.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

double VentHoleValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

namespace {

const char kVentHoleCommonSource[] = "src/ship/no/ind/ship_vent_holes_common";
const int kVentHoleInvalidFace = 3685060;

bool VentHoleMemberLive(tag_t member) {
    if (!member || !OBJ_is_alive(member)) return false;
    if (tag_t edge = SC_ask_edge_of_member(member)) return Kernel::Alive(TOPOL_ask_kernel_entity(edge));
    return CURVE_is_curve(member) && Kernel::Alive(CURVE_ask_kernel_curve(member));
}

}  // namespace

bool VentHoleFaceValid(tag_t face) {
    const tag_t k = face ? TOPOL_ask_kernel_entity(face) : NULL_TAG;
    return Kernel::Alive(k) && Kernel::ClassOf(k) == QG_CLASS_face;
}

bool VentHoleInputsValid(const std::vector<tag_t>& faces, tag_t guide, tag_t startTrim, bool startSet, tag_t endTrim,
                         bool endSet) {
    for (tag_t face : faces)
        if (!VentHoleFaceValid(face)) return false;
    if (!guide || !OBJ_is_alive(guide)) return false;
    for (tag_t member : SC_section_ask_all_members(guide))
        if (!VentHoleMemberLive(member)) return false;
    if (startSet && !CutoutLineIsValid(startTrim)) return false;
    if (endSet && !CutoutLineIsValid(endTrim)) return false;
    return true;
}

void VentHoleCheckFaces(const std::vector<tag_t>& faces) {
    for (tag_t face : faces)
        if (!VentHoleFaceValid(face))
            ERROR_raisef(kVentHoleCommonSource, __LINE__, kVentHoleInvalidFace, "The placement face %u was invalid.",
                         face);
}

int VentHoleFrames(const VentHoleInputs& in, std::vector<double>* origins, std::vector<double>* xAxes,
                   std::vector<double>* yAxes) {
    int count = 0;
    double *points = nullptr, *xs = nullptr, *ys = nullptr;
    STEEL_VENT_HOLES_get_points_and_frames(static_cast<int>(in.faces.size()), in.faces.data(), in.guide,
                                           in.guideOffset, in.reverseGuideOffset, in.numVents, in.startOffset,
                                           in.endOffset, in.equalSpacing, in.symmetric, in.spacing, in.startTrim,
                                           in.endTrim, in.angle, &count, &points, &xs, &ys);
    origins->assign(points, points + 3 * count);
    xAxes->assign(xs, xs + 3 * count);
    yAxes->assign(ys, ys + 3 * count);
    SM_free(points);
    SM_free(xs);
    SM_free(ys);
    return count;
}

void VentHoleZ(const double x[3], const double y[3], double z[3]) {
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
}

VentHoleCut VentHoleCutAt(const std::vector<tag_t>& faces, tag_t sketch, const double origin[3], const double x[3],
                          const double y[3], bool quiet) {
    VentHoleCut cut;
    double z[3];
    VentHoleZ(x, y, z);
    const tag_t face = STEEL_VENT_HOLES_find_face_closest_to_point(origin, static_cast<int>(faces.size()),
                                                                   faces.data());
    SHIP_VENT_HOLES_find_cut_thickness_and_offset(face, sketch, x, y, z, origin, quiet, &cut.thickness, &cut.offset,
                                                  &cut.body);
    return cut;
}

void VentHoleStampFaces(tag_t extrude, FEATURE_RECORD* sketchFeature, const double origin[3], const double x[3],
                        const double y[3]) {
    FEATURE_RECORD* record = OlderFeatureRecordOf(extrude);
    if (!record || !sketchFeature) return;
    const std::vector<tag_t> faces = FREC_ask_top_faces(record);
    if (faces.empty()) return;
    // The name is kept on the sketch feature or on its sketch.
    UString size;
    const tag_t feature = OM_ask_object_tag(sketchFeature);
    if (!SHIP_UTILS_GetAttributeValue(feature, "SKETCH_NAME", &size))
        SHIP_UTILS_GetAttributeValue(SHIP_UTILS_get_sketch_rm_tag(feature), "SKETCH_NAME", &size);
    const std::string parameters = SHIP_LIBRARY_get_sketch_attrib_string(sketchFeature).str();
    const std::string type = CustomerDefault("PMAN_Ship_Feature_Identifier_Ventilation_Hole");
    auto triple = [](const double v[3]) { return FormatC("%f,%f,%f", v[0], v[1], v[2]); };
    for (tag_t face : faces) {
        if (!face || !OM::TAG_ask_pointer_of_tag(face)) continue;
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_INSERTPOINT", triple(origin).c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_INSERTXAXIS", triple(x).c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_INSERTYAXIS", triple(y).c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE", type.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", size.str().c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER", parameters.c_str());
    }
}

}  // namespace Ship
}  // namespace Vemo
