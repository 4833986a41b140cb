// Profile solids of a profile system, one stiffener maker run per path.
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ProfileBodyMaker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <strings.h>

#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_StiffenerDirectionUtils.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/modeling_measure.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/trim_curve.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// A plain collector of the body's faces (an occurrence answers for its
// prototype); 0 for a body without faces.
tag_t ProfileCollectorOfBodyFaces(tag_t body) {
    if (!body) return NULL_TAG;
    if (tag_t prototype = OCC_ask_prototype(body)) body = prototype;
    std::vector<tag_t> faces = BODY_ask_faces(body);
    if (faces.empty()) return NULL_TAG;
    // The collector is a new entity that the caller has to clean up; CreateBodies gives it to its
    // holder.
    return Utils::CreateDumbCollectorFromFaces(static_cast<int>(faces.size()), faces.data());
}

// The default anchor point of a section sketch feature, when it has one.
bool ProfileDefaultAnchorPoint(tag_t sketch, Math::Vector3* point) {
    // On false the caller's point is left as it was, so the caller has to set a fallback first.
    std::vector<tag_t> points;
    if (!SHIP_UTILS_findTotalAnchorPointTag(sketch, points)) return false;
    for (tag_t p : points) {
        Attr::UserAttribute a;
        // Points without the attribute are passed over; the comparison ignores case, and the first
        // match wins.
        if (!Attr::GetUserAttribute(p, "MK_TYPE", Attr::TYPE_STRING, &a)) continue;
        if (strcasecmp(a.value.GetString().utf8_str(), "DEFAULT_ANCHOR_POINT") != 0) continue;
        double at[3] = {0, 0, 0};
        SKETCH_ask_point(p, at);
        *point = {at[0], at[1], at[2]};
        return true;
    }
    return false;
}

// A feature that is not a sketch feature stands for the first sketch among
// its slaves.
tag_t ProfileSketchFeatureOf(tag_t sketch) {
    FEATURE_RECORD* record = sketch ? FREC_ask_frec_of_object(sketch) : nullptr;
    // An object that merely belongs to a feature, without being the feature, is returned
    // unchanged, as is a null tag.
    if (!record || OM_ask_object_tag(record) != sketch || SKET_is_a_sketch_frec(record)) return sketch;
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
        if (SKET_is_a_sketch_frec(slave)) return OM_ask_object_tag(slave);
    return sketch;
}

// The face offset and reversal corrected against the plate system that made
// the placement: step 6 of the body making.
void ProfileCorrectDirections(tag_t path, tag_t collector, bool* faceReverse, bool* pathReverse, double* faceOffset) {
    // Each return before the corrections leaves reversal flags and offset as the caller set them,
    // so a path or face that cannot be evaluated falls back to the plain settings.
    std::vector<SC_section_loop_s> loops = SC_section_ask_loops(path);
    if (loops.empty() || loops[0].members.empty()) return;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(loops[0].members[0], &evaluator) != 0 || !evaluator) return;
    double limits[2], p[3], d[3];
    EVC_ask_curve_limits(evaluator, limits);
    // Point and derivative at the lower limit of the first curve of the first loop; both are
    // copied out, so the evaluator can be freed straight away.
    EVC_evaluate(evaluator, 1, limits[0], p, d);
    EVC_free(evaluator);
    double start[3];
    // The section's own start direction is preferred, since a curve's parameter may run against
    // the path.
    if (SC_section_ask_start_direction(path, start)) d[0] = start[0], d[1] = start[1], d[2] = start[2];
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length < 1e-10) return;
    const Math::Vector3 tangent{d[0] / length, d[1] / length, d[2] / length};

    std::vector<tag_t> faces = SC_ask_faces(collector);
    if (faces.empty()) return;
    // With several faces the one nearest to the path's start is taken. On a tie the earlier one
    // stays, and if no distance can be measured the first face serves.
    tag_t face = faces[0];
    if (faces.size() >= 2) {
        double best = std::numeric_limits<double>::max();
        for (tag_t f : faces) {
            double distance = 0;
            if (MEASUREMENT_UTIL_get_minimum_distance(f, NULL_TAG, p, &distance, nullptr, nullptr) == 0 &&
                distance < best) {
                best = distance;
                face = f;
            }
        }
    }
    // The normal and the plate data belong to the kernel faces (kernel
    // units); the collector holds the body's faces.
    auto kernelOf = [](tag_t f) {
        const tag_t kernel = TOPOL_ask_kernel_entity(f);
        return kernel ? kernel : f;
    };
    const double k = Units::PartToKernel();
    // The kernel face is asked in kernel units, while the correction call below takes the same
    // point in part units.
    const double at[3] = {p[0] * k, p[1] * k, p[2] * k};
    double n[3];
    if (!MODL_ask_face_normal_at(kernelOf(face), at, n)) return;
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (nl < 1e-10) return;
    const Math::Vector3 normal{n[0] / nl, n[1] / nl, n[2] / nl};
    // Normal cross tangent: normal (0, 0, 1) and tangent (1, 0, 0) give (0, 1, 0).
    Math::Vector3 side{normal.y * tangent.z - normal.z * tangent.y, normal.z * tangent.x - normal.x * tangent.z,
                       normal.x * tangent.y - normal.y * tangent.x};
    const double sl = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    // A tangent parallel to the normal has no side direction, and dividing by its length would
    // fail.
    if (sl < 1e-10) return;
    side = {side.x / sl, side.y / sl, side.z / sl};
    bool reversePrimary = false, reverseSecondary = false, centred = false;
    if (Utils::BasicDesignUtils_AskCorrectedStiffenerDirectionInfo(face, Math::Point3{p[0], p[1], p[2]}, normal,
                                                                   tangent, side, &reversePrimary, &reverseSecondary,
                                                                   &centred)) {
        // The correction toggles the setting instead of overwriting it: a reversal already
        // switched on is switched off by a correction, so the user's choice stays relative to the
        // corrected direction.
        if (reversePrimary) *faceReverse = !*faceReverse;
        if (reverseSecondary) *pathReverse = !*pathReverse;
    }
    // A reversed face keeps the caller's offset; the flips made above still hold.
    if (*faceReverse) return;
    // The thinnest plate among all the faces counts, not that of the nearest one: 12 and 10 give
    // 10. Faces without plate data are ignored, and if none has any the offset becomes 0.
    double smallest = std::numeric_limits<double>::max();
    for (tag_t f : faces) {
        double offset = 0, thickness = 0, density = 0;
        UString material, grade;
        if (Utils::AskFaceMaterialAttribute(static_cast<int>(kernelOf(f)), &offset, &thickness, &density, material,
                                            grade))
            smallest = std::min(smallest, thickness);
    }
    *faceOffset = smallest == std::numeric_limits<double>::max() ? 0.0 : smallest;
}

}  // namespace

