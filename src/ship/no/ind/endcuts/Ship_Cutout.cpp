// The older cutout's own operations: its names, its target face and lines,
// and the placement of its slave sketch on the plate face.
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"

#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Supplies the older cutout's names and turns its stored references into a placement on the plate
// face. The setters convert a face or line into the form the fields keep and the getters convert
// it back, so the placement code works on what the getters return, not on the raw fields. Validity
// check and placement read the same face, lines and coordinate system; Cutout_create_body asks
// IsPlacementValid before it calls TranslateSketch.
char* Cutout::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ShipCutout"); }
char* Cutout::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::UICompCutout"); }
char* Cutout::ask_icon() const { return SM_string_copy("orvo_ship_steelcutout"); }
char* Cutout::ask_name_prefix() const { return SM_string_copy("Cutout"); }

void Cutout::AskName(char** name) const {
    if (name) *name = SM_string_copy("Cutout");
}

tag_t Cutout::GetTargetFace() const { return CutoutTargetFace(m_targetFace); }
void Cutout::SetTargetFace(tag_t face) { SetTargetFref(CutoutFaceReference(face, __FILE__)); }

tag_t Cutout::GetLine1() const { return CutoutCurrentLine(m_line1); }
tag_t Cutout::GetLine2() const { return CutoutCurrentLine(m_line2); }
void Cutout::SetLine1(tag_t line) { SetLine1Ref(CutoutStoredLine(line)); }
void Cutout::SetLine2(tag_t line) { SetLine2Ref(CutoutStoredLine(line)); }

// The field holds the sketch's feature, not the sketch, so the sketch has to be looked up before
// it can be placed.
tag_t Cutout::SlaveSketchOfFeature() const { return m_slaveSketch ? SHIP_UTILS_get_sketch_rm_tag(m_slaveSketch) : NULL_TAG; }

// Looks at the references alone: offsets, reverse flags and angle play no part in the answer.
bool Cutout::IsPlacementValid() const {
    return CutoutPlacementIsValid(GetTargetFace(), m_coordSystem, GetLine1(), GetLine2());
}

Math::Vector3 Cutout::TranslateSketch(double* depth, double* offset, tag_t* targetBody, tag_t section) {
    const CutoutPlacement placement = CutoutPlacementOf(GetTargetFace(), m_coordSystem, GetLine1(), GetLine2(),
                                                        m_linearOffset1, m_reverseDirection1, m_linearOffset2,
                                                        m_reverseDirection2, m_angularDim);
    return CutoutPlaceSketch(placement, SlaveSketchOfFeature(), false, section, depth, offset, targetBody);
}

}  // namespace Ship
}  // namespace Vemo
