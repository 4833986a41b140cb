// The slave features the older profile's builder makes or edits one by one:
// the guide offset in curved faces, the guide's curve length with room for
// the end cuts, the body as an extrude or a sweep of the section, and the
// extrusions that cut the end cuts out of the body.
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/profiles/ship_profile_builder_internal.h"
#include "ship/no/ind/profiles/ship_profile_slaves.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sweep_extruded.h"
#include "vemo/swept.h"
#include "vemo/update.h"

using Vemo::Math::Vector3;
using Vemo::Ship::Profile;

namespace Vemo {
namespace ShipJA {

namespace {

// A null object gives NULL_TAG without asking the object model, so an object that may be unset can
// be passed straight on.
tag_t slavesTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }
// The cast is unchecked, so the tag has to name a section.
SC_section* slavesSectionOf(tag_t t) { return static_cast<SC_section*>(TAG_ask_pointer_of_tag(t)); }

// Raises the code a builder answered, the part left to the commit's undo.
void check(int code, int line) {
    // The line is the caller's own __LINE__; written here, the macro would name this helper for
    // every failure. Zero passes through without effect.
    if (code) ERROR_raise(kProfileBuilderSource, line, code, nullptr);
}

// Destroys the builder however the work with it ends.
struct BuilderGuard {
    explicit BuilderGuard(JAX_BASE_BUILDER* b) : builder(b) {}
    // Runs on a plain return and also when an exception leaves the scope, so the methods below
    // have no destroy call of their own. A null builder is skipped.
    ~BuilderGuard() {
        if (builder) JAX_destroy_builder(builder);
    }
    // Two guards over one builder would destroy it twice, so a guard can't be copied.
    BuilderGuard(const BuilderGuard&) = delete;
    BuilderGuard& operator=(const BuilderGuard&) = delete;
    JAX_BASE_BUILDER* builder;
};

}  // namespace

// --- the guide offset in curved faces ---------------------------------------------------------

void ProfileBuilder::CreateOffsetCurve() {
    // Works in two ways. With a slave already there, its builder is reopened and the set is
    // replaced if the guide changed; otherwise a new feature is made, with up to three tolerances
    // tried. Both ways leave the result's section in the profile, where CreateGuideCurveLength
    // takes it as the guide on curved faces, so this has to run before that method makes its
    // feature.
    Profile* p = ProfileOf();
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    // A set of the guide with the guide offset's distance; the set takes
    // over its own copy of the guide.
    auto newSet = [&]() {
        const tag_t set =
            Ship::ProfileOffsetSet(work, slavesTagOf(m_loopSection), EXP_ask_name(p->GetGuideOffsetExpression()));
        // The side of the offset follows the guide offset vector, so that vector has to be current
        // before a set is made.
        Ship::ProfileOffsetSetReverse(set, GetGuideOffsetVector());
        return set;
    };
    if (FEATURE_RECORD* existing = Ship::OlderFeatureRecordOf(p->GetSlaveOffsetCurve())) {
        AOCS_builder* b = AOCS_builder::Create(ask_cm_part(), existing);
        BuilderGuard guard(b);
        // The builder gets a copy of the face collector; m_selectFace stays with this object.
        b->SetFaces(SC_collector_copy(slavesTagOf(m_selectFace)));
        tag_t set = NULL_TAG;
        // The set is rebuilt if there is none or if its chain no longer matches the loop section.
        // Otherwise set stays NULL_TAG, the feature keeps the set it has, and nothing is queued
        // for deletion below.
        if (b->GetSetCount() == 0 ||
            !Ship::ProfileSectionsChainAlike(AOCS_set_ask_section(b->GetSet(0)), slavesTagOf(m_loopSection))) {
            set = newSet();
            b->ReplaceSets({set});
        }
        check(b->validate_nothrow(), __LINE__);
        FEATURE_RECORD* made = existing;
        check(b->commit_feature(&made), __LINE__);
        // The builder is still open here and goes with the guard at the end of the scope, so the
        // set is queued instead of being deleted on the spot.
        if (set) m_toDelete.push_back(set);
        // The old section was read from the feature before this edit. It is queued and a fresh one
        // is read from the committed feature.
        if (SC_section* old = p->GetOffsetSection()) m_toDelete.push_back(slavesTagOf(old));
        p->SetOffsetSection(p->CreateSectionFromFeature(OM_ask_object_tag(made)));
        return;
    }
    const tag_t set = newSet();
    AOCS_builder* b = AOCS_builder::Create(ask_cm_part(), nullptr);
    BuilderGuard guard(b);
    b->SetFaces(SC_collector_copy(slavesTagOf(m_selectFace)));
    b->AppendSet(set);
    b->SetOptions(0, true, true, true, false, MODL_ask_angle_tolerance(), true);
    // The mark is set after the builder and its set are ready, so going back to it undoes a failed
    // commit but keeps both for the next attempt.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "Offset Curve Mark");
    FEATURE_RECORD* made = nullptr;
    int last = 0;
    // A curved face may offset only at a coarser tolerance: twice and three
    // times the host's are tried before giving up.
    for (int i = 1; i <= 3 && !made; ++i) {
        // With a modeling tolerance of 0.01 the attempts run at 0.01, 0.02 and 0.03, and the first
        // that yields a feature ends the loop.
        b->SetDistanceTolerance(i * MODL_ask_distance_tolerance());
        // A failed validation has committed nothing, so it goes on to the next tolerance without
        // an undo.
        if ((last = b->validate_nothrow())) continue;
        FEATURE_RECORD* attempt = nullptr;
        last = b->commit_feature(&attempt);
        if (!last && attempt) {
            made = attempt;
            break;
        }
        // A commit may answer zero and still give no feature. It then counts as bad input, so the
        // raise after the loop doesn't carry a zero code.
        if (!last) last = AOCS_ERR_BAD_INPUT;
        // Clears what the failed commit left in the part, so the next attempt starts from the same
        // state as the first.
        if (int code = UNDO_ZAN_undo_to_mark(mark, "Offset Curve Mark"))
            ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
    }
    // The mark goes after success and failure alike, and before the raise below, which would
    // otherwise leave it behind.
    if (int code = UNDO_ZAN_delete_mark(mark, "Offset Curve Mark"))
        ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
    m_toDelete.push_back(set);
    // Three failed attempts fail the commit with what the last one answered.
    if (!made) ERROR_raise(kProfileBuilderSource, __LINE__, last, nullptr);
    p->SetSlaveOffsetCurve(OM_ask_object_tag(made));
    if (!p->GetOffsetSection()) p->SetOffsetSection(p->CreateSectionFromFeature(OM_ask_object_tag(made)));
}

// --- the guide's curve length --------------------------------------------------------------------

double ProfileBuilder::EndCutAllowance(EndCutBlockBuilder* block, double height) const {
    // Answers how much longer the guide must be at one end for the cut: twice the section height,
    // or nothing. No block, no sketch, or a sketch whose dimensions can't be read gives 0.
    const tag_t sketch = block ? block->GetSketchBlock()->GetSketchTag() : NULL_TAG;
    if (!sketch) return 0.0;
    double min1 = 0, max1 = 0, min2 = 0, max2 = 0;
    if (SHIP_LIBRARY_get_sketch_dimensions(sketch, &min1, &max1, &min2, &max2) != 0) return 0.0;
    const double t = MODL_ask_distance_tolerance();
    // Both limits must be passed by more than the tolerance. With height 100, a sketch with min1 =
    // -250 and max2 = 120 gives 200, as -250 is below -200 and 120 above 100; with min1 = -150 it
    // gives 0.
    return min1 + t < -2 * height && height + t < max2 ? 2 * height : 0.0;
}

// Makes or edits the curve length feature that extends the guide at both ends. Each distance is an
// expression made of the given name plus a fixed extra, so it still follows the named expression,
// while the extra is worked out anew on each call.
void ProfileBuilder::CreateGuideCurveLength(const UString& startName, const UString& endName) {
    Profile* p = ProfileOf();
    double offset = 0.0;
    const double h = p->GetMaxSectionHeight(&offset);
    double startExtra = 0.0, endExtra = 0.0;
    if (GetEndCutType() != JA_PROFILE_BUILDER_EndCutOption_None) startExtra = EndCutAllowance(m_startECBuilder, h);
    // The end has a block of its own only for two-sided cuts. In the other cases it takes the
    // start's extra, which is 0 when there are no end cuts.
    endExtra = GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_TwoSided ? EndCutAllowance(m_endECBuilder, h)
                                                                           : startExtra;
    // A name p5 with an extra of 200 becomes "p5 + 200.000000".
    const std::string start = FormatC("%s + %f", startName.utf8_str(), startExtra);
    const std::string end = FormatC("%s + %f", endName.utf8_str(), endExtra);
    const bool planar = p->CollectorIsPlanar();
    const bool fromLib = p->GetCreateFromLibString();
    if (FEATURE_RECORD* existing = Ship::OlderFeatureRecordOf(p->GetSlaveCurveLength())) {
        CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(existing);
        BuilderGuard guard(b);
        b->GetExtensionData()->SetStartDistance(start.c_str());
        b->GetExtensionData()->SetEndDistance(end.c_str());
        // In these cases the guide is the loop section itself, so a changed loop has to be handed
        // over. For a profile on curved faces the section stays as it is, since it was made from
        // the offset curve.
        if ((fromLib || GetType() == JA_PROFILE_BUILDER_TypeOption_Belt || planar) &&
            !Ship::ProfileSectionsChainAlike(b->GetSection(), slavesTagOf(m_loopSection)))
            b->SetSection(slavesTagOf(m_loopSection));
        b->GetExtensionData()->SetOutputKind(CURVELENGTH_OUTPUT_JOINED);
        FEATURE_RECORD* made = existing;
        CommitCurveLength(b, &made);
        return;
    }
    // Only a profile that isn't from a library string and lies on curved faces runs along the
    // offset guide. If no offset section exists, the loop section is used.
    const bool offsetGuide = !fromLib && GetType() == JA_PROFILE_BUILDER_TypeOption_Profile && !planar;
    CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    BuilderGuard guard(b);
    b->SetSection(offsetGuide && p->GetOffsetSection() ? slavesTagOf(p->GetOffsetSection())
                                                       : slavesTagOf(m_loopSection));
    b->GetExtensionData()->SetStartDistance(start.c_str());
    b->GetExtensionData()->SetEndDistance(end.c_str());
    FEATURE_RECORD* made = nullptr;
    CommitCurveLength(b, &made);
    p->SetSlaveCurveLength(slavesTagOf(made));
    p->CreateSectionFromCurveLength(0);
}

// --- the body -----------------------------------------------------------------------------------

double ProfileBuilder::CreateExrude(double length, Vector3 direction) {
    // Makes or edits the straight body and returns the first extent the library section reports,
    // which CreateEndCut uses to size its cuts.
    Profile* p = ProfileOf();
    const double n = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // A direction too short to normalise is passed on as it came.
    if (n > 1e-10) direction = Vector3{direction.x / n, direction.y / n, direction.z / n};
    const double along[3] = {direction.x, direction.y, direction.z};
    double extent = 0.0, second = 0.0;
    FEATURE_RECORD* slave = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    if (slave && (SWEEP_is_an_extruded_frec(slave) || EXTRUDE_is_sheet_extrusion(slave))) {
        // The extrude stays: its section is refilled at the frame, it runs
        // along the new direction and as far as the guide does.
        EXTRUDE_parms* parms = EXTRUDE_ask_parms(slave);
        // An older extruded feature keeps its section in its profile.
        const tag_t section = SWEEP_is_an_extruded_frec(slave) ? p->GetSectionFromCMProfile(SWEEP_ask_profile(slave))
                                                               : (parms ? EXTRUDE_ask_section(parms) : NULL_TAG);
        if (section) p->GetLibSection(slavesSectionOf(section), p->GetCoordSystem(), &extent, &second);
        // Stays NULL_TAG for a feature that isn't a sheet extrusion, and the direction step is
        // then skipped.
        tag_t dirr = NULL_TAG;
        if (EXTRUDE_is_sheet_extrusion(slave)) {
            double tolerances[3];
            EXTRUDE_SHEET_ask_inputs(slave, &dirr, tolerances, nullptr);
        }
        if (dirr) DIRR_set_direction(dirr, along);
        if (parms) {
            EXTRUDE_limit_s limits[2];
            bool symmetric = false;
            EXTRUDE_ask_limits(parms, limits, &symmetric);
            // The second limit is the far end. The first limit and the symmetric flag are written
            // back as they were read.
            limits[1].distance_text = FormatC("%f", length);
            EXTRUDE_update_limits(parms, 2, limits, symmetric);
        }
        // The edit went into the feature's inputs without a builder commit, so the feature has to
        // be logged for the next update to rebuild it.
        UPDATE_log_object_to_update(OM_ask_object_tag(slave));
        return extent;
    }
    // From here a new extrude is made: the chaining tolerance is kept just under the distance
    // tolerance, for example 0.0095 against 0.01.
    const double d = MODL_ask_distance_tolerance();
    EXTRUDE_BUILDER* b = EXTRUDE_BUILDERFactory::extrude_data(ask_cm_part(), nullptr, d, MODL_ask_angle_tolerance(),
                                                              0.95 * d);
    BuilderGuard guard(b);
    SC_section* section = Ship::ProfileBuilderNewSection();
    b->SetSection(slavesTagOf(section));
    p->GetLibSection(section, p->GetCoordSystem(), &extent, &second);
    b->SetEndLimit(FormatC("%f", length).c_str());
    const double origin[3] = {0, 0, 0};
    b->SetDirection(DIRR_create_doubles(origin, along));
    b->SetBodyType(EXTRUDE_BODY_SOLID);
    FEATURE_RECORD* made = nullptr;
    check(b->commit_feature(&made), __LINE__);
    p->SetSlaveExtrude(slavesTagOf(made));
    return extent;
}

double ProfileBuilder::CreateSweep() {
    // Makes or edits the body along a curved guide, with one library section at each frame. It
    // shares the slave slot with CreateExrude, so code reading GetSlaveExtrude may find either
    // kind. The curve length feature must already exist, as a new sweep takes its guide from it.
    Profile* p = ProfileOf();
    // A straight profile edited onto a curve leaves its extrude.
    FEATURE_RECORD* slave = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    if (slave && EXTRUDE_ask_parms(slave)) {
        // The slot is emptied before the old extrude is queued, and slave is set to null so that
        // the builder below makes a new sweep and doesn't open the extrude.
        p->SetSlaveExtrude(NULL_TAG);
        m_toDelete.push_back(OM_ask_object_tag(slave));
        slave = nullptr;
    }
    ModlSurfaceJA::SweptBuilder* b = ModlSurfaceJA::SweptBuilder::Create(ask_cm_part(), slave);
    BuilderGuard guard(b);
    b->SetBodyType(SWEPT_BODY_SOLID);
    Ship::ProfileSweepOrientation(b, CollectorIsPlanar(), GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_DatumCsys,
                                  slavesTagOf(m_selectFace));
    if (p->GetCreateFromLibString())
        b->SetTolerances(0.2 * MODL_ask_distance_tolerance(), MODL_ask_angle_tolerance());
    else
        b->SetTolerances(GetDistanceTolerance(), GetAngularTolerance());
    // With chosen frames the sections stand at the frames of the chosen
    // features, never past either list.
    const bool chosen = GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_DatumCsys;
    const int elements = p->GetCsysElementsCount(), features = p->GetCsysFeatureElementsCount();
    // With 3 frames and 2 chosen features n is 2, which keeps both lists in range.
    const int n = chosen ? std::min(elements, features) : elements;
    double extent = 0.0;
    for (int i = 0; i < n; ++i) {
        // The feature list is used only when the two counts differ; with equal counts the frames
        // are read from the first list.
        const tag_t frame = chosen && elements != features ? p->GetCsysFeatureElements(i) : p->GetCsysElements(i);
        // Sections the sweep already has are refilled in place; a position without one gets a new
        // section appended.
        tag_t section = b->GetSection(i);
        if (!section) {
            section = slavesTagOf(Ship::ProfileBuilderNewSection());
            b->AppendSection(section);
        }
        double second = 0.0, e = 0.0;
        p->GetLibSection(slavesSectionOf(section), frame, &e, &second);
        // The first section stands for the whole sweep: its extent is what the end cuts are sized
        // by.
        if (i == 0) extent = e;
    }
    while (b->GetSectionCount() > n) b->RemoveSection(n);
    // Only a new sweep needs its guide; an edited one keeps the guide it has.
    if (!b->GetGuideCount()) {
        SC_section* guide = p->CreateSectionFromFeature(p->GetSlaveCurveLength());
        b->SetGuide(slavesTagOf(guide));
        b->SetGuideOrientation(p->SectionHasLine(guide) ? SWEPT_GUIDE_KEEP_PLANE : SWEPT_GUIDE_FOLLOW);
    }
    b->SetPreserveShape(true);
    check(b->validate_nothrow(), __LINE__);
    FEATURE_RECORD* made = slave;
    check(b->commit_feature(&made), __LINE__);
    p->SetSlaveExtrude(slavesTagOf(made));
    return extent;
}

// --- the end cuts -------------------------------------------------------------------------------

void ProfileBuilder::CreateEndCut(double extent, bool start) {
    // Makes the extrusion that subtracts one end cut from the body, or turns an existing one to
    // the current frame. The body must have been made first, because it is the target of the
    // subtraction.
    Profile* p = ProfileOf();
    const tag_t frame = start ? p->GetStartECCoordSystem() : p->GetEndECCoordSystem();
    const tag_t sketch = start ? p->GetSlaveStartECSketch() : p->GetSlaveEndECSketch();
    FEATURE_RECORD* existing = Ship::OlderFeatureRecordOf(start ? p->GetSlaveStartEndCut() : p->GetSlaveEndEndCut());
    // Without a frame the cut stands at the origin with identity axes, so it runs along Z.
    double origin[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (frame) DATUM_CSYS_ask_placement(frame, origin, m);
    // The third row of the matrix is the frame's Z axis, the direction the sketch is extruded in.
    double z[3] = {m[6], m[7], m[8]};
    const double n = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (n > 1e-10)
        for (double& c : z) c /= n;
    // An existing cut gets just its direction renewed and is logged for update; its section and
    // limits stay.
    if (existing && EXTRUDE_is_sheet_extrusion(existing)) {
        tag_t dirr = NULL_TAG;
        double tolerances[3];
        EXTRUDE_SHEET_ask_inputs(existing, &dirr, tolerances, nullptr);
        if (dirr) DIRR_set_direction(dirr, z);
        UPDATE_log_object_to_update(OM_ask_object_tag(existing));
        return;
    }
    const double d = MODL_ask_distance_tolerance();
    EXTRUDE_BUILDER* b = EXTRUDE_BUILDERFactory::extrude_data(ask_cm_part(), nullptr, d, MODL_ask_angle_tolerance(),
                                                              0.95 * d);
    BuilderGuard guard(b);
    SC_section* section = Ship::ProfileBuilderNewSection();
    b->SetSection(slavesTagOf(section));
    b->SetDirection(DIRR_create_doubles(origin, z));
    // Read before the slot is emptied further down, or the cut would have no target.
    FEATURE_RECORD* body = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    b->SetBodyType(EXTRUDE_BODY_SOLID);
    b->SetBooleanType(EXTRUDE_BOOLEAN_SUBTRACT);
    b->SetTarget(body ? FREC_ask_body(body) : NULL_TAG);
    // The cut reaches both ways from the sketch plane to pass through the whole section: an extent
    // of 50 gives limits of -200 and 200.
    b->SetStartLimit(FormatC("%f", -4 * extent).c_str());
    b->SetEndLimit(FormatC("%f", 4 * extent).c_str());
    // A datum csys feature is swapped for its csys component; any other frame is used directly.
    const tag_t csys = frame && DATUM_CSYS_is_feature(frame)
                           ? DATUM_CSYS__ask_feature_components(frame)[DATUM_CSYS_COMPONENT_CSYS]
                           : frame;
    SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(sketch, csys, slavesTagOf(section));
    FEATURE_RECORD* made = nullptr;
    // The profile lets go of its body while the cut is committed. The tag is put back before the
    // code is looked at, so a failing commit also leaves the profile with its body.
    const tag_t held = p->GetSlaveExtrude();
    p->SetSlaveExtrude(NULL_TAG);
    const int code = b->commit_feature(&made);
    p->SetSlaveExtrude(held);
    if (code || !made) ERROR_raise(kProfileBuilderSource, __LINE__, code ? code : EXTRUDE_ERR_NO_SHEET,
                                   "Failed to create end cut slave extrude feature");
    if (start) {
        p->SetSlaveStartEndCut(slavesTagOf(made));
        UPDATE_log_object_created(slavesTagOf(made));
    } else {
        p->SetSlaveEndEndCut(slavesTagOf(made));
    }
}

void ProfileBuilder::CreateStartEndCut(double extent) { CreateEndCut(extent, true); }
void ProfileBuilder::CreateEndEndCut(double extent) { CreateEndCut(extent, false); }

}  // namespace ShipJA
}  // namespace Vemo