// The placement and the path must each be filled in the field that belongs to their kind; a value
// in another kind's field does not count.
bool ProfileBodyInput::IsValid() const {
    bool placed = false;
    switch (placementKind) {
        case ProfileBodyPlacementKind::Geometry: placed = placementGeometry != NULL_TAG; break;
        case ProfileBodyPlacementKind::Body: placed = placementBody != NULL_TAG; break;
        case ProfileBodyPlacementKind::Collector: placed = placementCollector != NULL_TAG; break;
        case ProfileBodyPlacementKind::KernelFaces: placed = !placementFaces.empty(); break;
        default: return false;
    }
    if (!placed) return false;
    switch (pathKind) {
        case ProfileBodyPathKind::Curves: return !curves.empty();
        case ProfileBodyPathKind::Geometry: return path != NULL_TAG;
        default: return false;
    }
}

// Defaults taken from the modelling settings at construction; later changes to those settings do
// not reach this object.
ProfileBodyMaker::ProfileBodyMaker()
    : distanceTolerance(MODL_ask_distance_tolerance()), angularTolerance(MODL_ask_angle_tolerance()) {}

void ProfileBodyMaker::Clear() {
    // Only the stock and the inputs are reset. Sketch, offsets, directions and tolerances stay for
    // the next run, and the stock object itself is not deleted.
    stock = nullptr;
    inputs.clear();
}

