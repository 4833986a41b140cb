// Point features for programs and journals: the part's point collection
// ("PointCollection.CreatePoint"), the feature collection's
// "CreatePointFeatureBuilder" and the builder's property "Point". Commit and
// Destroy are the members every builder has.
#include <new>

#include "jam_internal.h"
#include "vemo/csys.h"
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"

namespace Vemo {
namespace {

// Builder behind the Point property. Init binds it to a part and, for an edit, to an existing
// record; the property functions below read and write m_point; validate_nothrow and commit_feature
// then work from that field.
class PointFeatureBuilder : public JAX_FEAT_BUILDER {
public:
    // NULL_TAG stands for no point chosen yet, the state validate_nothrow refuses.
    tag_t m_point = NULL_TAG;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) PointFeatureBuilder(classId, context) : nullptr;
    }
    // Kept apart from construction because Create receives just a class id and a context. A null
    // record means a new feature and leaves m_point at NULL_TAG; otherwise the builder starts with
    // the point the record has.
    void Init(CM_part* part, FEATURE_RECORD* record) {
        init_feat_builder(part, record);
        if (record) m_point = PNTF_ask_point(record);
    }
    // The code is returned, not raised: 0 with a point set, PNTF_ERR_NO_POINT without one.
    int validate_nothrow() override { return m_point ? 0 : PNTF_ERR_NO_POINT; }
    // A point feature keeps the point it was made with: editing one makes
    // nothing new.
    int commit_feature(FEATURE_RECORD** record) override {
        // The argument works in both directions: null on entry asks for a new feature and receives
        // it, while a record already there is handed back as it is and m_point is not looked at.
        if (!*record) *record = PNTF_create(ask_cm_part(), m_point);
        return 0;
    }

protected:
    PointFeatureBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
};
// Passed by address to the registration below and used by the builder creation function to say
// which class to make.
int PointFeatureBuilderClassId = 0;

// A builder lives for one program or dialog session and is never saved.
OM::HostClassRegistration g_pointFeatureBuilderClass("Vemo::PointFeatureBuilder", "Vemo::JAX_FEAT_BUILDER",
                                                     &PointFeatureBuilderClassId, 0, nullptr, 0,
                                                     &PointFeatureBuilder::Create,
                                                     [](void*) -> unsigned int { return sizeof(PointFeatureBuilder); });

const char kPoints[] = "PointCollection";
const char kPointFeatureFeatures[] = "Features.FeatureCollection";
const char kPointFeatureBuilder[] = "Features.PointFeatureBuilder";

JAM_type_class_s* g_points = nullptr;
JAM_type_class_s* g_pointFeatureFeatures = nullptr;
JAM_type_class_s* g_pointFeatureBuilder = nullptr;
JAM_type_class_s* g_pointFeaturePoint = nullptr;
// Holds the general class TaggedObject, not a curve class, so that an edge and a curve object can
// both be described as the input.
JAM_type_class_s* g_pointFeatureCurve = nullptr;
JAM_type_class_s* g_pointFeatureFeature = nullptr;
JAM_type_struct_s* g_pointFeaturePoint3d = nullptr;

// The dynamic cast gives null for a builder of another kind as well as for a null builder, so both
// end in JAM_ERR_WRONG_CLASS and the property functions can use the result unchecked.
PointFeatureBuilder* pointFeatureBuilderOf(void* object) {
    auto* b = dynamic_cast<PointFeatureBuilder*>(JAX_ask_builder(object));
    if (!b) JAM::Internal::Raise(JAM_ERR_WRONG_CLASS, "the builder is no point-feature builder");
    return b;
}

