// The excess-material feature: its names, its face and the marking of the
// curves of its composite-curve slave.
#include "ship/no/ind/Ship_ExcessMaterial_SchemaRegistrant.h"

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/cformat.h"
#include "vemo/composite_curve.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// The customer defaults of the marking curves, read once per process.
struct ExcessLineDefaults {
    // The order has to match the initialiser in excessLineDefaults, which fills the fields by
    // position.
    int color, font, width;
};
const ExcessLineDefaults& excessLineDefaults() {
    // Read on the first call and kept, so a default changed later in the session has no effect on
    // MarkCurves.
    static const ExcessLineDefaults d{PMAN_ask_int("PMAN_Ship_Manufacturing_Excess_Material_Line_Color"),
                                      PMAN_ask_int("PMAN_Ship_Manufacturing_Excess_Material_Line_Font"),
                                      PMAN_ask_int("PMAN_Ship_Manufacturing_Excess_Material_Line_Width")};
    return d;
}

}  // namespace

char* ExcessMaterial::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ExcessMaterial"); }

char* ExcessMaterial::ask_name_prefix() const { return SM_string_copy("Excess Material"); }

void ExcessMaterial::AskName(char** name) const {
    if (name) *name = SM_string_copy("Excess Material");
}

tag_t ExcessMaterial::GetFace() const {
    // The feature stores a face reference, not the face, so the face is looked up anew on each
    // call.
    return m_face ? FACEREF_ask_face(OM_ask_object_tag(m_face)) : NULL_TAG;
}

void ExcessMaterial::SetFace(tag_t face) {
    // The displayed face is first turned into its reference. If there is none, or the object is of
    // another class, null is stored and an earlier face is cleared.
    tag_t reference = face ? MOD_UI_ask_ref_of_disp_entity(face) : NULL_TAG;
    OM::Object* o = reference ? TAG_ask_pointer_of_tag(reference) : nullptr;
    SetFref(o && OM::IsSubClass(o->GetClassId(), FACE_REFERENCEClassId) ? static_cast<FACE_REFERENCE*>(o) : nullptr);
}

void ExcessMaterial::MarkCurves() const {
    OM::Object* o = m_slaveCompositCurve ? TAG_ask_pointer_of_tag(m_slaveCompositCurve) : nullptr;
    // The slave is held as a tag and may be unset or no longer resolve. The class check has to
    // come before the cast below.
    if (!o || !OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) || !m_offsetDistance) return;
    auto* record = static_cast<FEATURE_RECORD*>(o);
    if (!CCURVE_is_composite_curve(record)) return;
    // An offset of 2.5 becomes the text "2.500000". It is formatted once, and all curves get the
    // same text.
    const UString amount(FormatC("%f", EXP_ask_value_of_exp(m_offsetDistance)));
    const ExcessLineDefaults& d = excessLineDefaults();
    // Setting the same attribute and display values again changes nothing, so the marking can be
    // repeated after each update.
    for (tag_t curve : CCURVE_ask_curves(record)) {
        SHIP_UTILS_SetAttributeValue(curve, "MK_EXCESS_MATERIAL", amount);
        DISPLAY_set_color(curve, d.color);
        DISPLAY_set_line_font(curve, d.font);
        DISPLAY_set_line_width(curve, d.width);
    }
}

}  // namespace Ship
}  // namespace Vemo
