// The older profile's builder writing its inputs into the profile and
// assembling the slave features that make the profile's body: the end-cut
// data and sketches, the curve lengths, the frames, the body, the end cuts,
// the tapers, the last slave and the order in which the slaves hang on the
// profile.
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/profiles/ship_profile_builder_internal.h"
#include "ship/no/ind/profiles/ship_profile_slaves.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/datum_csys.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_display.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::Math::Vector3;
using Vemo::Ship::Profile;

namespace Vemo {
namespace ShipJA {

namespace {

tag_t assemblyTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

bool angleIsZero(const EXP_expression* e) {
    return std::fabs(Ship::ProfileBuilderValue(e)) <= MODL_ask_angle_tolerance();
}
bool offsetIsZero(const EXP_expression* e) {
    return std::fabs(Ship::ProfileBuilderValue(e)) <= MODL_ask_distance_tolerance();
}

// Edits the expression to the text, or makes a new one of the text in the
// unit of the measure.
EXP_expression* editOrCreate(EXP_expression* e, const char* text, int measure) {
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    if (e) {
        if (int code = EXP_edit_exp_no_update(work, e, text))
            ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
        return e;
    }
    return EXP_create_sys_exp_with_units_all_errors(work, text, UNIT_ask_default_unit_obj_for_measure(measure));
}

// Runs the body while the profile's body slave is set aside, so that what
// the body does to the part does not rebuild the profile's body with it.
template <typename F>
void withoutBody(Profile* p, F body) {
    const tag_t slave = p->GetSlaveExtrude();
    p->SetSlaveExtrude(NULL_TAG);
    try {
        body();
    } catch (...) {
        p->SetSlaveExtrude(slave);
        throw;
    }
    p->SetSlaveExtrude(slave);
}

}  // namespace

// --- the transfer ---------------------------------------------------------------------------

void ProfileBuilder::TransferBuilderDataToFrec() {
    Profile* p = ProfileOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    m_toDelete.clear();
    // Plain choices go over as they are.
    p->SetType(GetType());
    p->SetSectionType(GetSectionType());
    p->SetOrientType(GetOrientType());
    p->SetBeltAlignment(GetBeltAlignment());
    p->SetFaceOffsetVector(GetFaceOffsetVector());
    p->SetFullLibString(GetFullLibString());
    p->SetGuideSection(m_loopSection);
    p->SetGuideOffsetVector(GetGuideOffsetVector());
    // An edited profile keeps its own expressions; a new one takes copies of
    // the builder's.
    const bool editing = p->GetFaceOffsetExpression() != nullptr;
    if (editing) {
        p->SetFaceOffsetExpression(m_faceOffsetExpression);
        p->SetAngleOfRotation(m_angleOfRotation);
        p->SetGuideOffsetExpression(m_guideOffsetExpression);
        p->SetPlateHeight(m_plateHeight);
        p->SetPlateWidth(m_plateWidth);
    } else {
        p->SetFaceOffsetExpression(Ship::ProfileBuilderCopyExpression(m_faceOffsetExpression));
        p->SetAngleOfRotation(Ship::ProfileBuilderCopyExpression(m_angleOfRotation));
        p->SetGuideOffsetExpression(Ship::ProfileBuilderCopyExpression(m_guideOffsetExpression));
        p->SetPlateHeight(Ship::ProfileBuilderCopyExpression(m_plateHeight));
        p->SetPlateWidth(Ship::ProfileBuilderCopyExpression(m_plateWidth));
    }
    // Which ends need their taper made again. A new profile tapers both ends
    // unless it has no end cuts; an edit redoes an end only when its taper
    // type or the end-cut type changed, and a zero angle keeps the stored type.
    bool startTaper = true, endTaper = true;
    if (p->GetSlaveExtrude()) {
        if (angleIsZero(m_startECBuilder->GetAngle())) m_startECBuilder->SetTaperType(p->GetStartTaperType());
        if (angleIsZero(m_endECBuilder->GetAngle())) m_endECBuilder->SetTaperType(p->GetEndTaperType());
        startTaper = p->GetStartTaperType() != m_startECBuilder->GetTaperType();
        if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_Symmetric)
            endTaper = startTaper;
        else
            endTaper = !(p->GetEndTaperType() == m_endECBuilder->GetTaperType() || angleIsZero(m_endECBuilder->GetAngle()));
        if (p->GetEndCutType() != GetEndCutType()) startTaper = endTaper = true;
    } else if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_None) {
        startTaper = endTaper = false;
    }
    SetEndCutType();
    // The library type and size, for a profile section.
    if (GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Profile) {
        const bool belt = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt;
        const int type = belt ? GetBeltType() : GetProfileType();
        const int size = belt ? GetBeltSize() : GetProfileSize();
        if ((belt ? GetBeltTypesCount() : GetProfileTypesCount()) > 0) {
            p->SetProfileType(belt ? GetBeltTypesList(type) : GetProfileTypesList(type));
            const SizeList* sizes = belt ? GetBeltSizeList(type) : GetProfileSizeList(type);
            p->SetProfileSize(sizes && size < sizes->GetSizeListCount() ? sizes->GetSize(size) : "");
        }
    }
    // Chosen frames are stored by their features where they have one.
    if (GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_DatumCsys) {
        const std::vector<tag_t> chosen = m_selectCsys->GetObjects();
        p->SetCsysFeatureElementsCount(0);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            FEATURE_RECORD* f = FREC_ask_frec_of_object(chosen[i]);
            p->SetCsysFeatureElements(static_cast<int>(i), f ? OM_ask_object_tag(f) : chosen[i]);
        }
    }
    // The name attribute; an index outside the list stores an empty name.
    const std::string name = GetAttributeName() >= 0 && GetAttributeName() < GetAvailableAttributeNamesCount()
                                 ? GetAvailableAttributeName(GetAttributeName())
                                 : "";
    p->SetNameAttrib(name.c_str());
    // Whether the body is extruded or swept, and whether it comes from the
    // library, are fixed when the profile is made.
    const bool linear = p->SectionIsLinear(m_loopSection), planar = p->CollectorIsPlanar();
    if (!editing) {
        p->SetUseExtrude(linear && planar);
        p->SetCreateFromLibString(GetCreateFromLibString());
    }
    const bool fromLib = p->GetCreateFromLibString();
    // A profile on curved faces, not taken from the library, runs along its
    // guide moved across the faces.
    const bool offsetGuide = !fromLib && GetType() == JA_PROFILE_BUILDER_TypeOption_Profile && !planar;
    if (offsetGuide) CreateOffsetCurve();
    double offset = 0.0;
    p->GetMaxSectionHeight(&offset);
    // The end-cut sketches. Those the edit replaces or drops are kept aside
    // and deleted at the end; a symmetric cut uses the start's sketch at
    // both ends.
    tag_t replacedStart = NULL_TAG, replacedEnd = NULL_TAG;
    if (m_startECBuilder->GetSketchBlock()->GetSketchTag() && GetEndCutType() != JA_PROFILE_BUILDER_EndCutOption_None) {
        withoutBody(p, [&] { replacedStart = UpdateStartECSketch(); });
    } else {
        replacedStart = p->GetSlaveStartECSketch();
        p->SetSlaveStartECSketch(NULL_TAG);
    }
    if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_Symmetric && p->GetSlaveStartECSketch()) {
        if (p->GetSlaveEndECSketch() && p->GetSlaveEndECSketch() != p->GetSlaveStartECSketch() &&
            p->GetSlaveEndECSketch() != replacedStart)
            replacedEnd = p->GetSlaveEndECSketch();
        p->SetSlaveEndECSketch(p->GetSlaveStartECSketch());
    } else if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_TwoSided &&
               m_endECBuilder->GetSketchBlock()->GetSketchTag()) {
        if (p->GetSlaveEndECSketch() == p->GetSlaveStartECSketch() && p->GetSlaveEndECSketch()) p->SetSlaveEndECSketch(NULL_TAG);
        withoutBody(p, [&] { replacedEnd = UpdateEndECSketch(); });
    } else {
        replacedEnd = p->GetSlaveEndECSketch() != p->GetSlaveStartECSketch() ? p->GetSlaveEndECSketch() : NULL_TAG;
        p->SetSlaveEndECSketch(NULL_TAG);
    }
    if (replacedEnd == replacedStart) replacedEnd = NULL_TAG;
    // The curve length that places the end cuts: edited where it exists, else
    // made on the guide or its offset.
    UString startName, endName;
    if (FEATURE_RECORD* lengths = Ship::OlderFeatureRecordOf(p->GetSlaveEndCutCurveLength())) {
        CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(lengths);
        try {
            if ((fromLib || GetType() == JA_PROFILE_BUILDER_TypeOption_Belt || planar) &&
                !Ship::ProfileSectionsChainAlike(b->GetSection(), assemblyTagOf(m_loopSection)))
                b->SetSection(assemblyTagOf(m_loopSection));
            b->GetExtensionData()->SetExtensionShape(CURVELENGTH_EXTENSION_LINEAR);
            b->GetExtensionData()->SetOutputKind(CURVELENGTH_OUTPUT_JOINED);
            startName = EXP_ask_name(b->GetExtensionData()->GetStartExpression());
            endName = EXP_ask_name(b->GetExtensionData()->GetEndExpression());
            CommitCurveLength(b, &lengths);
        } catch (...) {
            JAX_destroy_builder(b);
            throw;
        }
        JAX_destroy_builder(b);
    } else {
        CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
        FEATURE_RECORD* made = nullptr;
        try {
            b->SetSection(offsetGuide && p->GetOffsetSection() ? assemblyTagOf(p->GetOffsetSection())
                                                               : assemblyTagOf(m_loopSection));
            b->GetExtensionData()->SetStartDistance(m_curveLengthData->GetStartDistance().c_str());
            b->GetExtensionData()->SetEndDistance(m_curveLengthData->GetEndDistance().c_str());
            startName = EXP_ask_name(b->GetExtensionData()->GetStartExpression());
            endName = EXP_ask_name(b->GetExtensionData()->GetEndExpression());
            CommitCurveLength(b, &made);
        } catch (...) {
            JAX_destroy_builder(b);
            throw;
        }
        JAX_destroy_builder(b);
        p->SetSlaveEndCutCurveLength(assemblyTagOf(made));
        p->CreateSectionFromCurveLength(1);
    }
    CreateGuideCurveLength(startName, endName);
    // The frames the sections stand on: a frame made for an extrude, the
    // chosen frames, or frames along the guide for a new sweep; an edited
    // sweep on the faces keeps its frames.
    Vector3 direction{1, 0, 0};
    double length = 0.0;
    const bool datumCsys = GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_DatumCsys;
    auto chosenFrames = [&] {
        const std::vector<tag_t> chosen = m_selectCsys->GetObjects();
        p->SetCsysElementsCount(0);
        for (std::size_t i = 0; i < chosen.size(); ++i) p->SetCsysElements(static_cast<int>(i), chosen[i]);
        if (!chosen.empty()) p->SetCoordSystem(chosen.front());
    };
    if (p->GetUseExtrude()) {
        direction = p->CreateDatumCsys(offset, &length);
        if (datumCsys) {
            chosenFrames();
            p->SetEndCutFrames(offset);
        }
    } else if (datumCsys) {
        chosenFrames();
        p->SortDatumCsysSlaves();
        p->SetEndCutFrames(offset);
    } else if (!editing) {
        direction = p->CreateDatumCsysElements(offset, &length);
    }
    // End cuts whose sketch went away are detached now and deleted at the end.
    tag_t oldStartCut = NULL_TAG, oldEndCut = NULL_TAG;
    if (!p->GetSlaveStartECSketch() && p->GetSlaveStartEndCut()) {
        oldStartCut = p->GetSlaveStartEndCut();
        p->SetSlaveStartEndCut(NULL_TAG);
    }
    if (!p->GetSlaveEndECSketch() && p->GetSlaveEndEndCut()) {
        oldEndCut = p->GetSlaveEndEndCut();
        p->SetSlaveEndEndCut(NULL_TAG);
    }
    const double extent = p->GetUseExtrude() ? CreateExrude(length, direction) : CreateSweep();
    // End cuts this edit adds.
    bool startAdded = false, endAdded = false;
    if (p->GetSlaveStartECSketch() && !p->GetSlaveStartEndCut()) {
        startAdded = true;
        if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_Symmetric) endAdded = true;
    }
    if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_TwoSided && p->GetSlaveEndECSketch() &&
        !p->GetSlaveEndEndCut())
        endAdded = true;
    // An edit that changes an end brings the features up to date first. When
    // both ends redo a plain taper (no split face, not trim-and-extend), the
    // start taper is detached for the update and put back after the tapers
    // are made.
    FEATURE_RECORD* detachedTaper = nullptr;
    if (editing) {
        const bool nothing = !startTaper && !endTaper && !replacedStart && !replacedEnd && !startAdded && !endAdded;
        if (!nothing) {
            if (startTaper && endTaper && p->GetStartTaperType() < kProfileTaperTrimAndExtend &&
                p->GetEndTaperType() < kProfileTaperTrimAndExtend && !p->GetSlaveStartDivideFace() &&
                !p->GetSlaveEndDivideFace()) {
                detachedTaper = Ship::OlderFeatureRecordOf(p->GetSlaveStartTaper());
                if (detachedTaper && FREC_ask_master_feature(detachedTaper) == record)
                    FREC_release_slave_feature(record, detachedTaper);
                else
                    detachedTaper = nullptr;
            }
            withoutBody(p, [&] {
                if (int code = UPDATE_do_update()) ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
            });
        }
    }
    if (p->GetSlaveStartECSketch()) CreateStartEndCut(extent);
    if (p->GetSlaveEndECSketch()) CreateEndEndCut(extent);
    // The tapers of the ends that changed. Trim-and-extend keeps no split
    // face; such faces are deleted at the end.
    std::vector<FEATURE_RECORD*> trimAndExtendFaces;
    for (int end = 0; end < 2; ++end) {
        const bool start = end == 0;
        const bool wanted = start ? (startTaper || replacedStart || startAdded) : (endTaper || replacedEnd || endAdded);
        if (!wanted) continue;
        FEATURE_RECORD* face =
            Ship::OlderFeatureRecordOf(start ? p->GetSlaveStartDivideFace() : p->GetSlaveEndDivideFace());
        FEATURE_RECORD* datum =
            Ship::OlderFeatureRecordOf(start ? p->GetSlaveStartDivideDatum() : p->GetSlaveEndDivideDatum());
        FEATURE_RECORD* taper = Ship::OlderFeatureRecordOf(start ? p->GetSlaveStartTaper() : p->GetSlaveEndTaper());
        AddTaperFeature(&face, &datum, &taper, start);
        const int type = start ? p->GetStartTaperType() : p->GetEndTaperType();
        if (start) {
            p->SetSlaveStartDivideDatum(assemblyTagOf(datum));
            p->SetSlaveStartTaper(assemblyTagOf(taper));
            p->SetSlaveStartDivideFace(type == kProfileTaperTrimAndExtend ? NULL_TAG : assemblyTagOf(face));
        } else {
            p->SetSlaveEndDivideDatum(assemblyTagOf(datum));
            p->SetSlaveEndTaper(assemblyTagOf(taper));
            p->SetSlaveEndDivideFace(type == kProfileTaperTrimAndExtend ? NULL_TAG : assemblyTagOf(face));
        }
        if (type == kProfileTaperTrimAndExtend && face) trimAndExtendFaces.push_back(face);
    }
    if (detachedTaper) {
        FREC_add_slave_feature(record, detachedTaper, true);
        if (FEATURE_RECORD* face = Ship::OlderFeatureRecordOf(p->GetSlaveStartDivideFace()))
            if (FREC_ask_master_feature(face) != record) FREC_add_slave_feature(record, face, true);
    }
    if (!fromLib) AddLastFeature();
    AddFeatureSlaves();
    // What the edit replaced goes when the update ends.
    for (tag_t gone : {replacedStart, replacedEnd, oldStartCut, oldEndCut})
        if (gone && TAG_ask_pointer_of_tag(gone)) UPDATE_log_object_to_delete(gone);
    for (FEATURE_RECORD* f : trimAndExtendFaces) UPDATE_log_object_to_delete(OM_ask_object_tag(f));
    for (tag_t gone : m_toDelete)
        if (gone && TAG_ask_pointer_of_tag(gone)) UPDATE_log_object_to_delete(gone);
    m_toDelete.clear();
    // The body's attributes; a new body also takes its layer and colour from
    // the preferences.
    if (FEATURE_RECORD* slave = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude())) {
        const tag_t body = FREC_ask_body(slave);
        if (body) {
            const bool belt = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt;
            const bool sheet = !belt && GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Plate;
            int layer = 0, colour = -1;
            if (!fromLib) {
                Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_NAME", UString(name.c_str()));
                const int m = GetAttributeMaterial();
                if (m >= 0 && m < GetAvailableAttributeMaterialsCount() && *GetAvailableAttributeMaterial(m))
                    Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_MATERIAL", UString(GetAvailableAttributeMaterial(m)));
                if (!editing) {
                    layer = PMAN_ask_int(belt ? "PMAN_Ship_Belt_Layer"
                                              : sheet ? "PMAN_Ship_Sheet_Layer" : "PMAN_Ship_Profile_Layer");
                    colour = PMAN_ask_int(belt ? "PMAN_Ship_Belt_Color"
                                               : sheet ? "PMAN_Ship_Sheet_Color" : "PMAN_Ship_Profile_Color");
                }
            } else if (!editing) {
                layer = PMAN_ask_int("PMAN_Ship_Profile_Cutout_Layer");
                colour = PMAN_ask_int("PMAN_Ship_Profile_Cutout_Color");
            }
            if (!editing) Ship::ProfilePlaceBody(body, layer, colour);
        }
    }
    p->SetDistanceTolerance(GetDistanceTolerance());
    p->SetAngularTolerance(GetAngularTolerance());
}

