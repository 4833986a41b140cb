// Welded sides of a profile cutout: a side drawn as a "WELDED" line in the
// sketch lies against the profile, at the sketch's offset from the profile
// face its reference line stands for. The real profile face may lie
// elsewhere than the nominal sketch assumes, so the tool is cut back onto
// that face, offset as in the sketch. Nothing here fails the cutout: a side
// that cannot be fitted stays as it was.
#include <algorithm>
#include <map>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"

using namespace Vemo;
using namespace Vemo::Ship;
namespace K = Vemo::Ship::Kernel;
using Vemo::Ship::ProfileCutoutDetail::DeleteBodies;
using Vemo::Ship::ProfileCutoutDetail::Results;
using Vemo::Ship::ProfileCutoutDetail::Tracking;

namespace {

// Placeholder offset for a welded curve with no parallel reference line. It is never applied: the
// same entry has a null reference, which gets a null profile face, and the extraction skips that.
constexpr double kNoOffset = 100000.0;

}  // namespace

// Returns 1 when there is nothing to fit, 0 after the fitting has run, or the code of a caught
// error. Sides that fail inside the helpers are only acknowledged there, so 0 does not promise
// that every side moved. The loose-pieces flag is cleared before the first edit, so even a run
// that fails halfway keeps CreateBody from recording the tool as complete, and the apply does its
// full search.
int ProfileCutoutMaker::ProcessWeldedFaces(std::vector<tag_t>& tools) {
    if (tools.size() != 1) return 1;
    std::vector<tag_t> sheets;
    std::vector<tag_t> sheetFaces;
    try {
        std::vector<tag_t> curves, faces;
        FindWeldedCurvesAndQGWeldedFaces(tools.front(), curves, faces);
        if (curves.empty()) return 1;
        std::vector<tag_t> references;
        std::vector<double> offsets;
        FindRefProfileWeldedCurvesAndOffsets(curves, references, offsets);
        if (references.empty()) return 1;
        std::vector<tag_t> profileFaces;
        FindProfileRefWeldedFaces(references, profileFaces);
        if (profileFaces.empty()) return 1;
        // The lists are matched by index, one entry per welded curve. A single pair already
        // parallel within the tolerance ends the whole step, leaving the other sides untouched
        // too.
        for (std::size_t i = 0; i < faces.size() && i < profileFaces.size(); ++i) {
            double d = 0;
            if (IsTwoFacesAreParallel(faces[i], K::Of(profileFaces[i]), m_qgDistanceTolerance, &d)) return 1;
        }
        // The welded sides change the tool: what it cuts loose is no longer known.
        m_toolHoldsLoosePieces = false;
        try {
            ExtractAndEnlargeProfileWeldedFaces(profileFaces, faces, sheets, sheetFaces, offsets);
            ReplaceWeldedFaces(sheetFaces, sheets, tools.front());
        } catch (...) {
            // The sheets are scratch bodies owned here, so they are deleted whatever was thrown.
            // The rethrow lets the outer handler turn a kernel error into a return code; other
            // exceptions pass on to the caller.
            DeleteBodies(sheets);
            throw;
        }
        DeleteBodies(sheets);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// Groups the tool's faces by the sketch curve stamped on them and keeps those whose curve is a
// straight line marked WELDED. Both results have one entry per curve, in the order the curves are
// first met, and later steps rely on that pairing.
void ProfileCutoutMaker::FindWeldedCurvesAndQGWeldedFaces(tag_t tool, std::vector<tag_t>& curves,
                                                          std::vector<tag_t>& faces) const {
    curves.clear();
    faces.clear();
    std::vector<tag_t> all;
    SHIP_ENDCUT_UTILS_ask_body_faces(tool, all);
    std::map<tag_t, std::vector<tag_t>> groups;
    for (tag_t face : all) {
        int c = 0;
        if (!GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &c) || c == 0 || c == -1) continue;
        const tag_t curve = static_cast<tag_t>(c);
        if (!SHIP_UTILS_HasAttributeValue(curve, "MK_TYPE", "WELDED", false)) continue;
        PROFILECUTOUT_CURVE_GEOMETRY g;
        if (!GetCurveGeometry(curve, &g) || g.curveType != EVC_CURVE_LINE) continue;
        // The curve is listed before its group exists, so a second face of the same curve joins
        // the group without listing the curve again.
        if (!groups.count(curve)) curves.push_back(curve);
        groups[curve].push_back(face);
    }
    for (tag_t curve : curves) {
        const std::vector<tag_t>& group = groups[curve];
        tag_t pick = group.front();
        if (group.size() >= 2) {
            // With several faces from one curve, the first that matches no other face of the group
            // is chosen. If every face has a match, the first of the group stays chosen.
            for (std::size_t i = 0; i < group.size(); ++i) {
                bool coincides = false;
                for (std::size_t j = 0; j < group.size() && !coincides; ++j)
                    coincides = i != j && IsTwoFacesMatch(static_cast<int>(group[i]), static_cast<int>(group[j]));
                if (!coincides) {
                    pick = group[i];
                    break;
                }
            }
        }
        faces.push_back(pick);
    }
}

void ProfileCutoutMaker::FindRefProfileWeldedCurvesAndOffsets(const std::vector<tag_t>& curves,
                                                              std::vector<tag_t>& references,
                                                              std::vector<double>& offsets) const {
    std::vector<tag_t> first, second, third;
    GetSketchCurves(m_sketch, first, second, third);
    FindParallelCurve(curves, third, references, offsets);
}

// Adds one result and one offset per curve, even when no candidate is parallel, so the indices
// stay aligned with the input curves.
void ProfileCutoutMaker::FindParallelCurve(const std::vector<tag_t>& curves, const std::vector<tag_t>& candidates,
                                           std::vector<tag_t>& result, std::vector<double>& offsets) const {
    for (tag_t curve : curves) {
        tag_t taken = NULL_TAG;
        double takenOffset = kNoOffset;
        for (tag_t candidate : candidates) {
            double offset = 0;
            if (!IsTwoCurvesAreParallel(curve, candidate, &offset, m_zanDistanceTolerance)) continue;
            // The smallest offset wins, and a later candidate must beat it by more than kZero.
            // With offsets 12, 5 and 5 the second candidate is kept, so near ties go to the
            // earlier line.
            if (!taken || offset < takenOffset - Ship::ProfileCutoutDetail::kZero) {
                taken = candidate;
                takenOffset = offset;
            }
        }
        result.push_back(taken);
        offsets.push_back(takenOffset);
    }
}

// Links a reference line to a profile face through equal MK_TYPE texts; the first face that
// matches is taken. A null reference or one without the text yields a null face, which keeps the
// lists in step.
void ProfileCutoutMaker::FindProfileRefWeldedFaces(const std::vector<tag_t>& references,
                                                   std::vector<tag_t>& faces) const {
    std::vector<UString> types;
    for (tag_t r : references) {
        UString type;
        if (r) SHIP_UTILS_GetAttributeValue(r, "MK_TYPE", &type);
        types.push_back(type);
    }
    const tag_t profile = K::HostOf(m_profileBody);
    // Leaves the list empty, which the caller takes as nothing to fit.
    if (!profile) return;
    const std::vector<tag_t> profileFaces = BODY_ask_faces(profile);
    for (const UString& type : types) {
        tag_t found = NULL_TAG;
        if (!type.empty())
            for (tag_t face : profileFaces)
                if (SHIP_UTILS_HasAttributeValue(face, "MK_TYPE", type.utf8_str(), false)) {
                    found = face;
                    break;
                }
        faces.push_back(found);
    }
}

// Copies each matched profile face into a sheet, moves it by the sketch offset and enlarges it.
// Skipped or failed entries add nothing, so the two output lists pair with each other but not with
// the input indices; offsets still go by the input index.
void ProfileCutoutMaker::ExtractAndEnlargeProfileWeldedFaces(const std::vector<tag_t>& profileFaces,
                                                             const std::vector<tag_t>& weldedFaces,
                                                             std::vector<tag_t>& sheets,
                                                             std::vector<tag_t>& sheetFaces,
                                                             const std::vector<double>& offsets) const {
    for (std::size_t i = 0; i < profileFaces.size() && i < weldedFaces.size(); ++i) {
        const tag_t kface = profileFaces[i] ? K::Of(profileFaces[i]) : NULL_TAG;
        if (!kface || !weldedFaces[i]) continue;
        tag_t sheet = NULL_TAG;
        try {
            tag_t f = kface;
            QG_FACE_make_sheet_body(1, &f, &sheet);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            continue;
        }
        strip_zan_body(sheet);
        DeleteQGAttributes(sheet, {UString("RAREVIRE/MK_SIDE"), UString("RAREVIRE/MK_TYPE")});
        // Recorded before the offset and extension, so the caller's cleanup also covers a sheet on
        // which one of those fails.
        sheets.push_back(sheet);
        sheetFaces.push_back(weldedFaces[i]);
        bool offsetDone = false;
        try {
            QG_BODY_offset_o_t options{12, m_qgDistanceTolerance};
            Results results;
            // Sketch offsets are in part units and the kernel works in its own, hence the
            // conversion.
            QG_BODY_offset(sheet, offsets[i] * Units::PartToKernel(), &options, nullptr, &results.r);
            offsetDone = true;
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        if (!offsetDone) continue;
        try {
            std::vector<tag_t> edges = K::BodyEdges(sheet);
            // Each boundary edge is pushed out by half the plate thickness, for example 10 for a
            // plate of 20. If this fails, the sheet is still used at its unextended size.
            QG_BODY_extend_o_t options{9, QG_extend_bound_distance, 0.5 * m_plateThickness, NULL_TAG};
            QG_BODY_extend(sheet, static_cast<int>(edges.size()), edges.data(), &options, nullptr, nullptr);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
    }
}

// Builds a slab around each welded face, moves one of its sides onto the fitted sheet and
// subtracts it from the tool, which cuts the tool back to that sheet. Each side has its own error
// handling, so one failure does not stop the next.
void ProfileCutoutMaker::ReplaceWeldedFaces(const std::vector<tag_t>& weldedFaces, const std::vector<tag_t>& sheets,
                                            tag_t tool) const {
    for (std::size_t i = 0; i < sheets.size() && i < weldedFaces.size(); ++i) {
        const tag_t welded = weldedFaces[i];
        // An earlier pass may have cut the tool so that this face no longer exists.
        if (!K::Alive(welded)) continue;
        // Read before the subtraction, which may consume the welded face. Zero stands for a
        // missing stamp.
        int curve = 0, segment = 0;
        if (!GetTempQGAttribute(welded, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &curve)) curve = 0;
        if (!GetTempQGAttribute(welded, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, &segment)) segment = 0;
        tag_t slab = NULL_TAG;
        bool used = false;
        try {
            tag_t f = welded;
            QG_FACE_make_sheet_body(1, &f, &slab);
            QG_BODY_thicken_o_t options{10, m_qgDistanceTolerance, 0};
            // The unequal thicknesses let the search below tell the two large sides apart. With a
            // plate of 10 they lie 100 and 80 from the welded face, and the limit of 90 plus the
            // tolerance accepts only the one at 80.
            QG_BODY_thicken(slab, 10 * m_plateThickness, 8 * m_plateThickness, &options, nullptr, nullptr);
            tag_t inner = NULL_TAG;
            for (tag_t face : K::BodyFaces(slab)) {
                double d = 0;
                if (IsTwoFacesAreParallel(face, welded, m_qgDistanceTolerance, &d) &&
                    d < 9 * m_plateThickness + m_qgDistanceTolerance) {
                    inner = face;
                    break;
                }
            }
            if (inner) {
                Tracking tracking;
                Results results;
                tag_t sheet = sheets[i];
                QG_local_o_t options2{2, 1e-6};
                QG_FACE_replace_with_sheet(1, &inner, &sheet, &options2, &tracking.r, &results.r);
                // The slab is used only if the replacement succeeded and its first tracking record
                // shows exactly one resulting entity; otherwise the tool is not touched.
                if ((results.r.status == QG_local_status_ok || results.r.status == QG_local_status_repaired) &&
                    tracking.r.n_track_records > 0 && tracking.r.track_records[0].n_product_topols == 1) {
                    std::vector<tag_t> newFaces;
                    AddOrSubtractFromTarget(tool, {slab}, QG_boolean_subtract, m_qgDistanceTolerance, newFaces);
                    used = true;
                    for (tag_t face : newFaces) {
                        // The new faces take over the stamps of the face they replace, so they can
                        // still be traced to their sketch curve and guide segment.
                        AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, curve);
                        AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, segment);
                    }
                }
            }
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        // A slab that never got through the subtraction still belongs to this method.
        if (!used) DeleteBodies({slab});
    }
}
