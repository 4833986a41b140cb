// The older profile builder's preview: a temporary guide (offset in curved
// faces, trimmed or extended by the curve-length data and lengthened for
// the end cuts), a temporary frame, the section there, and the bodies its
// extrude, swept and end-cut sub-builders make of them. Nothing but the
// returned kernel bodies outlives a preview.
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/profiles/ship_profile_builder_internal.h"
#include "ship/no/ind/profiles/ship_profile_slaves.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/curve_eval.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::Math::Point3;
using Vemo::Math::Vector3;

namespace Vemo {
namespace ShipJA {

namespace {

tag_t previewTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// A null tag, or one that no longer leads to an object, is passed over, so clean-up can be run on
// frames that were not made.
void deleteCsys(tag_t csys) {
    if (csys && TAG_ask_pointer_of_tag(csys)) OM_delete_object(TAG_ask_pointer_of_tag(csys));
}

// A section of the work part holding the curves as one element.
tag_t sectionOfCurves(const std::vector<tag_t>& curves) {
    // The section is the caller's to drop, and the caller must also know whether the curves in it
    // may go with it.
    const tag_t s = OM_ask_object_tag(Ship::ProfileBuilderNewSection());
    Ship::ProfileBuilderAddChain(s, curves);
    return s;
}

// Drops a temporary guide section: with the curves the preview made for it,
// or alone when its members are the user's own guide curves, which must
// outlive the preview.
void dropGuide(tag_t section, bool ownCurves) {
    if (ownCurves)
        SHIP_STEEL_delete_section_and_parent_curves(section);
    else
        UPDATE_log_object_to_delete(section);
}

// The curves of the section lengthened or shortened at their ends by the
// formulas, as new curves of the work part.
std::vector<tag_t> trimmed(tag_t section, const std::string& start, const std::string& end) {
    // The distances are formulas in text, so they may name expressions of the part. The new curves
    // are the caller's; the section passed in is left for the caller to drop.
    CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    std::vector<tag_t> curves;
    int code = 0;
    try {
        b->SetSection(section);
        b->GetExtensionData()->SetStartDistance(start.c_str());
        b->GetExtensionData()->SetEndDistance(end.c_str());
        // Joined output matters to the callers, which read both ends of the guide from the first
        // curve of the first chain.
        b->GetExtensionData()->SetOutputKind(CURVELENGTH_OUTPUT_JOINED);
        // The trim runs only when the builder's data could be filled in. The code is kept until
        // the builder has been destroyed and raised after that.
        code = CURVELENGTH_populate_appl_data(b);
        if (!code) code = CURVELENGTH_trim_at_curve_length(b, &curves);
    } catch (...) {
        JAX_destroy_builder(b);
        throw;
    }
    JAX_destroy_builder(b);
    if (code) ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
    return curves;
}

}  // namespace

// --- the temporary guide and frame ------------------------------------------------------------

SC_section* ProfileBuilder::CreatePreviewGuideSection(double startExtra, double endExtra, unsigned* endCutSection) {
    *endCutSection = NULL_TAG;
    // A dialog tolerance of zero or less falls back on the modelling tolerance. The method returns
    // the lengthened guide and hands out a second section, without the extra lengths, for the
    // end-cut frames. Both come with curves of their own and are the caller's to delete. A null
    // return means no preview and leaves endCutSection null.
    const double d = GetDistanceTolerance() > 0 ? GetDistanceTolerance() : MODL_ask_distance_tolerance();
    const std::vector<std::vector<tag_t>> chains = Ship::ProfileBuilderChains(m_guideSection);
    // A guide whose first chain has gaps gives no preview.
    if (chains.empty() || !Ship::ProfileBuilderChainConnected(chains.front(), d)) return nullptr;
    // The first chain's members are the user's curves until the offset
    // replaces them by curves of the preview's own.
    tag_t guide = sectionOfCurves(chains.front());
    bool ownCurves = false;
    // A profile on curved faces, not taken from the library, runs along its
    // guide moved across the faces by the guide offset.
    if (GetType() == JA_PROFILE_BUILDER_TypeOption_Profile && !GetCreateFromLibString() && !CollectorIsPlanar()) {
        const double g = Ship::ProfileBuilderValue(m_guideOffsetExpression);
        // The side is carried by the sign of the text: an offset of 5 becomes "5.000000" with the
        // guide offset flag and "-5.000000" without it. The set is given the same flag as its
        // reverse setting.
        const std::string text = GetGuideOffsetVector() ? FormatC("%f", g) : FormatC("-%f", g);
        const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
        const tag_t set = Ship::ProfileOffsetSet(work, guide, text.c_str());
        Ship::ProfileOffsetSetReverse(set, GetGuideOffsetVector());
        AOCS_builder* b = AOCS_builder::Create(ask_cm_part(), nullptr);
        std::vector<tag_t> curves;
        std::vector<QG_INTERVAL_t> intervals;
        int code = 0;
        try {
            // The builder gets a copy of the collector, so the user's face selection is not handed
            // over to it.
            b->SetFaces(SC_collector_copy(previewTagOf(m_selectFace)));
            b->AppendSet(set);
            b->SetOptions(0, false, true, true, true, 0, true);
            // The offset is evaluated and not committed as a feature: what comes back are kernel
            // curves and, at the same index, the interval of each.
            code = b->Evaluate(&curves, &intervals);
        } catch (...) {
            JAX_destroy_builder(b);
            OM_delete_object(TAG_ask_pointer_of_tag(set));
            throw;
        }
        JAX_destroy_builder(b);
        OM_delete_object(TAG_ask_pointer_of_tag(set));
        // The input section has done its work once the offset is evaluated. ownCurves is still
        // false here, so the user's guide curves stay.
        dropGuide(guide, ownCurves);
        // A failed offset is treated as no preview and not as an error. It is tested after the
        // builder, the set and the old section have been released.
        if (code) return nullptr;
        // The part's curves take the kernel curves over: they stay alive
        // for as long as the curves do.
        std::vector<tag_t> partCurves;
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const double interval[2] = {intervals[i].value[0], intervals[i].value[1]};
            partCurves.push_back(CURVE_create_from_kernel(curves[i], interval));
        }
        // The guide and the flag change together: from here on, dropping the guide also deletes
        // the curves in it.
        guide = sectionOfCurves(partCurves);
        ownCurves = true;
        // The moved guide must come out as one piece, because later steps follow a single chain.
        // An offset that falls apart is deleted with its curves before the error is raised.
        if (SC_section_ask_output(guide).size() != 1) {
            SHIP_STEEL_delete_section_and_parent_curves(guide);
            ERROR_raise(kProfileBuilderSource, __LINE__, MODL_ERR_GUIDE_OFFSET_CHAIN, nullptr);
        }
    }
    // Two guides are cut from the same input, so it must live until both trims are done.
    try {
        // Where the end cuts stand: the guide as the user's data leave it.
        *endCutSection = sectionOfCurves(
            trimmed(guide, m_curveLengthData->GetStartDistance(), m_curveLengthData->GetEndDistance()));
        // The guide with room for the end cuts.
        const std::string start =
            FormatC("%s + %f", EXP_ask_name(m_curveLengthData->GetStartExpression()), startExtra);
        // The extra is added to the user's own expression: one named p7 with 12.5 to spare gives
        // "p7 + 12.500000".
        const std::string end = FormatC("%s + %f", EXP_ask_name(m_curveLengthData->GetEndExpression()), endExtra);
        const std::vector<tag_t> curves = trimmed(guide, start, end);
        // Both trims made new curves, so the input guide can go.
        dropGuide(guide, ownCurves);
        return static_cast<SC_section*>(TAG_ask_pointer_of_tag(sectionOfCurves(curves)));
    } catch (...) {
        // The end-cut section is deleted and its tag cleared too, so the caller is not left with
        // the tag of a deleted section.
        dropGuide(guide, ownCurves);
        if (*endCutSection) SHIP_STEEL_delete_section_and_parent_curves(*endCutSection);
        *endCutSection = NULL_TAG;
        throw;
    }
}

// Returns the guide's start tangent. Only a missing guide sets ok to false; a frame that cannot be
// placed leaves csys null with ok still true. The useExtrude and endTangent results are not
// written on every path, so the caller must set them beforehand. The guide section and the frames
// are the caller's to delete.
Vector3 ProfileBuilder::CreatePreviewCsys(double* length, unsigned* csys, unsigned* startCsys, unsigned* endCsys,
                                          unsigned* guideSection, bool* useExtrude, bool* ok, Vector3* endTangent) {
    *length = 0;
    *csys = *startCsys = *endCsys = *guideSection = NULL_TAG;
    double offset = 0.0;
    // Besides the height this gives the section's offset, which places the edge of a belt that is
    // not a plate.
    const double h = GetMaxSectionHeight(&offset);
    const double t = MODL_ask_distance_tolerance();
    const bool plate = GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Plate;
    // How far each end must run past the guide for its end cut; unless the
    // cuts are two-sided the far end takes the start's allowance.
    double startExtra = 0.0, endExtra = 0.0;
    bool measured = false;
    // The order counts: the reference size is driven first, the sketch is updated to it, and the
    // allowance is measured on the updated sketch. A plate drives it with its own height, other
    // sections with the greatest section height.
    if (GetEndCutType() != JA_PROFILE_BUILDER_EndCutOption_None && m_startECBuilder->GetSketchBlock()->GetSketchTag()) {
        DriveReference(m_startECBuilder, FormatC("%f", plate ? Ship::ProfileBuilderValue(m_plateHeight) : h));
        m_startECBuilder->GetSketchBlock()->UpdateSketch();
        startExtra = EndCutAllowance(m_startECBuilder, h);
        measured = true;
    }
    // A two-sided far end is measured on its own sketch; when it has none its allowance stays 0.
    if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_TwoSided && m_endECBuilder->GetSketchBlock()->GetSketchTag()) {
        DriveReference(m_endECBuilder, FormatC("%f", plate ? Ship::ProfileBuilderValue(m_plateHeight) : h));
        m_endECBuilder->GetSketchBlock()->UpdateSketch();
        endExtra = EndCutAllowance(m_endECBuilder, h);
    } else if (GetEndCutType() != JA_PROFILE_BUILDER_EndCutOption_TwoSided) {
        // If the start measured 40, the far end gets 40 too, even for a one-sided cut. With no
        // cut, or no start sketch, nothing was measured and both stay 0.
        endExtra = measured ? startExtra : 0.0;
    }
    *ok = true;
    // Z is the direction handed back when there is no guide or its curve cannot be read.
    Vector3 tangent{0, 0, 1};
    unsigned endCuts = NULL_TAG;
    SC_section* guide = CreatePreviewGuideSection(startExtra, endExtra, &endCuts);
    if (!guide) {
        *ok = false;
        return tangent;
    }
    // The end-cut frames stand on the guide as the user's data leave it; that
    // guide is not needed after.
    GetEndCutFrames(endCuts, 0, startCsys, endCsys);
    SHIP_STEEL_delete_section_and_parent_curves(endCuts);
    *guideSection = previewTagOf(guide);
    // The preview frame stands at the start of the guide, turned by the
    // rotation angle; it needs placement faces or chosen frames.
    const tag_t faces = previewTagOf(m_selectFace);
    const bool haveFaces = Ship::ProfileHasPlacement(faces);
    const bool datumCsys = GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_DatumCsys;
    const std::vector<std::vector<tag_t>> chains = Ship::ProfileBuilderChains(guide);
    // The guide is already handed out at this point and ok is true, so the caller still has it to
    // use and delete.
    if (!(haveFaces || datumCsys) || chains.empty()) return tangent;
    EVC_p_t e = nullptr;
    if (EVC_initialize(chains.front().front(), &e) != 0 || !e) return tangent;
    double lim[2], pt[3], d[3];
    EVC_ask_curve_limits(e, lim);
    // The far end is evaluated first because pt and d are reused, and the start's values are the
    // ones needed afterwards.
    EVC_evaluate(e, 1, lim[1], pt, d);
    const Vector3 p1{pt[0], pt[1], pt[2]};
    *endTangent = Ship::ProfileUnit(Vector3{d[0], d[1], d[2]});
    EVC_evaluate(e, 1, lim[0], pt, d);
    EVC_free(e);
    Vector3 p0{pt[0], pt[1], pt[2]};
    const Vector3 t0 = Ship::ProfileUnit(Vector3{d[0], d[1], d[2]});
    // From here the early returns give the real start tangent. The length below is the straight
    // distance between the ends, so (0, 0, 0) to (300, 400, 0) gives 500. It equals the guide's
    // length for a straight guide, which is the case the extrude is used for.
    tangent = t0;
    *length = std::sqrt(Ship::ProfileDot(Ship::ProfileAdd(p1, Ship::ProfileScale(p0, -1)),
                                         Ship::ProfileAdd(p1, Ship::ProfileScale(p0, -1))));
    const double a = Ship::ProfileBuilderValue(m_angleOfRotation);
    if (datumCsys) {
        const std::vector<tag_t> chosen = m_selectCsys->GetObjects();
        double o[3], m[9];
        // With several frames there is no one preview frame. PreviewBody then makes a section on
        // each of them, and csys stays null.
        if (chosen.size() != 1) return tangent;
        const tag_t c = DATUM_CSYS_is_feature(chosen.front())
                            ? DATUM_CSYS__ask_feature_components(chosen.front())[DATUM_CSYS_COMPONENT_CSYS]
                            : chosen.front();
        if (!CSYS_ask(c, o, m)) return tangent;
        const Vector3 x{m[0], m[1], m[2]}, y{m[3], m[4], m[5]};
        // A lies across the guide and B is the frame's Y made square to it, as for the end cuts.
        // Here both are turned by the rotation angle about the start tangent.
        Vector3 A = Ship::ProfileCross(t0, y);
        Vector3 B = Ship::ProfileCross(A, t0);
        if (Ship::ProfileDot(A, x) < -t) A = Ship::ProfileScale(A, -1);
        if (GetGuideOffsetVector()) A = Ship::ProfileScale(A, -1);
        if (GetFaceOffsetVector()) B = Ship::ProfileScale(B, -1);
        *csys = Ship::ProfileFrameAt(p0, Ship_Utils_RotateVector(A, a, t0), Ship_Utils_RotateVector(B, a, t0));
        return tangent;
    }
    Vector3 n = GetFaceNormalAtPoint(Point3{p0.x, p0.y, p0.z});
    // The side is derived before the face offset flag can turn the normal further down, so that
    // flag does not move the guide side.
    Vector3 s = Ship::ProfileCross(t0, n);
    if (GetGuideOffsetVector()) s = Ship::ProfileScale(s, -1);
    const bool belt = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt;
    if (belt) {
        double w[3] = {1, 0, 0};
        const double thick = SHIP_UTILS_get_thickness_section(previewTagOf(m_guideSection), w);
        // The sign makes a shift by the thickness follow the direction w even when s points the
        // other way.
        const double sigma = Ship::ProfileDot(Vector3{w[0], w[1], w[2]}, s) < -t ? -1.0 : 1.0;
        double c = 0.0;
        const int align = GetBeltAlignment();
        // With thickness 10, sigma 1 and section offset 3: centred gives 5; a plate gives 10
        // opposite the guide and 0 otherwise; another section gives -3 at the guide edge and 7 for
        // the remaining alignment.
        if (align == JA_PROFILE_BUILDER_Alignment_Center)
            c = sigma * thick / 2;
        else if (plate)
            c = align == JA_PROFILE_BUILDER_Alignment_OppositeGuide ? sigma * thick : 0.0;
        else
            c = align == JA_PROFILE_BUILDER_Alignment_GuideEdge ? -offset : -offset + sigma * thick;
        p0 = Ship::ProfileAdd(p0, Ship::ProfileScale(s, c));
    }
    if (GetFaceOffsetVector()) n = Ship::ProfileScale(n, -1);
    *useExtrude = SectionIsLinear(guide) && CollectorIsPlanar();
    // On curved faces a profile outside the library already follows a guide that was moved by this
    // offset, so it must not be added again. Otherwise a face offset of 2 and a guide offset of 5
    // move the origin 2 along n and 5 along s.
    const double g = belt || CollectorIsPlanar() ? Ship::ProfileBuilderValue(m_guideOffsetExpression) : 0.0;
    p0 = Ship::ProfileAdd(p0, Ship::ProfileAdd(Ship::ProfileScale(n, Ship::ProfileBuilderValue(m_faceOffsetExpression)),
                                               Ship::ProfileScale(s, g)));
    *csys = Ship::ProfileFrameAt(p0, Ship_Utils_RotateVector(s, a, t0), Ship_Utils_RotateVector(n, a, t0));
    return tangent;
}