void ProfileBuilder::CommitCurveLength(CRVLENGTH_BUILDER* builder, FEATURE_RECORD** made) {
    if (int code = builder->commit_feature(made)) ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
}

// --- end-cut data -------------------------------------------------------------------------

void ProfileBuilder::SetEndCutType() {
    Profile* p = ProfileOf();
    p->SetEndCutType(GetEndCutType());
    const char* zero = "0";
    if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_None) {
        p->SetStartTaperAngle(editOrCreate(p->GetStartTaperAngle(), zero, Exp::UNIT_ANGLE));
        p->SetStartTaperOffset(editOrCreate(p->GetStartTaperOffset(), zero, Exp::UNIT_LENGTH));
        p->SetEndTaperAngle(editOrCreate(p->GetEndTaperAngle(), zero, Exp::UNIT_ANGLE));
        p->SetEndTaperOffset(editOrCreate(p->GetEndTaperOffset(), zero, Exp::UNIT_LENGTH));
        p->SetStartTaperType(kProfileTaperTrimAndExtend);
        p->SetEndTaperType(kProfileTaperTrimAndExtend);
        return;
    }
    if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_Symmetric) {
        EndCutBlockBuilder* b = m_startECBuilder;
        const std::string angle = EXP_ask_rhs(b->GetAngle());
        const bool cleared = angleIsZero(b->GetAngle()) || b->GetTaperType() == kProfileTaperTrimAndExtend;
        const std::string offset = cleared ? zero : EXP_ask_rhs(b->GetOffset());
        p->SetEndTaperAngle(editOrCreate(p->GetEndTaperAngle(), angle.c_str(), Exp::UNIT_ANGLE));
        p->SetEndTaperOffset(editOrCreate(p->GetEndTaperOffset(), offset.c_str(), Exp::UNIT_LENGTH));
        if (cleared) editOrCreate(b->GetOffset(), zero, Exp::UNIT_LENGTH);
        if (!p->GetStartTaperAngle()) p->SetStartTaperAngle(Ship::ProfileBuilderCopyExpression(b->GetAngle()));
        if (!p->GetStartTaperOffset()) p->SetStartTaperOffset(Ship::ProfileBuilderCopyExpression(b->GetOffset()));
        const bool zeroOffset = cleared || offsetIsZero(b->GetOffset());
        const int type =
            (!p->GetSlaveStartDivideDatum() && angleIsZero(b->GetAngle())) || zeroOffset ? kProfileTaperTrimAndExtend
                                                                                        : b->GetTaperType();
        p->SetStartTaperType(type);
        p->SetEndTaperType(type);
        return;
    }
    for (int end = 0; end < 2; ++end) {
        const bool start = end == 0;
        EndCutBlockBuilder* b = start ? m_startECBuilder : m_endECBuilder;
        EXP_expression* angle = start ? p->GetStartTaperAngle() : p->GetEndTaperAngle();
        EXP_expression* offset = start ? p->GetStartTaperOffset() : p->GetEndTaperOffset();
        angle = angle ? b->GetAngle() : Ship::ProfileBuilderCopyExpression(b->GetAngle());
        offset = offset ? b->GetOffset() : Ship::ProfileBuilderCopyExpression(b->GetOffset());
        const bool cleared = angleIsZero(b->GetAngle()) || b->GetTaperType() == kProfileTaperTrimAndExtend;
        if (cleared) {
            editOrCreate(b->GetOffset(), zero, Exp::UNIT_LENGTH);
            if (offset != b->GetOffset()) editOrCreate(offset, zero, Exp::UNIT_LENGTH);
        }
        const tag_t divideDatum = start ? p->GetSlaveStartDivideDatum() : p->GetSlaveEndDivideDatum();
        const int type = (!divideDatum && angleIsZero(b->GetAngle())) || cleared || offsetIsZero(offset)
                             ? kProfileTaperTrimAndExtend
                             : b->GetTaperType();
        if (start) {
            p->SetStartTaperAngle(angle);
            p->SetStartTaperOffset(offset);
            p->SetStartTaperType(type);
        } else {
            p->SetEndTaperAngle(angle);
            p->SetEndTaperOffset(offset);
            p->SetEndTaperType(type);
        }
    }
}

