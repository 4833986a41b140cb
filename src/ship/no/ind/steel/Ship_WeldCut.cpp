// The older weld cut's own operations: its names, its target face and guide,
// and the placement of its slave sketch at a corner, along a guide or in a
// coordinate system.
#include "ship/no/ind/Ship_WeldCut_SchemaRegistrant.h"

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "vemo/csys.h"
#include "vemo/feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Supplies the older weld cut's names and stored references and works out where its sketch goes.
// TranslateSketch takes the first placement that applies: the weld location, then a guide together
// with a target face, then the coordinate system. The resulting frame fills the caller's section,
// and its z axis is returned as the cut direction. Only the weld-location branch writes the
// placement fields, which it reads back when the corner is not found. HasPlacementInputs can be
// asked beforehand whether the geometry is still there.
char* WeldCut::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.WeldCut"); }
char* WeldCut::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::UICompWeldCut"); }
char* WeldCut::ask_icon() const { return SM_string_copy("orvo_ship_steelweldcutonedge"); }
char* WeldCut::ask_name_prefix() const {
    return SM_string_copy(CustomerDefault("PMAN_Ship_Feature_Identifier_Weld_Cut").c_str());
}

void WeldCut::AskName(char** name) const {
    if (name) *name = SM_string_copy("Weld Cut");
}

tag_t WeldCut::GetTargetFace() const { return CutoutTargetFace(m_targetFace); }
void WeldCut::SetTargetFace(tag_t face) { SetTargetFref(CutoutFaceReference(face, __FILE__)); }
tag_t WeldCut::GetGuideCurve() const { return CutoutCurrentLine(m_guideCurve); }
void WeldCut::SetGuideCurve(tag_t curve) { SetGuideCurveRef(CutoutStoredLine(curve)); }

tag_t WeldCut::SlaveSketchOfFeature() const {
    return m_slaveSketch ? SHIP_UTILS_get_sketch_rm_tag(m_slaveSketch) : NULL_TAG;
}

bool WeldCut::HasPlacementInputs() const {
    // A weld location decides alone: once it is set, the guide is not looked at.
    if (m_weldLocation) {
        tag_t curve = NULL_TAG;
        double position[3];
        // A plain point (no curve under it) places the cut as it is.
        if (!POINT_ON_CURVE_ask(m_weldLocation, &curve, position)) return true;
        return CutoutLineIsValid(curve);
    }
    // The stored reference is tested first and its current geometry second, so a guide that was
    // set but is lost gives false, while one that was never set falls through to true.
    if (m_guideCurve) return CutoutLineIsValid(GetGuideCurve());
    return true;
}

Math::Vector3 WeldCut::TranslateSketch(double* thickness, double* offset, tag_t* targetBody, tag_t section,
                                       bool* cornerLost) {
    if (cornerLost) *cornerLost = false;
    double t = 0, o = 0;
    tag_t body = NULL_TAG;
    const tag_t sketch = SlaveSketchOfFeature();
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin{0, 0, 0};
    if (m_weldLocation) {
        if (SHIP_WELD_CUT_find_sketch_translation_corner(m_weldLocation, sketch, &x, &y, &z, &origin, &t, &body)) {
            // Kept so that a later call that misses the corner can fall back on this frame. The
            // offset is stored as 0 because the corner search supplies none.
            SetPlacementOrigin(origin);
            SetPlacementXVector(x);
            SetPlacementYVector(y);
            SetPlacementZVector(z);
            SetPlacementThickness(t);
            SetPlacementThicknessOffset(0.0);
        } else {
            // The corner is gone for now: the cut stays where it was last
            // placed.
            if (cornerLost) *cornerLost = true;
            // The body is not among the stored values, so on this path the caller gets a
            // direction, a thickness and a filled section but a null target body.
            GetPlacementOrigin(origin);
            GetPlacementXVector(x);
            GetPlacementYVector(y);
            GetPlacementZVector(z);
            t = m_placementThickness;
            o = m_placementThicknessOffset;
        }
    } else if (m_guideCurve && m_targetFace) {
        SHIP_WELD_CUT_find_sketch_translation_along_guide(GetGuideCurve(), GetTargetFace(), AskOwningRecord(), sketch,
                                                          &x, &y, &z, &origin, &t, &body);
    } else {
        SHIP_WELD_CUT_find_sketch_translation_specify_csys(m_coordSystem, GetTargetFace(), sketch, &x, &y, &z, &origin,
                                                           &t, &o, &body);
    }
    // Reached from all the branches, the lost corner included, so the section is filled from
    // whichever frame was settled on above.
    FillSectionFromSketch(sketch, x, y, z, origin, section);
    if (thickness) *thickness = t;
    if (offset) *offset = o;
    if (targetBody) *targetBody = body;
    return z;
}

}  // namespace Ship
}  // namespace Vemo