// Makes a new section on the frame, for the caller to delete with its curves. The extents stay 0
// for a plate, whose size PreviewEndCut takes from the plate's height and width instead.
SC_section* ProfileBuilder::CreatePreviewSection(unsigned csys, double* extent1, double* extent2) {
    *extent1 = *extent2 = 0.0;
    SC_section* section = Ship::ProfileBuilderNewSection();
    const tag_t s = previewTagOf(section);
    const bool belt = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt;
    if (GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Plate) {
        // The belt alignment is passed one higher than its own value, which keeps 0 apart for a
        // profile that has no alignment.
        SHIP_LIBRARY_get_plate_section(s, Ship::ProfileBuilderValue(m_plateHeight),
                                       Ship::ProfileBuilderValue(m_plateWidth), csys,
                                       belt ? GetBeltAlignment() + 1 : 0);
    } else if (GetCreateFromLibString()) {
        SHIP_LIBRARY_get_fixed_lib_section(s, "ProfileLib", GetFullLibString(), csys, extent1, extent2);
    } else {
        const std::string name = ChosenSectionName();
        SHIP_LIBRARY_get_fixed_lib_section(s, belt ? "BeltLib" : "ProfileLib", name.c_str(), csys, extent1, extent2);
        // A belt's extents are exchanged, so 100 and 10 become 10 and 100. PreviewEndCut takes its
        // cutting depth from the first and the sketch's height from the second.
        if (belt) std::swap(*extent1, *extent2);
    }
    return section;
}

