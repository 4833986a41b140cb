// The newer weld cut: where it places its slave spreadsheet feature's sketch
// and how it takes over the faces of the one feature that cuts for it.
#include "ship/no/ind/Ship_WeldCut2Parms_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Places the sketch of the newer weld cut and takes over the faces of its child. Both operations
// need a record with exactly one slave and otherwise return early. TranslateSketch reaches the
// sketch through that slave's spreadsheet parameters, lets one of three helpers work out the frame
// and fills the caller's section from it. The frame is not stored, so it is worked out anew on
// each call. ApplyFeature separately adds the slave's faces to the record.
char* WeldCut2Parms::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }
char* WeldCut2Parms::ask_name_prefix() const { return SM_string_copy("Weld Cut"); }

tag_t WeldCut2Parms::GetTargetFace() const { return CutoutTargetFace(m_targetFace); }
void WeldCut2Parms::SetTargetFace(tag_t face) { SetTargetFref(CutoutFaceReference(face, __FILE__)); }
tag_t WeldCut2Parms::GetGuideCurve() const { return CutoutCurrentLine(m_guideCurve); }
void WeldCut2Parms::SetGuideCurve(tag_t curve) { SetGuideCurveRef(CutoutStoredLine(curve)); }

Math::Vector3 WeldCut2Parms::TranslateSketch(const FEATURE_RECORD* record, double* thickness, double* offset,
                                            tag_t* targetBody, tag_t section) {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin{0, 0, 0};
    double t = 0, o = 0;
    tag_t body = NULL_TAG;
    // Cleared before the first test, so that each early return below leaves zeros in the out
    // values and gives the default direction.
    if (thickness) *thickness = 0;
    if (offset) *offset = 0;
    if (targetBody) *targetBody = NULL_TAG;
    // A null record becomes an empty list, which the size test then turns away before the first
    // slave is read.
    const std::vector<FEATURE_RECORD*> slaves = record ? FREC_ask_slave_features(record) : std::vector<FEATURE_RECORD*>{};
    if (slaves.size() != 1) return z;
    FEATURE_PARMS* parms = slaves[0]->GetParms();
    if (!parms || !OM::IsSubClass(parms->GetClassId(), SteelFeatureSpreadsheetParmsClassId)) return z;
    const tag_t sketchFeature = static_cast<SteelFeatureSpreadsheetParms*>(parms)->GetSketchTag();
    // The spreadsheet parameters hold the tag of a sketch feature, while the helpers work on the
    // sketch itself. A zero at either step ends with the defaults.
    const tag_t sketch = sketchFeature ? SHIP_UTILS_get_sketch_rm_tag(sketchFeature) : NULL_TAG;
    if (!sketch) return z;
    if (m_cornerPoint) {
        // The corner's placement is used as found; nothing of it is kept.
        SHIP_WELD_CUT_find_sketch_translation_corner(m_cornerPoint, sketch, &x, &y, &z, &origin, &t, &body);
    } else if (m_guideCurve && m_targetFace) {
        SHIP_WELD_CUT_find_sketch_translation_along_guide(GetGuideCurve(), GetTargetFace(), AskOwningRecord(), sketch,
                                                          &x, &y, &z, &origin, &t, &body);
    } else {
        // Also reached when only one of guide and target face is set. This is the one helper that
        // is given the offset, so the offset stays 0 for the other two placements.
        SHIP_WELD_CUT_find_sketch_translation_specify_csys(m_coordSystem, GetTargetFace(), sketch, &x, &y, &z, &origin,
                                                           &t, &o, &body);
    }
    FillSectionFromSketch(sketch, x, y, z, origin, section);
    if (thickness) *thickness = t;
    if (offset) *offset = o;
    if (targetBody) *targetBody = body;
    return z;
}

int WeldCut2Parms::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    if (!record) return 0;
    // The faces are added to this same record, which the signature hands over as const, hence the
    // cast.
    FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
    const std::vector<FEATURE_RECORD*> children = FREC_ask_slave_features(r);
    if (children.size() != 1 || !children[0]) return 0;
    // The cut's faces are those its one child made.
    std::vector<tag_t> kernelFaces;
    // Faces without a kernel entity are dropped so that no zero enters the list; the list is
    // passed on even when it ends up empty.
    for (tag_t face : FREC_ask_top_faces(children[0]))
        if (tag_t k = TOPOL_ask_kernel_entity(face)) kernelFaces.push_back(k);
    FREC_add_entities_to_feature_tag(r, kernelFaces);
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
