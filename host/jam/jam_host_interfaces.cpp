// The unjournalled interfaces of the host's displayable objects and sketches.
#include "vemo/jam_host_interfaces.h"
#include "vemo/extract_face_builder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "jam_internal.h"
#include "vemo/error.h"
#include "vemo/feature.h"

#include "vemo/curve_conic.h"
#include "vemo/display_state.h"
#include "vemo/kernel.h"
#include "vemo/assy_options.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

namespace Vemo {
namespace JAM {
namespace {

// Puts the host's display, layer, sketch, curve, feature and assembly functions behind interface
// objects that callers reach by class name. The classes hold no data: a method turns its tags into
// host objects, checks them where a check is needed, and forwards the call. Part tags pass through
// LayerManager::partOf, which the later classes share. Curve creation also makes the target part
// the work part for one call and then gives the old one back. EnsureHostInterfaces registers one
// static instance of each class and then calls the other groups' registrations.
class DisplayableObject final : public DisplayableObject_Interface {
public:
    bool IsBlanked(tag_t object) override { return DISP_is_blanked(object); }
    void Blank(tag_t object) override { DISP_blank(object); }
    void Unblank(tag_t object) override { DISP_unblank(object); }
    int GetLayer(tag_t object) override { return PART_ask_layer(object); }
    void SetLayer(tag_t object, int layer) override { PART_set_layer(object, layer); }
};

class Sketch final : public Sketch_Interface {
public:
    tag_t GetReferenceObject(tag_t sketch) override {
        // Tested first, so that a tag of another kind ends in SKETCH_ERR_NOT_SKETCH and never
        // reaches the query.
        if (!SKETCH_is_sketch(sketch))
            ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_SKETCH, "tag %u is no sketch", sketch);
        return SKETCH_ask_reference_object(sketch);
    }
};

class LayerManager final : public LayerManager_Interface {
public:
    // The bound in the parameter is not enforced by the language: the array arrives as a plain
    // pointer, so the caller must supply all 256 entries.
    void GetStates(tag_t part, int states[256]) override { LAYER_ask_all_states(partOf(part), states); }
    void SetStates(tag_t part, const int states[256]) override { LAYER_set_all_states(partOf(part), states); }

    // Turns a tag into its part or raises PART_ERR_INVALID_PART. The null tag skips the look-up
    // and fails in the same way.
    static PART_part* partOf(tag_t tag) {
        OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
        // The class id must match exactly, which is what makes the static cast below valid.
        if (!o || o->GetClassId() != PART_partClassId)
            ERROR_raisef(__FILE__, __LINE__, PART_ERR_INVALID_PART, "tag %u is no part", tag);
        return static_cast<PART_part*>(o);
    }
};

// Each creator checks its pointers, then hands the making to inPart as a callable. The result tag
// is assigned only after inPart returns, so a raised error leaves the caller's variable as it was.
class CurveCollection final : public CurveCollection_Interface {
public:
    // The end points are passed on unscaled, unlike the centre and radii of arcs and ellipses,
    // which are turned into kernel units here.
    void CreateLine(tag_t part, const double start[3], const double end[3], tag_t* line) override {
        if (!line || !start || !end) ERROR_raisef(__FILE__, __LINE__, ERROR_NULL_PTR, "CreateLine: a null argument");
        *line = inPart(part, [&] { return CURVE_create_line(start, end); });
    }

    void CreateArc(tag_t part, const double orientation[9], const double centre[3], double radius, double startAngle,
                   double endAngle, tag_t* arc) override {
        if (!arc || !orientation || !centre)
            ERROR_raisef(__FILE__, __LINE__, ERROR_NULL_PTR, "CreateArc: a null argument");
        // Written as negated comparisons so that NaN is refused too. An arc that crosses the zero
        // direction needs an end angle beyond a full turn: 4.7 to 7.9 passes, 4.7 to 1.6 raises.
        if (!(radius > 0) || !(endAngle > startAngle))
            ERROR_raisef(__FILE__, __LINE__, MODL_ERR_BAD_VECTOR, "CreateArc: radius %g, angles %g to %g", radius,
                         startAngle, endAngle);
        *arc = inPart(part, [&] {
            // The frame is not turned, so the angles count from the orientation's x axis.
            QG_AXIS2_sf_t basis = basisIn(orientation, centre, 0.0);
            tag_t circle = NULL_TAG;
            if (int code = QG_CIRCLE_create(&basis, radius * kernelScale(), &circle))
                ERROR_raisef(__FILE__, __LINE__, code, "CreateArc: the kernel made no circle");
            // The kernel circle is a full one; the interval bounds it. Angles are not lengths and
            // take no scale.
            const double interval[2] = {startAngle, endAngle};
            return CURVE_create_from_kernel(circle, interval);
        });
    }

