// The four-point-surface builder and the members that reach it: the body
// collection's "CreateFourPointSurfaceBuilder" (a part is its own body
// collection) and the builder's corner properties "Point1" to "Point4".
// Commit and Destroy are the members every builder has.
#include <new>

#include "jam_internal.h"
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/four_point_surface.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

// Lets automation create or edit a four-point surface through a builder that holds four corner
// tags. A static object declares the classes and members at load; a call then reaches an adapter,
// which unpacks its arguments for a body function run by RunHostBody, where a raised error becomes
// the returned code. Creating the builder with an existing feature loads that feature's corners,
// and without one leaves them null. The point properties read and write only the builder's array,
// so the model sees new corners when commit_feature hands them to the feature calls.
class FourPointSurfaceBuilder : public JAX_FEAT_BUILDER {
public:
    tag_t m_points[4] = {NULL_TAG, NULL_TAG, NULL_TAG, NULL_TAG};
    static OM::Object* Create(void* memory, int classId, void* context) {
        // Constructs in storage the caller supplies, whose size the registration below gives as
        // sizeof this class; null storage gives a null object.
        return memory ? new (memory) FourPointSurfaceBuilder(classId, context) : nullptr;
    }
    void Init(CM_part* part, FEATURE_RECORD* record) {
        init_feat_builder(part, record);
        if (record) FPS_ask_points(record, m_points);
    }
    // One null corner is enough to refuse: with Point1, Point2 and Point4 set and Point3 still
    // null, the loop stops at index 2 and returns FPS_ERR_BAD_POINTS.
    int validate_nothrow() override {
        for (tag_t p : m_points)
            if (!p) return FPS_ERR_BAD_POINTS;
        return 0;
    }
    int commit_feature(FEATURE_RECORD** record) override {
        // A record already present is edited in place and stays the same; a null one is replaced
        // by the newly created record, which the caller receives through the pointer.
        if (*record)
            FPS_edit(*record, m_points);
        else
            *record = FPS_create(ask_cm_part(), m_points);
        return 0;
    }

protected:
    FourPointSurfaceBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
};
int FourPointSurfaceBuilderClassId = 0;

// A builder lives for one program or dialog session and is never saved.
OM::HostClassRegistration g_fourPointSurfaceBuilderClass("Vemo::FourPointSurfaceBuilder", "Vemo::JAX_FEAT_BUILDER",
                                                         &FourPointSurfaceBuilderClassId, 0, nullptr, 0,
                                                         &FourPointSurfaceBuilder::Create, [](void*) -> unsigned int {
                                                             return sizeof(FourPointSurfaceBuilder);
                                                         });

const char kCollection[] = "Features.BodyCollection";
const char kFourPointSurfaceBuilder[] = "Features.FourPointSurfaceBuilder";
// Indexed from 0 like m_points, so Point3 is I = 2 in the templates below.
const char* const kPointNames[4] = {"Point1", "Point2", "Point3", "Point4"};

JAM_type_class_s* g_collection = nullptr;
JAM_type_class_s* g_fourPointSurfaceBuilder = nullptr;
JAM_type_class_s* g_point = nullptr;
JAM_type_class_s* g_feature = nullptr;

FourPointSurfaceBuilder* builderOf(void* object) {
    // The cast gives null for a builder of another class, so the point members raise an error
    // before touching m_points.
    auto* b = dynamic_cast<FourPointSurfaceBuilder*>(JAX_ask_builder(object));
    if (!b) JAM::Internal::Raise(JAM_ERR_WRONG_CLASS, "the builder is no four-point-surface builder");
    return b;
}

// Declared ahead because each body passes its adapter to RunHostBody while that adapter calls the
// body.
void createAdapter(JAM::Call& call);
template <int I>
void getPointAdapter(JAM::Call& call);
template <int I>
void setPointAdapter(JAM::Call& call);