// The functions below pass these adapters to RunHostBody and the adapters call those functions, so
// one side has to be declared first.
void createCollectionPointAdapter(JAM::Call& call);
void createCollectionPointOnCurveAdapter(JAM::Call& call);
void createBuilderAdapter(JAM::Call& call);
void getFeaturePointAdapter(JAM::Call& call);
void setFeaturePointAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The object is the part itself: PointCollection is declared over Vemo::PART_part, so a part
// serves as its own point collection and PartOfObject gets the part from it.
int XJA_POINT_COLLECTION_create_point(void* part, const double coordinates[3], tag_t* point) {
    return JAM::Internal::RunHostBody(
        g_points, 0, "CreatePoint", createCollectionPointAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_struct(g_pointFeaturePoint3d, coordinates, "coordinates");
            JAM_result_tag(g_pointFeaturePoint, point, "point");
        },
        [&] {
            // Checked before the point is made; otherwise a missing output would be noticed only
            // after a point exists whose tag cannot be returned.
            if (!coordinates || !point) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            // A point is made in the work part: the collection's part is it
            // for the time of the call.
            JAM::Internal::InWorkPart(p, [&] { *point = POINT_create(coordinates); });
        });
}

int XJA_POINT_COLLECTION_create_point_on_curve(void* part, tag_t curve, const double coordinates[3], tag_t* point) {
    return JAM::Internal::RunHostBody(
        g_points, 0, "CreatePointOnCurve", createCollectionPointOnCurveAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_tag(g_pointFeatureCurve, &curve, "curve");
            JAM_in_struct(g_pointFeaturePoint3d, coordinates, "coordinates");
            JAM_result_tag(g_pointFeaturePoint, point, "point");
        },
        [&] {
            if (!coordinates || !point) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            // The point stays on the curve (an edge or a curve object) at the
            // position given.
            JAM::Internal::InWorkPart(p, [&] { *point = POINT_ON_CURVE_create(curve, coordinates); });
        });
}

// A feature of NULL_TAG asks for a builder that will make a new feature; another tag asks for one
// that edits that feature.
int XJA_FEATURE_COLLECTION_create_point_feature_builder(void* part, tag_t feature, tag_t* builder) {
    return JAM::Internal::RunHostBody(
        g_pointFeatureFeatures, 0, "CreatePointFeatureBuilder", createBuilderAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_tag(g_pointFeatureFeature, &feature, "feature");
            JAM_result_tag(g_pointFeatureBuilder, builder, "builder");
        },
        [&] {
            if (!builder) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            FEATURE_RECORD* record = nullptr;
            if (feature) {
                record = FREC_ask_frec_of_object(feature);
                // The order matters, since each test relies on the one before: the tag has a
                // record, the record is a point feature, and it belongs to this very part. A point
                // feature of another part gets the same error as an object that is no feature.
                if (!record || !PNTF_is_point_feature(record) || CM_ask_part(record->GetPart()) != p)
                    JAM::Internal::Raise(PNTF_ERR_NOT_POINT_FEATURE, "object %u is no point feature of the part",
                                         feature);
            }
            // Opened before OM_create_object so that the builder is created under the partition of
            // its part and not under the one current when the call came in.
            OM::PartitionScope scope(PART_ask_partition(p));
            auto* b = static_cast<PointFeatureBuilder*>(OM_create_object(PointFeatureBuilderClassId));
            // Init comes before the tag is handed out, so a caller does not get hold of a builder
            // that lacks its part.
            b->Init(PART_ask_cm_part_of_part_p(p), record);
            *builder = b->ask_tag();
        });
}

int XJA_POINT_FEATURE_BUILDER_get_point(void* builder, tag_t* point) {
    return JAM::Internal::RunHostBody(
        g_pointFeatureBuilder, 1, "Point", getFeaturePointAdapter,
        [&] {
            JAM_this_ptr(builder);
            JAM_result_tag(g_pointFeaturePoint, point, "point");
        },
        [&] {
            // The check concerns the output pointer alone; a builder with no point chosen answers
            // NULL_TAG and is no error.
            if (!point) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *point = pointFeatureBuilderOf(builder)->m_point;
        });
}