void ProfileBuilder::DriveReference(EndCutBlockBuilder* block, const std::string& text) {
    SketchExpressionModifierBuilder* sketch = block->GetSketchBlock();
    if (sketch->GetReferenceExp()) sketch->SetReferenceExp(text.c_str());
}

unsigned ProfileBuilder::UpdateECSketch(bool start) {
    Profile* p = ProfileOf();
    EndCutBlockBuilder* block = start ? m_startECBuilder : m_endECBuilder;
    SketchExpressionModifierBuilder* sketch = block->GetSketchBlock();
    const tag_t s = sketch->GetSketchTag();
    FEATURE_RECORD* f = s ? SKETCH_ask_feature(s) : nullptr;
    double offset = 0.0;
    const double height = p->GetMaxSectionHeight(&offset);
    // A plate section's end cut follows the plate height by name.
    DriveReference(block, GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Plate && p->GetPlateHeight()
                              ? std::string(EXP_ask_name(p->GetPlateHeight()))
                              : FormatC("%f", height));
    const tag_t held = start ? p->GetSlaveStartECSketch() : p->GetSlaveEndECSketch();
    if (f && held == OM_ask_object_tag(f)) {
        sketch->UpdateSketch();
        SHIP_LIBRARY_show_sketch_expressions(f);
        return NULL_TAG;
    }
    const tag_t copy = sketch->CopySketch();
    SHIP_LIBRARY_show_sketch_expressions(Ship::OlderFeatureRecordOf(copy));
    if (start)
        p->SetSlaveStartECSketch(copy);
    else
        p->SetSlaveEndECSketch(copy);
    return held;
}

