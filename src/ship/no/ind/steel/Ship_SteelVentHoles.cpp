// The steel vent holes' own operations: their names, target faces and trims,
// the check of their placement inputs and the computation and storing of the
// hole frames.
#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_vent_holes.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/steel/ship_vent_holes_common.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Gives the vent hole feature its names and acts as the layer between its stored references and
// the shared vent hole functions. Getters turn stored face and trim references into current
// objects, and setters do the reverse. ArePlacementInputsValid and ComputeFrames both gather the
// fields and pass them to shared functions, so the geometry is worked out there and not here.
// StoreFrames writes computed frames back to the fields; ComputeFrames itself is const and stores
// nothing.
char* SteelVentHoles::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.SteelVentHoles"); }
char* SteelVentHoles::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::UICompVentHoles"); }
char* SteelVentHoles::ask_icon() const { return SM_string_copy("orvo_ship_steelventilationhole"); }
// The prefix comes from a customer default and can differ between sites, whereas AskName gives a
// fixed text. It is copied within the same statement, while the string behind c_str is still
// alive.
char* SteelVentHoles::ask_name_prefix() const {
    return SM_string_copy(CustomerDefault("PMAN_Ship_Feature_Identifier_Ventilation_Hole").c_str());
}

void SteelVentHoles::AskName(char** name) const {
    if (name) *name = SM_string_copy("SteelVentHoles");
}

tag_t SteelVentHoles::GetTargetFace(int index) const { return CutoutTargetFace(GetTargetFref(index)); }

void SteelVentHoles::SetTargetFace(int index, tag_t face) {
    SetTargetFref(index, CutoutFaceReference(face, __FILE__));
}

tag_t SteelVentHoles::GetStartTrim() const { return CutoutCurrentLine(m_startTrim); }
void SteelVentHoles::SetStartTrim(tag_t trim) { SetStartTrimRef(CutoutStoredLine(trim)); }
tag_t SteelVentHoles::GetEndTrim() const { return CutoutCurrentLine(m_endTrim); }
void SteelVentHoles::SetEndTrim(tag_t trim) { SetEndTrimRef(CutoutStoredLine(trim)); }

tag_t SteelVentHoles::SlaveSketchOfFeature() const {
    // The null test keeps the sketch lookup from being called for a feature that has no slave
    // sketch yet.
    return m_slaveSketch ? SHIP_UTILS_get_sketch_rm_tag(m_slaveSketch) : NULL_TAG;
}

std::vector<tag_t> SteelVentHoles::TargetFaces() const {
    std::vector<tag_t> faces;
    // Faces that are gone stay in the list as 0, so positions match the stored indexes and the
    // validity check can notice them.
    for (int i = 0; i < GetTargetFaceCount(); ++i) faces.push_back(GetTargetFace(i));
    return faces;
}

std::vector<tag_t> SteelVentHoles::SlaveExtrudes() const {
    std::vector<tag_t> extrudes;
    for (int i = 0; i < GetSlaveExtrudeCount(); ++i) extrudes.push_back(GetSlaveExtrude(i));
    return extrudes;
}

bool SteelVentHoles::ArePlacementInputsValid() const {
    // Each trim is passed with a flag telling whether one is stored. A trim that was set but is
    // gone arrives as 0 with true, and one never set as 0 with false; the tag alone could not tell
    // these apart.
    return VentHoleInputsValid(TargetFaces(), m_sectionGuide ? OM_ask_object_tag(m_sectionGuide) : NULL_TAG,
                               m_startTrim ? GetStartTrim() : NULL_TAG, m_startTrim != NULL_TAG,
                               m_endTrim ? GetEndTrim() : NULL_TAG, m_endTrim != NULL_TAG);
}

int SteelVentHoles::ComputeFrames(std::vector<double>* origins, std::vector<double>* xAxes,
                                  std::vector<double>* yAxes) const {
    // Expressions are reduced to plain numbers here, while the reverse, equal spacing and
    // symmetric choices travel as separate flags.
    VentHoleInputs in;
    in.faces = TargetFaces();
    in.guide = m_sectionGuide ? OM_ask_object_tag(m_sectionGuide) : NULL_TAG;
    in.guideOffset = VentHoleValueOf(m_guideOffset);
    in.reverseGuideOffset = m_reverseGuideOffset;
    in.numVents = m_numVents;
    in.startOffset = VentHoleValueOf(m_onPathStartOffset);
    in.endOffset = VentHoleValueOf(m_onPathEndOffset);
    in.equalSpacing = m_equalSpacing;
    in.symmetric = m_symmetricOffset;
    in.spacing = VentHoleValueOf(m_ventSpacing);
    in.startTrim = GetStartTrim();
    in.endTrim = GetEndTrim();
    in.angle = VentHoleValueOf(m_angularDim);
    // The return value is the number of frames, which is the n that StoreFrames expects along with
    // the same three arrays.
    return VentHoleFrames(in, origins, xAxes, yAxes);
}

void SteelVentHoles::StoreFrames(int n, const std::vector<double>& origins, const std::vector<double>& xAxes,
                                 const std::vector<double>& yAxes) {
    // The counts go to zero first so that a smaller n leaves no frames from an earlier update; the
    // loop then fills from index 0. With n of 0 the three arrays end up empty.
    SetNumVentOrigins(0);
    SetNumVentXVecs(0);
    SetNumVentYVecs(0);
    for (int i = 0; i < n; ++i) {
        // Each array is flat with three values a hole and must hold at least 3 * n of them, since
        // nothing checks the size. For i = 2 the origin is read from entries 6, 7 and 8.
        SetVentOrigin(i, Math::Point3{origins[3 * i], origins[3 * i + 1], origins[3 * i + 2]});
        SetVentXVec(i, Math::Vector3{xAxes[3 * i], xAxes[3 * i + 1], xAxes[3 * i + 2]});
        SetVentYVec(i, Math::Vector3{yAxes[3 * i], yAxes[3 * i + 1], yAxes[3 * i + 2]});
    }
}

}  // namespace Ship
}  // namespace Vemo
