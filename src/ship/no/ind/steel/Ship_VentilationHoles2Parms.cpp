// The newer ventilation holes: their target faces and trims, the slave
// sketch of their spreadsheet feature, what they depend on and the hole
// attributes on the faces of their extrusions.
#include "ship/no/ind/Ship_VentilationHoles2Parms_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "ship/no/ind/steel/ship_vent_holes_common.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Gives the newer ventilation holes access to their stored references, and handles their hole
// frames, parents and face attributes. Callers deal in face and trim tags, while the cut-out
// helpers translate these to and from what is stored. The frames are three parallel lists that
// StoreFrames rewrites; AssignAttributes pairs frame i with slave extrusion i, so the frames have
// to be stored before it is called. It also needs the sketch that GetSlaveSketch finds through the
// owning record.
char* VentilationHoles2Parms::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }

char* VentilationHoles2Parms::ask_name_prefix() const {
    // The text pointer is valid only while the temporary string lives, so the copy has to be made
    // within this one expression.
    return SM_string_copy(CustomerDefault("PMAN_Ship_Feature_Identifier_Ventilation_Hole").c_str());
}

tag_t VentilationHoles2Parms::GetTargetFace(int index) const { return CutoutTargetFace(GetTargetFref(index)); }

void VentilationHoles2Parms::SetTargetFace(int index, tag_t face) {
    SetTargetFref(index, CutoutFaceReference(face, __FILE__));
}

tag_t VentilationHoles2Parms::GetStartTrim() const { return CutoutCurrentLine(m_startTrim); }
void VentilationHoles2Parms::SetStartTrim(tag_t trim) { SetStartTrimRef(CutoutStoredLine(trim)); }
tag_t VentilationHoles2Parms::GetEndTrim() const { return CutoutCurrentLine(m_endTrim); }
void VentilationHoles2Parms::SetEndTrim(tag_t trim) { SetEndTrimRef(CutoutStoredLine(trim)); }

tag_t VentilationHoles2Parms::GetSlaveSketch() const {
    FEATURE_RECORD* record = AskOwningRecord();
    if (!record) return NULL_TAG;
    const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    if (slaves.size() != 1) return NULL_TAG;
    FEATURE_PARMS* p = slaves[0]->GetParms();
    // The class test must stay ahead of the cast: static_cast checks nothing at run time, and a
    // slave of another class would be read as a spreadsheet feature.
    if (!p || !OM::IsSubClass(p->GetClassId(), SteelFeatureSpreadsheetParmsClassId)) return NULL_TAG;
    return static_cast<SteelFeatureSpreadsheetParms*>(p)->GetSketchTag();
}

void VentilationHoles2Parms::StoreFrames(int n, const std::vector<double>& origins,
                                         const std::vector<double>& xAxes, const std::vector<double>& yAxes) {
    // Resetting the counts first drops the old frames: going from 5 holes to 3 leaves 3 entries,
    // not 3 new ones followed by 2 old ones. Each array must hold at least 3 * n values, since the
    // element access below checks no range.
    SetNumVentOrigins(0);
    SetNumVentXVecs(0);
    SetNumVentYVecs(0);
    for (int i = 0; i < n; ++i) {
        SetVentOrigin(i, Math::Point3{origins[3 * i], origins[3 * i + 1], origins[3 * i + 2]});
        SetVentXVec(i, Math::Vector3{xAxes[3 * i], xAxes[3 * i + 1], xAxes[3 * i + 2]});
        SetVentYVec(i, Math::Vector3{yAxes[3 * i], yAxes[3 * i + 1], yAxes[3 * i + 2]});
    }
}

void VentilationHoles2Parms::AssignAttributes(const FEATURE_RECORD*) {
    const tag_t sketch = GetSlaveSketch();
    if (!sketch) return;
    FEATURE_RECORD* sketchFeature = OlderFeatureRecordOf(sketch);
    // When the tag leads to no feature record directly, it is taken as a sketch and the sketch's
    // feature is asked for instead. If that fails too, no face is stamped.
    if (!sketchFeature) sketchFeature = SKETCH_ask_feature(sketch);
    if (!sketchFeature) return;
    const int n = GetNumVentOrigins();
    // Both counts bound the loop because frames and extrusions are separate lists; 4 frames and 3
    // extrusions stamp 3 holes.
    for (int i = 0; i < n && i < GetSlaveExtrudeCount(); ++i) {
        Math::Point3 o;
        Math::Vector3 x, y;
        GetVentOrigin(i, o);
        GetVentXVec(i, x);
        GetVentYVec(i, y);
        const double origin[3] = {o.x, o.y, o.z}, xa[3] = {x.x, x.y, x.z}, ya[3] = {y.x, y.y, y.z};
        VentHoleStampFaces(GetSlaveExtrude(i), sketchFeature, origin, xa, ya);
    }
}

// --- feature operations ----------------------------------------------------------------

void VentilationHoles2Parms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>&,
                                              std::vector<UString>&) const {}

void VentilationHoles2Parms::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    // The class ids are compared for equality, so a record of a derived class adds no parents
    // here, unlike the subclass test in GetSlaveSketch.
    if (!parents || !record || !record->GetParms() ||
        record->GetParms()->GetClassId() != VentilationHoles2ParmsClassId)
        return;
    for (int i = 0; i < GetTargetFaceCount(); ++i)
        if (FACE_REFERENCE* reference = GetTargetFref(i))
            SHIP_add_tag_parents_to_set(OM_ask_object_tag(reference), parents, record, mode);
    if (m_sectionGuide) SHIP_add_tag_parents_to_set(OM_ask_object_tag(m_sectionGuide), parents, record, mode);
    CutoutAddLineParents(m_startTrim, parents, record, mode);
    CutoutAddLineParents(m_endTrim, parents, record, mode);
}

// Only the target faces contribute: the guide and the trims are parents of the feature but add
// nothing here. Empty entries and references that yield a zero tag are skipped.
void VentilationHoles2Parms::ImplementAskBodyParents(const FEATURE_RECORD*, OM::Set* parents) const {
    if (!parents) return;
    for (int i = 0; i < GetTargetFaceCount(); ++i)
        if (FACE_REFERENCE* reference = GetTargetFref(i))
            if (tag_t bref = CM_reference_ask_bref(OM_ask_object_tag(reference))) parents->Insert(bref);
}

// Leaves both out arguments untouched, so the caller sees whatever it set beforehand.
void VentilationHoles2Parms::ImplementAskUiParents(const FEATURE_RECORD*, int*, CMCP_parent_select_c**) const {}

}  // namespace Ship
}  // namespace Vemo