unsigned ProfileBuilder::UpdateStartECSketch() { return UpdateECSketch(true); }
unsigned ProfileBuilder::UpdateEndECSketch() { return UpdateECSketch(false); }

// --- the last slave and the order of the slaves ----------------------------------------------

void ProfileBuilder::AddLastFeature() {
    Profile* p = ProfileOf();
    Ship::ProfileFillLastSlave(p, ask_cm_part(), kProfileBuilderSource);
}

void ProfileBuilder::AddFeatureSlaves() {
    Profile* p = ProfileOf();
    // Frames of an older feature become plain coordinate systems turned
    // by the rotation.
    if (GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_FaceNormal && p->GetCsysElementsCount() > 0 &&
        Ship::OlderFeatureRecordOf(p->GetCsysElements(0))) {
        const double a = Ship::ProfileBuilderValue(p->GetAngleOfRotation());
        for (int i = 0; i < p->GetCsysElementsCount(); ++i) {
            const tag_t datum = p->GetCsysElements(i);
            double o[3], m[9];
            if (!Ship::OlderFeatureRecordOf(datum) || !DATUM_CSYS_ask_placement(datum, o, m)) continue;
            const Vector3 x{m[0], m[1], m[2]}, y{m[3], m[4], m[5]}, z{m[6], m[7], m[8]};
            const Vector3 turned = Ship_Utils_RotateVector(y, -a, z);
            const double xd[3] = {x.x, x.y, x.z}, yd[3] = {turned.x, turned.y, turned.z};
            const tag_t xform = XFORM_create_doubles(o, xd, yd, 1.0);
            p->SetCsysElements(i, CSYSTEM_xform_create(xform));
            OM_delete_object(TAG_ask_pointer_of_tag(xform));
            UPDATE_log_object_to_delete(datum);
        }
    }
    Ship::ProfileAttachSlaves(p, GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_FaceNormal);
}

}  // namespace ShipJA
}  // namespace Vemo