int XJA_POINT_FEATURE_BUILDER_set_point(void* builder, tag_t point) {
    return JAM::Internal::RunHostBody(
        g_pointFeatureBuilder, 2, "Point", setFeaturePointAdapter,
        [&] {
            JAM_this_ptr(builder);
            JAM_in_tag(g_pointFeaturePoint, &point, "point");
        },
        [&] {
            PointFeatureBuilder* b = pointFeatureBuilderOf(builder);
            // Logging comes before the assignment, so that it meets the object with its old point
            // still in place.
            OM__log(b);
            // NULL_TAG is accepted here and takes the choice back; refusing it is left to
            // validate_nothrow.
            b->m_point = point;
        });
}

namespace Vemo {
namespace {

// Positions follow the describing lambda of the function called, and the object does not count:
// coordinates is 0, point is 1.
void createCollectionPointAdapter(JAM::Call& call) {
    call.SetResult(XJA_POINT_COLLECTION_create_point(call.Object(), call.InStruct(0), call.Out<tag_t>(1)));
}
void createCollectionPointOnCurveAdapter(JAM::Call& call) {
    call.SetResult(
        XJA_POINT_COLLECTION_create_point_on_curve(call.Object(), call.InTag(0), call.InStruct(1), call.Out<tag_t>(2)));
}
void createBuilderAdapter(JAM::Call& call) {
    call.SetResult(XJA_FEATURE_COLLECTION_create_point_feature_builder(call.Object(), call.InTag(0),
                                                                       call.Out<tag_t>(1)));
}
void getFeaturePointAdapter(JAM::Call& call) {
    call.SetResult(XJA_POINT_FEATURE_BUILDER_get_point(call.Object(), call.Out<tag_t>(0)));
}
void setFeaturePointAdapter(JAM::Call& call) { call.SetResult(XJA_POINT_FEATURE_BUILDER_set_point(call.Object(), call.InTag(0))); }

// Registers the members while the program's static objects are constructed. A handle must be set
// before it is passed on, because JAM_declare_call_adapter returns silently on a null class and
// the member would simply be missing.
struct PointFeatureAutomation {
    PointFeatureAutomation() {
        g_points = JAM_create_class(kPoints, "TaggedObjectCollection");
        JAM_declare_object_class(g_points, "Vemo::PART_part");
        // A class that is just looked up keeps its superclass and its created mark as they are,
        // unlike PointCollection and the builder class, which are created here.
        g_pointFeatureFeatures = JAM_lookup_or_create_class(kPointFeatureFeatures);
        g_pointFeatureBuilder = JAM_create_class(kPointFeatureBuilder, "Features.FeatureBuilder");
        // Names the object-manager class registered above; RequireObjectOfClass checks objects of
        // this automation class against it.
        JAM_declare_object_class(g_pointFeatureBuilder, "Vemo::PointFeatureBuilder");
        g_pointFeaturePoint = JAM_lookup_or_create_class("Point");
        g_pointFeatureFeature = JAM_lookup_or_create_class("Features.Feature");
        g_pointFeaturePoint3d = JAM_lookup_struct("Point3d");
        JAM_declare_call_adapter(g_points, 0, "CreatePoint", createCollectionPointAdapter);
        JAM_declare_call_adapter(g_points, 0, "CreatePointOnCurve", createCollectionPointOnCurveAdapter);
        g_pointFeatureCurve = JAM_lookup_or_create_class("TaggedObject");
        JAM_declare_call_adapter(g_pointFeatureFeatures, 0, "CreatePointFeatureBuilder", createBuilderAdapter);
        // One property is two members of the same name: type 1 reads it, type 2 writes it.
        JAM_declare_call_adapter(g_pointFeatureBuilder, 1, "Point", getFeaturePointAdapter);
        JAM_declare_call_adapter(g_pointFeatureBuilder, 2, "Point", setFeaturePointAdapter);
    }
} g_pointFeatureAutomation;

}  // namespace
}  // namespace Vemo
