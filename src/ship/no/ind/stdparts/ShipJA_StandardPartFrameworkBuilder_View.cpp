// Turning the work view towards a placed standard part and cutting the model
// open in front of it.
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"

#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assembly_geometry.h"
#include "vemo/assy_options.h"
#include "vemo/display.h"
#include "vemo/dynamic_section.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/placed_body_queries.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/work_view.h"

namespace Vemo {
namespace ShipJA {

namespace K = Vemo::Ship::Kernel;

namespace {

// Raises an error instead of returning null, so callers use the result without testing it.
template <class Interface>
Interface* HostInterface(const char* className) {
    auto* i = static_cast<Interface*>(JAM::ClassInitializer::GetUnjournalledInterface(className));
    if (!i) ERROR_raisef(__FILE__, __LINE__, ERROR_INTERNAL, "The host offers no \"%s\" interface.", className);
    return i;
}

// The instance the view turns to: the first whose part occurrence is
// highlighted, else the first item's.
tag_t TargetInstance(const std::vector<StandardPartItemBuilder*>& items) {
    // The list must not be empty, as the fallback takes its first item; SetView checks that
    // beforehand. The result is null if that item has not been placed.
    for (StandardPartItemBuilder* item : items) {
        const tag_t instance = item->GetStdPartInst();
        const tag_t occ = instance ? OCC_ask_part_occ_of_instance(instance) : NULL_TAG;
        if (occ && DSS_HILT_is_highlighted(occ)) return instance;
    }
    return items.front()->GetStdPartInst();
}

// The sketch whose placement gives the part its axes: the first whose
// feature is not suppressed, else the first.
tag_t OrientingSketch(const PART_part* part) {
    const std::vector<tag_t> sketches = OBJ_ask_objects_of_type(part, OBJ_TYPE_SKETCH);
    if (sketches.empty()) return NULL_TAG;
    for (tag_t sketch : sketches) {
        const FEATURE_RECORD* feature = SKETCH_ask_feature(sketch);
        // A sketch without a feature counts as not suppressed.
        if (!feature || !FREC_is_suppressed(feature)) return sketch;
    }
    return sketches.front();
}

// The last live solid body of the part.
tag_t LastSolidBody(const PART_part* part) {
    BODY_cycle_s cycle;
    StartCycleBodiesInPart(part, &cycle);
    tag_t last = NULL_TAG;
    while (tag_t body = GetNextBodyInPart(&cycle)) {
        int kind = 0;
        const tag_t kernel = K::Of(body);
        // Bodies without a kernel body, or whose type query fails, are passed over, so the result
        // is null when no solid is found.
        if (kernel && QG_BODY_ask_type(kernel, &kind) == 0 && kind == QG_BODY_type_solid) last = body;
    }
    return last;
}

// Climbs from parent to parent until there is none; an occurrence without a parent is its own
// root.
tag_t RootPartOccurrence(tag_t partOcc) {
    tag_t root = partOcc;
    for (tag_t up = partOcc; up; up = OCC_ask_part_occ(up)) root = up;
    return root;
}

// Opens a section of the work part's work view a little in front of the
// first body behind the point along the axis, leaving out the standard
// part's own bodies; false when the ray meets nothing.
bool DynamicSectionAtStandardPart(const double point[3], const double axis[3], tag_t partOcc) {
    const PART_part* own = OCC_ask_part_of_part_occ(partOcc);
    PART_part* root = OCC_ask_part_of_part_occ(RootPartOccurrence(partOcc));
    PART_part* work = CONTEXT_ask_work_part();
    if (!root || !work) return false;
    std::vector<tag_t> all, bodies;
    // Bodies are gathered from the root of the assembly, so that neighbours outside the standard
    // part can be hit. The test below compares parts, which also leaves out other instances of the
    // same standard part.
    Ship::SHIP_STDPART_UTILS_ask_all_solid_bodies(OM_ask_object_tag(root), all);
    for (tag_t body : all)
        if (PART_ask_part_of_object(K::Prototype(body)) != own) bodies.push_back(body);
    if (bodies.empty()) return false;
    std::vector<INT_ray_hit_s> hits;
    if (int code = INT_ray_body(static_cast<int>(bodies.size()), bodies.data(), point, axis, &hits))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
    if (hits.empty()) return false;
    double origin[3];
    // The section lies 95 percent of the way from the point to the hit: with the point at 0 and
    // the hit at 100 it is placed at 95, just short of the body.
    for (int i = 0; i < 3; ++i) origin[i] = 0.05 * point[i] + 0.95 * hits.front().point[i];
    // Switched on after a hit is certain, so a ray that meets nothing leaves the view's sectioning
    // alone.
    HostInterface<JAM::ModelingView_Interface>("ModelingView")->SetSectioning(true);
    auto* sections = HostInterface<JAM::DynamicSectionCollection_Interface>("Display.DynamicSectionCollection");
    const tag_t builder = sections->CreateSectionBuilder(OM_ask_object_tag(work), NULL_TAG);
    try {
        sections->SetOrigin(builder, origin);
        sections->SetNormal(builder, axis);
        sections->Commit(builder);
    } catch (...) {
        sections->Destroy(builder);
        throw;
    }
    sections->Destroy(builder);
    return true;
}

}  // namespace

// Works out axes and a target point first and touches the view last, so a return of 0 means that
// the view was not changed. It returns 1 once the geometry is found, even if there is no work view
// to turn.
int StandardPartFrameworkBuilder::SetView() {
    const std::vector<StandardPartItemBuilder*> items = GetItems();
    if (items.empty()) return 0;
    const tag_t instance = TargetInstance(items);
    const tag_t partOcc = instance ? OCC_ask_part_occ_of_instance(instance) : NULL_TAG;
    const PART_part* part = partOcc ? OCC_ask_part_of_part_occ(partOcc) : nullptr;
    if (!part) return 0;
    const tag_t sketch = OrientingSketch(part);
    if (!sketch) return 0;

    // The sketch's axes, turned into the assembly.
    double sketchMatrix[12], placement[16], axes[3][3];
    SKET_ask_sketch_matrix(sketch, sketchMatrix);
    OCC_ask_placement(partOcc, placement);
    // The placement is read as rows of four, and its fourth column, the shift, is left out because
    // axes are directions. For a quarter turn about z, with rows (0,-1,0), (1,0,0) and (0,0,1),
    // the sketch axis (1,0,0) becomes (0,1,0).
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i)
            axes[a][i] = placement[4 * i] * sketchMatrix[3 * a] + placement[4 * i + 1] * sketchMatrix[3 * a + 1] +
                         placement[4 * i + 2] * sketchMatrix[3 * a + 2];