void ProfileBodyMaker::CreateBodies(std::vector<int>& bodies) const {
    // Holds the sections and collectors made in the first loop. It has to stand outside both loops
    // because the second one still builds from them.
    Utils::TemporaryEntityHolder holder;
    std::vector<ProfileBodyInput> work;
    for (const ProfileBodyInput& in : inputs) {
        // One template for each input: its chains share the placement and differ only in path. The
        // path kind is Geometry because curves are turned into sections before they are queued.
        ProfileBodyInput base;
        base.pathKind = ProfileBodyPathKind::Geometry;
        base.placementKind = in.placementKind;
        switch (in.placementKind) {
            case ProfileBodyPlacementKind::Geometry: base.placementGeometry = in.placementGeometry; break;
            case ProfileBodyPlacementKind::Body: {
                // A body is placed through a collector of its faces, which also opens it to the
                // direction correction below. A body without faces gives a null collector, and
                // IsValid then rejects the item.
                base.placementKind = ProfileBodyPlacementKind::Collector;
                base.placementCollector = ProfileCollectorOfBodyFaces(in.placementBody);
                if (base.placementCollector) holder.AddTags(1, &base.placementCollector);
                break;
            }
            case ProfileBodyPlacementKind::Collector: base.placementCollector = in.placementCollector; break;
            case ProfileBodyPlacementKind::KernelFaces: base.placementFaces = in.placementFaces; break;
        }
        if (in.pathKind == ProfileBodyPathKind::Curves) {
            // An input without curves, or whose section cannot be made, is left out without an
            // error.
            if (in.curves.empty()) continue;
            tag_t section = Utils::CreateDumbSectionFromCurves(static_cast<int>(in.curves.size()), in.curves.data(),
                                                               distanceTolerance, angularTolerance);
            if (!section) continue;
            holder.AddTags(1, &section);
            // Each connected chain of the curves is a path of its own.
            std::vector<tag_t> further = SC_section_divide_into_chains(section);
            if (!further.empty()) holder.AddTags(static_cast<int>(further.size()), further.data());
            // After the division the first section is used only if it still has members. Curves
            // that form two separate chains thus become two work items and, if both succeed, two
            // solids.
            if (!SC_section_ask_all_members(section).empty()) {
                base.path = section;
                work.push_back(base);
            }
            for (tag_t s : further) {
                base.path = s;
                work.push_back(base);
            }
        } else {
            // A path given as geometry belongs to the caller and so does not go into the holder.
            base.path = in.path;
            work.push_back(base);
        }
    }

    for (const ProfileBodyInput& in : work) {
        if (!in.IsValid()) continue;
        StiffenerMaker maker;
        maker.SetType(type);
        tag_t sectionSketch = sketch;
        // The cross-section comes from one of three sources: a plate's thickness and height, the
        // sketch of the stock, or, without stock, the maker's own sketch.
        bool useSketch = true;
        if (stock) {
            maker.SetSectionType(stock->GetSectionType());
            if (stock->GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate) {
                PlateStock* plate = stock->GetPlateStockObject();
                // A missing plate, thickness or height is passed on as 0.
                maker.SetPlateThicknessValue(
                    plate && plate->GetThickness() ? SHIP_UTILS_EvaluateExpressionRHS(plate->GetThickness()) : 0.0);
                maker.SetPlateHeightValue(stock->GetPlateHeight() ? SHIP_UTILS_EvaluateExpressionRHS(stock->GetPlateHeight())
                                                                  : 0.0);
                useSketch = false;
            } else {
                sectionSketch = stock->GetSpreadsheetSketchFeature();
            }
        }
        if (useSketch) {
            sectionSketch = ProfileSketchFeatureOf(sectionSketch);
            maker.SetProfileSketch(sectionSketch);
            // The anchor is settled in rising order of preference: the origin, the sketch's
            // default point, then the point the stock names. Each step overwrites the one before
            // only if its point is found.
            Math::Vector3 anchor{0, 0, 0};
            ProfileDefaultAnchorPoint(sectionSketch, &anchor);
            tag_t named = NULL_TAG;
            if (stock && SHIP_UTILS_findAnchorPointTagByName(sectionSketch, stock->GetAnchorPoint(), &named) && named) {
                double at[3] = {0, 0, 0};
                SKETCH_ask_point(named, at);
                anchor = {at[0], at[1], at[2]};
            }
            maker.SetAnchorPoint(anchor);
        }
        switch (in.placementKind) {
            case ProfileBodyPlacementKind::Geometry: maker.SetPlacementGeometry(in.placementGeometry); break;
            case ProfileBodyPlacementKind::Collector: maker.SetPlacementGeometry(in.placementCollector); break;
            case ProfileBodyPlacementKind::KernelFaces: {
                std::vector<tag_t> faces(in.placementFaces.begin(), in.placementFaces.end());
                maker.SetQgPlacementGeometry(faces);
                break;
            }
            default: break;
        }
        maker.SetPathGeometry(in.path);
        // Fresh copies for each path, so that a correction made for one does not carry over to the
        // next.
        bool faceRev = faceReverse, pathRev = pathReverse;
        double offset = faceOffset;
        // Only collectors are corrected, which takes in inputs that were given as bodies. Other
        // placements use the settings as they are.
        if (correctDirection && in.placementKind == ProfileBodyPlacementKind::Collector)
            ProfileCorrectDirections(in.path, in.placementCollector, &faceRev, &pathRev, &offset);
        maker.SetFaceOffsetValue(offset);
        maker.SetFaceReverseDirection(faceRev);
        maker.SetPathOffsetValue(pathOffset);
        maker.SetPathReverseDirection(pathRev);
        if (orientationMethod == 1) {
            // Without a vector no orientation is set here, and the maker keeps the one it started
            // with.
            if (orientationVector) {
                maker.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector);
                maker.SetOrientVector(orientationVector);
            }
        } else {
            maker.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal);
        }
        maker.SetMountingAngle(mountingAngle);
        maker.SetDistanceTolerance(distanceTolerance);
        maker.SetAngularTolerance(angularTolerance);
        // A run that gives no body adds nothing, so positions in bodies need not match positions
        // in inputs.
        if (int body = maker.CreateQgBody()) bodies.push_back(body);
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