    void CreateEllipse(tag_t part, const double orientation[9], const double centre[3], double xRadius,
                       double yRadius, double rotation, tag_t* ellipse) override {
        if (!ellipse || !orientation || !centre)
            ERROR_raisef(__FILE__, __LINE__, ERROR_NULL_PTR, "CreateEllipse: a null argument");
        if (!(xRadius > 0) || !(yRadius > 0))
            ERROR_raisef(__FILE__, __LINE__, MODL_ERR_BAD_VECTOR, "CreateEllipse: radii %g and %g", xRadius, yRadius);
        *ellipse = inPart(part, [&] {
            // The kernel's ellipse runs its major axis along the reference
            // direction: a taller one is the same ellipse turned a quarter.
            const bool across = yRadius > xRadius;
            // With xRadius 2, yRadius 5 and rotation 0, the reference direction turns onto the y
            // axis and the call below gets 5 as major and 2 as minor radius. Equal radii count as
            // not across.
            QG_AXIS2_sf_t basis = basisIn(orientation, centre, across ? rotation + M_PI / 2 : rotation);
            const double s = kernelScale();
            tag_t curve = NULL_TAG;
            if (int code = CURVE_make_ellipse(&basis, std::max(xRadius, yRadius) * s, std::min(xRadius, yRadius) * s,
                                              &curve))
                ERROR_raisef(__FILE__, __LINE__, code, "CreateEllipse: the kernel made no ellipse");
            // One full turn, so the curve is the closed ellipse.
            const double interval[2] = {0.0, 2 * M_PI};
            return CURVE_create_from_kernel(curve, interval);
        });
    }

    void CreatePoint(tag_t part, const double position[3], tag_t* point) override {
        if (!point || !position) ERROR_raisef(__FILE__, __LINE__, ERROR_NULL_PTR, "CreatePoint: a null argument");
        *point = inPart(part, [&] { return POINT_create(position); });
    }

private:
    // Makes the object in its part, which is the work part meanwhile.
    template <typename Make>
    static tag_t inPart(tag_t part, Make make) {
        // Resolved before the work part is touched, so a bad tag raises with nothing to restore.
        PART_part* p = LayerManager::partOf(part);
        PART_part* work = CONTEXT_ask_work_part();
        if (p != work) CONTEXT_set_work_part_quiet(p);
        tag_t made = NULL_TAG;
        try {
            made = make();
        } catch (...) {
            // The caller's work part must come back before the error travels on, or later calls
            // would work in the wrong part.
            if (p != work) CONTEXT_set_work_part_quiet(work);
            throw;
        }
        if (p != work) CONTEXT_set_work_part_quiet(work);
        return made;
    }
    // Reads the scale of the current work part, so call it only from within inPart's callable;
    // elsewhere it would give the scale of whatever part the caller is working in.
    static double kernelScale() { return PART_ask_kernel_scale(CONTEXT_ask_work_part()); }
    // The kernel frame at the centre (kernel units) whose reference direction
    // is the orientation's x axis turned by the angle towards its y axis.
    static QG_AXIS2_sf_t basisIn(const double m[9], const double centre[3], double angle) {
        // The matrix holds its axes as rows: x in m[0..2], y in m[3..5], z in m[6..8]. For the
        // identity and a quarter turn, c is 0 and n is 1, so the reference direction is (0, 1, 0).
        // Only the location is scaled.
        QG_AXIS2_sf_t basis{};
        const double s = kernelScale(), c = std::cos(angle), n = std::sin(angle);
        for (int i = 0; i < 3; ++i) {
            basis.location[i] = centre[i] * s;
            basis.axis[i] = m[6 + i];
            basis.ref_direction[i] = c * m[i] + n * m[3 + i];
        }
        return basis;
    }
};

class FeatureCollection final : public FeatureCollection_Interface {
public:
    void Reorder(tag_t part, FEATURE_RECORD* const* features, int count, FEATURE_RECORD* target,
                 int option) override {
        // Option 1 is the only one accepted. A null list is allowed when the count is 0.
        if (option != 1 || !target || count < 0 || (count > 0 && !features))
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Reorder: option %d, %d features", option,
                         count);
        PART_part* p = LayerManager::partOf(part);
        // Records refer to the CM part, not the PART_part, so the comparison goes through it.
        if (target->GetPart() != PART_ask_cm_part_of_part_p(p))
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, "Reorder: the target is of another part");
        FREC_reorder_before(target, std::vector<FEATURE_RECORD*>(features, features + count));
    }
    EXTRACT_FACE_BUILDER* CreateExtractFaceBuilder(tag_t part, FEATURE_RECORD* record) override {
        PART_part* p = LayerManager::partOf(part);
        // A null record is allowed and is passed on to Create; only a given one must belong to the
        // part.
        if (record && record->GetPart() != PART_ask_cm_part_of_part_p(p))
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, "CreateExtractFaceBuilder: a record of another part");
        return EXTRACT_FACE_BUILDER::Create(PART_ask_cm_part_of_part_p(p), record);
    }
};