    const tag_t body = LastSolidBody(part);
    const std::vector<tag_t> edges = body ? K::BodyEdges(K::Of(body)) : std::vector<tag_t>{};
    if (edges.empty()) return 0;
    // The edge belongs to the part itself; its occurrence is needed so that the midpoint comes out
    // where the part sits in the assembly.
    const tag_t edge = OCC_find_occurrence(partOcc, K::HostOf(edges.front()));
    double target[3];
    if (!edge || PX_edge_ask_midpoint(edge, target) != 0) return 0;

    auto* view = HostInterface<JAM::View_Interface>("View");
    if (view->HasWorkView()) {
        double current[9];
        view->GetOrientation(current);
        // The dot product of two unit axes is the cosine of their angle, so this is the smallest
        // value that counts as parallel. Tolerances of 0.5 degrees and 0.01 would give about
        // 0.99996 - 0.01 = 0.98996. All three axes must reach it.
        const double least = std::cos(TOLER_ask_angular_tol() * M_PI / 180.0) - TOLER_ask_distance_tol();
        bool aligned = true;
        for (int a = 0; a < 3; ++a) aligned = aligned && K::Dot(current + 3 * a, axes[a]) >= least;
        // Looking along the part already: look from the other side.
        if (aligned)
            for (double& v : axes[2]) v = -v;
        const double orientation[9] = {axes[0][0], axes[0][1], axes[0][2], axes[1][0], axes[1][1],
                                       axes[1][2], axes[2][0], axes[2][1], axes[2][2]};
        view->SetCenterAndOrientation(target, orientation);
        auto* modelingView = HostInterface<JAM::ModelingView_Interface>("ModelingView");
        // A section left from an earlier call is switched off first, so it does not remain when
        // the new ray meets nothing.
        if (modelingView->IsSectioningOn()) modelingView->SetSectioning(false);
        // The third axis is passed after any reversal, so ray and section follow the side now
        // looked from. The section is tried on each call, while the undo entry and the flag are
        // skipped once the flag is set.
        if (DynamicSectionAtStandardPart(target, axes[2], partOcc) && !GetClippingViewSet()) {
            DSS_UNDO_log_regen_on_undo(NULL_TAG);
            SetClippingViewSet(true);
        }
    }
    return 1;
}

}  // namespace ShipJA
}  // namespace Vemo