// --- the bodies ---------------------------------------------------------------------------------

void ProfileBuilder::PreviewBody(int* count, int** bodies) {
    // Builds the guide and frames, then the profile body by extrude or sweep, then the end cuts,
    // and hands all the bodies out together. The results are cleared first, so a return before the
    // end gives an empty list.
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    if (!m_extrude) return;
    double length = 0.0;
    unsigned csys = NULL_TAG, startFrame = NULL_TAG, endFrame = NULL_TAG, guide = NULL_TAG;
    bool useExtrude = false, ok = false;
    Vector3 endTangent{0, 0, 1};
    const Vector3 direction =
        CreatePreviewCsys(&length, &csys, &startFrame, &endFrame, &guide, &useExtrude, &ok, &endTangent);
    // The three frames serve this run alone and have to go on each way out once they are made. The
    // guide and the sections are deleted separately, as soon as the body is made.
    auto cleanUp = [&] {
        deleteCsys(csys);
        deleteCsys(startFrame);
        deleteCsys(endFrame);
    };
    if (!ok) {
        cleanUp();
        return;
    }
    const bool datumCsys = GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_DatumCsys;
    const std::vector<tag_t> chosen = datumCsys ? m_selectCsys->GetObjects() : std::vector<tag_t>{};
    double e1 = 0.0, e2 = 0.0;
    std::vector<tag_t> made;
    SC_section* section = nullptr;
    // One section on the preview frame is enough for face-normal orientation or a single chosen
    // frame. Otherwise section stays null and the sweep makes one for each chosen frame.
    if (!datumCsys || chosen.size() == 1) section = CreatePreviewSection(csys, &e1, &e2);
    try {
        // The extrude is for a straight guide on planar faces, the condition CreatePreviewCsys
        // sets useExtrude by. Everything else is swept.
        if (useExtrude && section) {
            m_extrude->SetSection(previewTagOf(section));
            const double origin[3] = {0, 0, 0}, along[3] = {direction.x, direction.y, direction.z};
            const tag_t dirr = DIRR_create_doubles(origin, along);
            m_extrude->SetDirection(dirr);
            m_extrude->SetStartLimit("0");
            // The limits are text formulas from 0 to the guide's length, for instance
            // "500.000000".
            m_extrude->SetEndLimit(FormatC("%f", length).c_str());
            m_extrude->SetBodyType(EXTRUDE_BODY_SOLID);
            try {
                made = m_extrude->CreatePreviewBodies();
            } catch (Error::Exception& failed) {
                // A section the extrude cannot make a body of previews no
                // profile body; the end cuts still show.
                failed.Acknowledge();
            }
            // The extrude builder is a member and outlives the preview, so it must let go of the
            // section and the direction before they are deleted.
            m_extrude->SetSection(NULL_TAG);
            m_extrude->SetDirection(NULL_TAG);
            OM_delete_object(TAG_ask_pointer_of_tag(dirr));
            SHIP_STEEL_delete_section_and_parent_curves(previewTagOf(section));
            // Cleared after deletion, as the guide is below, so that the handler further down does
            // not delete them a second time.
            section = nullptr;
            SHIP_STEEL_delete_section_and_parent_curves(guide);
            guide = NULL_TAG;
        } else {
            ModlSurfaceJA::SweptBuilder* b = m_swept;
            b->SetBodyType(SWEPT_BODY_SOLID);
            Ship::ProfileSweepOrientation(b, CollectorIsPlanar(), datumCsys, previewTagOf(m_selectFace));
            // Library profiles are swept to a fifth of the modelling distance tolerance, for
            // instance 0.002 where that is 0.01. Others use the tolerances set in this builder.
            if (GetCreateFromLibString())
                b->SetTolerances(0.2 * MODL_ask_distance_tolerance(), MODL_ask_angle_tolerance());
            else
                b->SetTolerances(GetDistanceTolerance(), GetAngularTolerance());
            // The swept builder is a member too, and sections of an earlier run must not join this
            // one.
            b->ClearSections();
            std::vector<tag_t> sections;
            if (section) {
                sections.push_back(previewTagOf(section));
            } else {
                // Sections are added in the order the frames were chosen in.
                for (tag_t c : chosen) {
                    double a = 0, z = 0;
                    const tag_t frame = DATUM_CSYS_is_feature(c)
                                            ? DATUM_CSYS__ask_feature_components(c)[DATUM_CSYS_COMPONENT_CSYS]
                                            : c;
                    sections.push_back(previewTagOf(CreatePreviewSection(frame, &a, &z)));
                    // The extents of the first section size the end cuts at both ends.
                    if (sections.size() == 1) {
                        e1 = a;
                        e2 = z;
                    }
                }
            }
            // The section is now held in the list and is deleted from there.
            section = nullptr;
            for (tag_t s : sections) b->AppendSection(s);
            b->SetGuide(guide);
            // The sweep builder holds the guide from here on. It is read back from the builder for
            // deletion once the body is made.
            guide = NULL_TAG;
            b->SetPreserveShape(true);
            // Each step runs only if the one before gave no error. A call that reports success but
            // makes no body is turned into an error as well.
            int code = b->validate_nothrow();
            tag_t body = NULL_TAG;
            if (!code) code = b->CreatePreviewBody(&body);
            if (!code && !body) code = SWEPT_ERR_UNSUPPORTED;
            // The sections and the guide go with the curves made for them.
            b->ClearSections();
            // Asked before the guides are cleared, because the local tag was given up above and
            // the builder holds the one still at hand.
            const tag_t used = b->GetGuide();
            b->ClearGuides();
            for (tag_t s : sections) SHIP_STEEL_delete_section_and_parent_curves(s);
            SHIP_STEEL_delete_section_and_parent_curves(used);
            // Raised after the sections and the guide have been deleted, so a sweep reported as
            // failed leaves none of them in the part.
            if (code) ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
            made.push_back(body);
        }
    } catch (...) {
        // Whichever of the two is still set has not been deleted or handed on yet.
        if (section) SHIP_STEEL_delete_section_and_parent_curves(previewTagOf(section));
        if (guide) SHIP_STEEL_delete_section_and_parent_curves(guide);
        Ship::DiscardPreviewBodies(made);
        cleanUp();
        throw;
    }
    if (GetFirstTimePreview()) {
        // The dialog's first preview is made, thrown away and made again.
        SetFirstTimePreview(false);
        Ship::DiscardPreviewBodies(made);
        cleanUp();
        PreviewBody(count, bodies);
        return;
    }
    int startCount = 0, endCount = 0;
    int *startBodies = nullptr, *endBodies = nullptr;
    try {
        // The start goes first because a symmetric far end reuses the sketch as sized there. The
        // far end is given the end tangent reversed, pointing back into the profile.
        CreatePreviewStartEndCut(direction, e1, e2, startFrame, &startCount, &startBodies);
        CreatePreviewEndEndCut(Ship::ProfileScale(endTangent, -1), e1, e2, endFrame, &endCount, &endBodies);
    } catch (...) {
        Ship::DiscardPreviewBodies(made);
        SM_free(startBodies);
        cleanUp();
        throw;
    }
    // The frames can go now, as both end cuts have already been placed on them.
    cleanUp();
    // The order handed out is the profile's body, then the start cut's bodies, then the far end's.
    // The two arrays are freed once their tags have been copied.
    for (int i = 0; i < startCount; ++i) made.push_back(static_cast<tag_t>(startBodies[i]));
    for (int i = 0; i < endCount; ++i) made.push_back(static_cast<tag_t>(endBodies[i]));
    SM_free(startBodies);
    SM_free(endBodies);
    Ship::HandOutPreviewBodies(made, count, bodies);
}

