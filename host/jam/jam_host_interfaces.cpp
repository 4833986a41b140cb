// The unjournalled interfaces of the host's displayable objects and sketches.
#include "vemo/jam_host_interfaces.h"
#include "vemo/extract_face_builder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "jam_internal.h"
#include "vemo/error.h"
#include "vemo/feature.h"

#include "vemo/display_state.h"
#include "vemo/assy_options.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

namespace Vemo {
namespace JAM {
namespace {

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
        if (!SKETCH_is_sketch(sketch))
            ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_SKETCH, "tag %u is no sketch", sketch);
        return SKETCH_ask_reference_object(sketch);
    }
};

class LayerManager final : public LayerManager_Interface {
public:
    void GetStates(tag_t part, int states[256]) override { LAYER_ask_all_states(partOf(part), states); }
    void SetStates(tag_t part, const int states[256]) override { LAYER_set_all_states(partOf(part), states); }

    static PART_part* partOf(tag_t tag) {
        OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
        if (!o || o->GetClassId() != PART_partClassId)
            ERROR_raisef(__FILE__, __LINE__, PART_ERR_INVALID_PART, "tag %u is no part", tag);
        return static_cast<PART_part*>(o);
    }
};

class CurveCollection final : public CurveCollection_Interface {
public:
    void CreateLine(tag_t part, const double start[3], const double end[3], tag_t* line) override {
        if (!line || !start || !end) ERROR_raisef(__FILE__, __LINE__, ERROR_NULL_PTR, "CreateLine: a null argument");
        PART_part* p = LayerManager::partOf(part);
        // The line is made in its part, which is the work part meanwhile.
        PART_part* work = CONTEXT_ask_work_part();
        if (p != work) CONTEXT_set_work_part_quiet(p);
        try {
            *line = CURVE_create_line(start, end);
        } catch (...) {
            if (p != work) CONTEXT_set_work_part_quiet(work);
            throw;
        }
        if (p != work) CONTEXT_set_work_part_quiet(work);
    }
};

class FeatureCollection final : public FeatureCollection_Interface {
public:
    void Reorder(tag_t part, FEATURE_RECORD* const* features, int count, FEATURE_RECORD* target,
                 int option) override {
        if (option != 1 || !target || count < 0 || (count > 0 && !features))
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Reorder: option %d, %d features", option,
                         count);
        PART_part* p = LayerManager::partOf(part);
        if (target->GetPart() != PART_ask_cm_part_of_part_p(p))
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, "Reorder: the target is of another part");
        FREC_reorder_before(target, std::vector<FEATURE_RECORD*>(features, features + count));
    }
    EXTRACT_FACE_BUILDER* CreateExtractFaceBuilder(tag_t part, FEATURE_RECORD* record) override {
        PART_part* p = LayerManager::partOf(part);
        if (record && record->GetPart() != PART_ask_cm_part_of_part_p(p))
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, "CreateExtractFaceBuilder: a record of another part");
        return EXTRACT_FACE_BUILDER::Create(PART_ask_cm_part_of_part_p(p), record);
    }
};

class ComponentAssembly final : public ComponentAssembly_Interface {
public:
    void ReplaceReferenceSet(tag_t assembly, tag_t component, const char* referenceSet) override {
        PART_part* parent = LayerManager::partOf(assembly);
        const tag_t instance = component && OCC_is_part_occurrence(component) ? OCC_ask_component(component)
                                                                              : component;
        const std::vector<tag_t> components = ASSY_ask_components(parent);
        if (!instance || std::find(components.begin(), components.end(), instance) == components.end())
            ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "ReplaceReferenceSet: tag %u is no component of %s",
                         component, PART_ask_name(parent).str().c_str());
        const std::string name = referenceSet ? referenceSet : "";
        if (!name.empty() && name != ASSY_ENTIRE_PART_NAME) {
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
    EnsureWeldInterfaces();
    EnsureOffsetCurveInterfaces();
    EnsureDynamicSectionInterfaces();
    EnsureViewInterfaces();
    EnsureScIntentRuleInterfaces();
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