int createBuilderBody(void* collection, tag_t feature, tag_t* builder) {
    return JAM::Internal::RunHostBody(
        g_collection, 0, "CreateFourPointSurfaceBuilder", createAdapter,
        [&] {
            JAM_this_ptr(collection);
            JAM_in_tag(g_feature, &feature, "feature");
            JAM_result_tag(g_fourPointSurfaceBuilder, builder, "builder");
        },
        [&] {
            PART_part* part = JAM::Internal::PartOfObject(collection, "collection");
            FEATURE_RECORD* record = nullptr;
            if (feature) {
                record = FREC_ask_frec_of_object(feature);
                // The null test must come first, since the later tests use the record. A surface
                // of another part is refused too.
                if (!record || !FPS_is_four_point_surface(record) || CM_ask_part(record->GetPart()) != part)
                    JAM::Internal::Raise(FPS_ERR_NOT_SURFACE, "object %u is no four-point surface of the part",
                                         feature);
            }
            // Must precede the creation, so that the new builder is made while the part's
            // partition is in scope.
            OM::PartitionScope scope(PART_ask_partition(part));
            auto* b = static_cast<FourPointSurfaceBuilder*>(OM_create_object(FourPointSurfaceBuilderClassId));
            b->Init(PART_ask_cm_part_of_part_p(part), record);
            *builder = b->ask_tag();
        });
}

template <int I>
int getPointBody(void* builder, tag_t* point) {
    return JAM::Internal::RunHostBody(
        g_fourPointSurfaceBuilder, 1, kPointNames[I], getPointAdapter<I>,
        [&] {
            JAM_this_ptr(builder);
            JAM_result_tag(g_point, point, "point");
        },
        [&] { *point = builderOf(builder)->m_points[I]; });
}

template <int I>
int setPointBody(void* builder, tag_t point) {
    return JAM::Internal::RunHostBody(
        g_fourPointSurfaceBuilder, 2, kPointNames[I], setPointAdapter<I>,
        [&] {
            JAM_this_ptr(builder);
            // A null tag is stored as it comes and clears the corner; validate_nothrow is what
            // reports it.
            JAM_in_tag(g_point, &point, "point");
        },
        [&] { builderOf(builder)->m_points[I] = point; });
}

void createAdapter(JAM::Call& call) {
    // Slots count inputs and outputs together: the feature is 0, so the builder result is 1.
    call.SetResult(createBuilderBody(call.Object(), call.InTag(0), call.Out<tag_t>(1)));
}
template <int I>
void getPointAdapter(JAM::Call& call) {
    call.SetResult(getPointBody<I>(call.Object(), call.Out<tag_t>(0)));
}
template <int I>
void setPointAdapter(JAM::Call& call) {
    call.SetResult(setPointBody<I>(call.Object(), call.InTag(0)));
}

template <int I>
void declarePoint() {
    // Kind 1 reads and kind 2 writes; both must match the kinds the bodies pass to RunHostBody.
    JAM_declare_call_adapter(g_fourPointSurfaceBuilder, 1, kPointNames[I], getPointAdapter<I>);
    JAM_declare_call_adapter(g_fourPointSurfaceBuilder, 2, kPointNames[I], setPointAdapter<I>);
}

struct FourPointSurfaceAutomation {
    FourPointSurfaceAutomation() {
        g_collection = JAM_create_class(kCollection, "TaggedObjectCollection");
        JAM_declare_object_class(g_collection, "Vemo::PART_part");
        g_fourPointSurfaceBuilder = JAM_create_class(kFourPointSurfaceBuilder, "Features.FeatureBuilder");
        JAM_declare_object_class(g_fourPointSurfaceBuilder, "Vemo::FourPointSurfaceBuilder");
        g_point = JAM_lookup_or_create_class("Point");
        g_feature = JAM_lookup_or_create_class("Features.Feature");
        // The adapters are declared last because they need the class pointers assigned above.
        JAM_declare_call_adapter(g_collection, 0, "CreateFourPointSurfaceBuilder", createAdapter);
        declarePoint<0>();
        declarePoint<1>();
        declarePoint<2>();
        declarePoint<3>();
    }
} g_fourPointSurfaceAutomation;

}  // namespace
}  // namespace Vemo
