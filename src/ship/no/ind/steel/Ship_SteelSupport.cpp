// The steel support's own operations: its names, its reference fields, the
// check that its placement inputs are still there and the placement of its
// library sections.
#include "ship/no/ind/Ship_SteelSupport_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/steel/ship_steel_support_placement.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/object.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Names the support, finds its body and works out its placement. Line inputs are converted when
// stored and converted back when read, so both the validity check and the placement go through the
// getters instead of the raw members. The check looks just at the inputs of the chosen placement
// method, whereas the placement gathers the inputs of all methods into one structure, solves a
// frame from it, then fills the sections and derives the extrusion limits from that frame. A
// missing expression counts as 0 throughout.
double SupportValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }
double SupportSigned(const EXP_expression* e, bool reverse) {
    return reverse ? -SupportValueOf(e) : SupportValueOf(e);
}
// The null test comes first, so the alive query is made only for a real tag.
bool SupportObjectExists(tag_t t) { return t && OBJ_is_alive(t); }

}  // namespace

char* SteelSupport::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.SteelSupport"); }
char* SteelSupport::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::SteelSupport"); }
char* SteelSupport::ask_icon() const { return SM_string_copy("orvo_ship_steelsupport"); }
char* SteelSupport::ask_name_prefix() const {
    // The prefix is read from the customer defaults at each call, so it follows that setting,
    // unlike the fixed names above.
    return SM_string_copy(CustomerDefault("PMAN_Ship_Feature_Identifier_Support").c_str());
}

tag_t SteelSupport::AskOwningBody() const {
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(m_slaveMainExtrude);
    if (!extrude) return NULL_TAG;
    const std::vector<tag_t> bodies = EXTRUDE_SHEET_ask_bodies(extrude);
    // Only the first body counts when the extrusion has several; an extrusion without bodies gives
    // the same null as no extrusion.
    return bodies.empty() ? NULL_TAG : bodies.front();
}

void SteelSupport::AskName(char** name) const {
    if (name) *name = SM_string_copy("SteelSupport");
}

tag_t SteelSupport::GetGuideCurve() const { return CutoutCurrentLine(m_guideCurve); }
// Converts to the stored form that GetGuideCurve turns back; a raw tag written to the member would
// bypass this. The other line setters work alike.
void SteelSupport::SetGuideCurve(tag_t curve) { SetGuideCurveRef(CutoutStoredLine(curve)); }
tag_t SteelSupport::GetLine1() const { return CutoutCurrentLine(m_line1); }
void SteelSupport::SetLine1(tag_t line) { SetLine1Ref(CutoutStoredLine(line)); }
tag_t SteelSupport::GetLine2() const { return CutoutCurrentLine(m_line2); }
void SteelSupport::SetLine2(tag_t line) { SetLine2Ref(CutoutStoredLine(line)); }
tag_t SteelSupport::GetOrientationLine() const { return CutoutCurrentLine(m_orientationLine); }
void SteelSupport::SetOrientationLine(tag_t line) { SetOrientationLineRef(CutoutStoredLine(line)); }

bool SteelSupport::IsPlacementValid() const {
    switch (m_placementMethod) {
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines:
            // Both planes and both lines must exist; losing one makes the placement invalid.
            // Offsets, angle and caps have no part in this check.
            return SupportObjectExists(m_startPlane) && SupportObjectExists(m_endPlane) &&
                   CutoutLineIsValid(GetLine1()) && CutoutLineIsValid(GetLine2());
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyLine:
            return CutoutLineIsValid(GetGuideCurve()) && CutoutLineIsValid(GetOrientationLine());
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyCsys:
            return SupportObjectExists(m_coordSystem);
        default:
            // A method value outside the three above is invalid, whatever inputs are set.
            return false;
    }
}

Math::Vector3 SteelSupport::TranslateSketch(tag_t mainSection, tag_t startSection, tag_t endSection,
                                            double* startCapBegin, double* mainBegin, double* mainEnd,
                                            double* endCapEnd) {
    SteelSupportInputs in;
    in.method = m_placementMethod;
    in.startPlane = m_startPlane;
    in.endPlane = m_endPlane;
    in.line1 = GetLine1();
    in.line2 = GetLine2();
    in.guide = GetGuideCurve();
    in.orientation = GetOrientationLine();
    in.csys = m_coordSystem;
    // The reverse flags are folded into the sign here and not passed on: an offset of 40 with its
    // flag set goes in as -40, and -40 becomes 40.
    in.line1Offset = SupportSigned(m_line1Offset, m_reverseLine1Offset);
    in.line2Offset = SupportSigned(m_line2Offset, m_reverseLine2Offset);
    in.startOffset = SupportSigned(m_startOffset, m_reverseStartOffset);
    in.endOffset = SupportSigned(m_endOffset, m_reverseEndOffset);
    // The angle and the cap thicknesses have no reverse flag and keep the sign of their
    // expressions.
    in.angle = SupportValueOf(m_angularDim);
    in.caps = m_supportCapOptions;
    in.startCapThickness = SupportValueOf(m_startCapThickness);
    in.endCapThickness = SupportValueOf(m_endCapThickness);
    in.supportType = GetSupportType();
    in.supportSize = GetSupportSize();
    in.startCapType = GetStartCapType();
    in.startCapSize = GetStartCapSize();
    in.endCapType = GetEndCapType();
    in.endCapSize = GetEndCapSize();
    // The frame has to be solved first, since the sections are placed in it and the limits depend
    // on its length.
    const SteelSupportFrame frame = SteelSupportPlace(in);
    SteelSupportFillSections(in, frame, mainSection, startSection, endSection);
    const SteelSupportLimits l = SteelSupportLimitsOf(in, frame.length);
    // Each distance is optional: a null pointer skips that one and the rest are still written.
    if (startCapBegin) *startCapBegin = l.startCapBegin;
    if (mainBegin) *mainBegin = l.mainBegin;
    if (mainEnd) *mainEnd = l.mainEnd;
    if (endCapEnd) *endCapEnd = l.endCapEnd;
    return frame.z;
}

}  // namespace Ship
}  // namespace Vemo