// Makes the cutting bodies for one end from its sketch, placed on that end's frame. An end without
// a cut, a sketch or an extrude builder gives an empty result and no error.
void ProfileBuilder::PreviewEndCut(bool start, double extent1, double extent2, unsigned frame, int* count,
                                   int** bodies) {
    *count = 0;
    *bodies = nullptr;
    // A one-sided cut has nothing at the far end; a symmetric one repeats the
    // start's sketch there.
    if (GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_None) return;
    const bool twoSided = GetEndCutType() == JA_PROFILE_BUILDER_EndCutOption_TwoSided;
    if (!start && !twoSided && GetEndCutType() != JA_PROFILE_BUILDER_EndCutOption_Symmetric) return;
    // A symmetric far end takes the start's sketch but is still extruded by its own feature
    // builder, chosen below.
    EndCutBlockBuilder* block = start || !twoSided ? m_startECBuilder : m_endECBuilder;
    const bool plate = GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Plate;
    // Size the sketch to the section; the symmetric far end reuses the sketch
    // already sized for the start.
    if (start || twoSided) {
        // Driven before the update, so that the sketch is solved at the new size. A plate uses its
        // height, another section its second extent.
        DriveReference(block, FormatC("%f", plate ? Ship::ProfileBuilderValue(m_plateHeight) : extent2));
        block->GetSketchBlock()->UpdateSketch();
    }
    const tag_t sketch = block->GetSketchBlock()->GetSketchTag();
    if (!sketch) return;
    // Extrude the sketch, moved onto the frame, through the section's width.
    ShipEndCutBuilder* cutter = start ? m_startECFeatureBuilder : m_endECFeatureBuilder;
    EXTRUDE_BUILDER* extrude = cutter ? cutter->GetExtrudeBuilder() : nullptr;
    if (!extrude) return;
    const tag_t section = OM_ask_object_tag(Ship::ProfileBuilderNewSection());
    // The direction is the frame's Z, the third row of its matrix. Without a readable frame it
    // stays the world Z at the origin.
    double origin[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    if (frame) {
        double m[9];
        if (CSYS_ask(frame, origin, m)) {
            axis[0] = m[6];
            axis[1] = m[7];
            axis[2] = m[8];
        }
    }
    std::vector<tag_t> made;
    const tag_t dirr = DIRR_create_doubles(origin, axis);
    try {
        // The curves are placed by the frame, so with no frame the section is left without any.
        if (frame) SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(sketch, frame, section);
        extrude->SetSection(section);
        extrude->SetDirection(dirr);
        // The depth is twice the section's width: a plate width of 10 gives 20, and another
        // section uses twice its first extent.
        cutter->UpdateExtrudeBuilderLimits(plate ? 2 * Ship::ProfileBuilderValue(m_plateWidth) : 2 * extent1, 0);
        made = extrude->CreatePreviewBodies();
    } catch (...) {
        // The cutter's extrude builder is a member's and is used again, so it is detached from the
        // section and the direction before these are deleted, here and on the normal way out.
        extrude->SetSection(NULL_TAG);
        extrude->SetDirection(NULL_TAG);
        OM_delete_object(TAG_ask_pointer_of_tag(dirr));
        SHIP_STEEL_delete_section_and_parent_curves(section);
        throw;
    }
    extrude->SetSection(NULL_TAG);
    extrude->SetDirection(NULL_TAG);
    OM_delete_object(TAG_ask_pointer_of_tag(dirr));
    SHIP_STEEL_delete_section_and_parent_curves(section);
    // Each end has a flag of its own, so each repeats its first preview once, independently of the
    // other and of the body.
    const bool first = start ? GetFirstTimeSECPreview() : GetFirstTimeEECPreview();
    if (first) {
        // Cleared before the nested call, which would otherwise repeat for ever.
        start ? SetFirstTimeSECPreview(false) : SetFirstTimeEECPreview(false);
        // Made again, as the body's first preview is; only the end cut's
        // bodies come back, so that the profile's are not handed out twice.
        Ship::DiscardPreviewBodies(made);
        PreviewEndCut(start, extent1, extent2, frame, count, bodies);
        return;
    }
    Ship::HandOutPreviewBodies(made, count, bodies);
}

// The direction argument is ignored, since the frame gives the axis of the cut. With a null frame
// tag there are no sketch curves to extrude.
void ProfileBuilder::CreatePreviewStartEndCut(Vector3, double extent1, double extent2, unsigned csys, int* count,
                                              int** bodies) {
    PreviewEndCut(true, extent1, extent2, csys, count, bodies);
}

// The far end's counterpart. For a symmetric cut the start's preview has to run first, because the
// shared sketch is not sized again here.
void ProfileBuilder::CreatePreviewEndEndCut(Vector3, double extent1, double extent2, unsigned csys, int* count,
                                            int** bodies) {
    PreviewEndCut(false, extent1, extent2, csys, count, bodies);
}

}  // namespace ShipJA
}  // namespace Vemo