class ComponentAssembly final : public ComponentAssembly_Interface {
public:
    void ReplaceReferenceSet(tag_t assembly, tag_t component, const char* referenceSet) override {
        PART_part* parent = LayerManager::partOf(assembly);
        // Callers may pass an occurrence or the component itself; an occurrence is reduced to its
        // component, because the list searched below holds components.
        const tag_t instance = component && OCC_is_part_occurrence(component) ? OCC_ask_component(component)
                                                                              : component;
        const std::vector<tag_t> components = ASSY_ask_components(parent);
        if (!instance || std::find(components.begin(), components.end(), instance) == components.end())
            ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "ReplaceReferenceSet: tag %u is no component of %s",
                         component, PART_ask_name(parent).str().c_str());
        const std::string name = referenceSet ? referenceSet : "";
        // An empty name and the entire-part name skip the look-up, as neither has to be a
        // reference set of the child. A null argument counts as empty.
        if (!name.empty() && name != ASSY_ENTIRE_PART_NAME) {
            // Reference sets are looked up in the component's part, not in the assembly. A
            // component whose child part cannot be had is refused with the same code.
            PART_part* child = OCC_ask_child_part_of_instance(instance);
            if (!child || !OCC_find_ref_set_by_name(child, name.c_str()))
                ERROR_raisef(__FILE__, __LINE__, PART_ERR_NO_REF_SET, "%s (%s)", ERROR_decode(PART_ERR_NO_REF_SET),
                             name.c_str());
        }
        ASSY_set_component_ref_set_name(instance, name.c_str());
    }
};

}  // namespace

namespace Internal {
// Registered when interfaces are first asked for, so that nothing depends on
// the order in which the host library's statics start.
void EnsureHostInterfaces() {
    // Function statics are built once, on the first call, and stay until the process exits, so the
    // registered pointers remain valid. Each object is declared before the initializer that takes
    // its address.
    static DisplayableObject displayable;
    static Sketch sketch;
    static const ClassInitializer displayableClass("DisplayableObject", nullptr, &displayable);
    static const ClassInitializer sketchClass("Sketch", nullptr, &sketch);
    static LayerManager layers;
    static const ClassInitializer layerClass("Layer.LayerManager", nullptr, &layers);
    static CurveCollection curves;
    static const ClassInitializer curveClass("CurveCollection", nullptr, &curves);
    static FeatureCollection features;
    static const ClassInitializer featureClass("Features.FeatureCollection", nullptr, &features);
    static ComponentAssembly assembly;
    static const ClassInitializer assemblyClass("Assemblies.ComponentAssembly", nullptr, &assembly);
    // Unlike the statics above, these calls run every time this function does.
    EnsureWeldInterfaces();
    EnsureOffsetCurveInterfaces();
    EnsureDynamicSectionInterfaces();
    EnsureViewInterfaces();
    EnsureScIntentRuleInterfaces();
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
