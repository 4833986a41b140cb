/*
 * Replaces the reference line builder behind the JAM binding layer with a recording double.
 * RegisterJamDoubles installs it and empties the log, so a test calls it before the code it
 * exercises. A binding call then enters an adapter, which reads the arguments and lets runBody
 * wrap the actual work in the call protocol. The created LineBuilder hands out its selection list
 * and face collector through two properties and reads both back on commit. What happened ends up
 * in the one log that JamDoubles returns.
 */
#include "ship_jam_doubles.h"

#include <functional>
#include <new>

#include "ship_test_feature.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace ShipTest {

// The log is created on first use and shared by the whole process, so the adapters, the builders
// and the tests see the same one.
JamDoubleLog& JamDoubles() {
    static JamDoubleLog log;
    return log;
}

namespace {

int s_lineBuilderClassId = 0;

// Host object behind the binding's builder class. It makes test features instead of real reference
// lines and notes its inputs in the log.
class LineBuilder : public JAX_FEAT_BUILDER {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) LineBuilder(classId, context) : nullptr;
    }
    // Taking the tag out again leaves in liveBuilders just the builders that were not destroyed,
    // which lets a test detect one left behind.
    ~LineBuilder() override { JamDoubles().liveBuilders.erase(ask_tag()); }
    void InitCreate(CM_part* part) {
        // Comes first because the owning part asked for in the next line is known from here on.
        init_feat_builder(part, nullptr);
        // While the scope lasts, new objects go into the partition of the builder's part, so the
        // list and the collector live beside the builder.
        OM::PartitionScope scope(PART_ask_partition(ask_owning_part()));
        m_list = SELECT_create_object_list();
        m_collector = SC_create_face_collector();
        JamDoubles().liveBuilders.insert(ask_tag());
    }
    // One feature per profile, on the profile's feature.
    int commit_feature(FEATURE_RECORD** record) override {
        JamDoubleLog& log = JamDoubles();
        // The inputs are logged before the failure check, so a test can inspect them after a
        // commit that was told to fail.
        log.profiles = m_list->GetObjects();
        log.faces = SC_ask_faces(m_collector);
        // Results of an earlier commit are dropped first; a failed commit therefore reports no
        // objects.
        m_made.clear();
        if (log.failCommitCode) return log.failCommitCode;
        for (tag_t profile : log.profiles)
            m_made.push_back(MakeTestFeature(ask_cm_part(), "5", FREC_ask_frec_of_object(profile))->ask_tag());
        *record = nullptr;
        return 0;
    }
    // Returns a fresh SM_alloc array that the caller has to free, or null with a count of 0 when
    // nothing was committed.
    tag_t* GetCommittedObjects(int* count) const override {
        *count = static_cast<int>(m_made.size());
        if (m_made.empty()) return nullptr;
        auto* out = static_cast<tag_t*>(SM_alloc(m_made.size() * sizeof(tag_t)));
        for (std::size_t i = 0; i < m_made.size(); ++i) out[i] = m_made[i];
        return out;
    }
    SELECT_OBJECT_list* m_list = nullptr;
    tag_t m_collector = NULL_TAG;
    std::vector<tag_t> m_made;

protected:
    LineBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
};

// Class handles for the adapters, null until RegisterJamDoubles has looked them up or created
// them.
JAM_type_class_s *s_collection, *s_lineBuilder, *s_feature, *s_orvo, *s_selectList, *s_collector;

// The call protocol of a binding body: announce, declare, work, and end
// with the work's code.
int runBody(JAM_type_class_s* cls, int type, const char* member, JAM::CallAdapter adapter,
            const std::function<void()>& declare, const std::function<void()>& work) {
    // Type 0 announces a method, another value a property access; the getters below pass 1.
    if (type == 0)
        JAM_start_call(cls, member, adapter);
    else
        JAM_start_property_call(cls, type, member, adapter);
    int code = 0;
    try {
        // The arguments are declared and closed before the work starts, so an error in the work is
        // raised inside a fully announced call.
        declare();
        JAM_end_of_arguments();
        work();
    } catch (Error::Exception& e) {
        code = e.askCode();
        // An error the layer already holds under this code travels on as an exception, and
        // JAM_end_call is not reached. Other host errors are acknowledged and become the returned
        // code.
        if (JAM_had_exception(code)) throw;
        e.Acknowledge();
    }
    JAM_end_call(code);
    return code;
}

// A tag that leads to no object or to one of another type gives a null cast and raises the error.
PART_part* partOf(tag_t tag) {
    auto* part = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(tag));
    if (!part) ERROR_raise(__FILE__, __LINE__, 3520011, "Part is NULL, cannot do operation");
    return part;
}

// Passes itself to runBody because the protocol names the adapter when a call starts. The new
// builder's tag goes out through argument 1, and the code of the call becomes the result.
void createLineBuilderAdapter(JAM::Call& call) {
    tag_t part = call.ObjectTag();
    tag_t feature = call.InTag(0);
    tag_t* builder = call.Out<tag_t>(1);
    call.SetResult(runBody(
        s_collection, 0, "CreateReferenceLineBuilder", createLineBuilderAdapter,
        [&] {
            JAM_this(part);
            JAM_in_tag(s_feature, &feature, "referenceLine");
            JAM_result_tag(s_lineBuilder, builder, "builder");
        },
        [&] {
            JamDoubles().calls.push_back("CreateReferenceLineBuilder");
            // Objects of host classes are made by the factory from their class id. The part is
            // supplied afterwards by InitCreate, as Create has no parameter for it.
            auto* b = static_cast<LineBuilder*>(
                OM::ObjectFactory::CreateObject(s_lineBuilderClassId, OM_MEMORY_PERSISTENT, nullptr));
            b->InitCreate(PART_ask_cm_part_of_part_p(partOf(part)));
            *builder = b->ask_tag();
        }));
}

// Turns the untyped object of a call into the double; a null or foreign object raises
// ERROR_NULL_PTR inside the running call.
LineBuilder* lineBuilder(void* object) {
    auto* b = dynamic_cast<LineBuilder*>(static_cast<OM::Object*>(object));
    if (!b) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    return b;
}

// Hands out the builder's own list, not a copy, so the profiles a caller adds are the ones
// commit_feature reads.
void framePlaneAdapter(JAM::Call& call) {
    void* object = call.Object();
    void** out = call.Out<void*>(0);
    call.SetResult(runBody(
        s_lineBuilder, 1, "FramePlane", framePlaneAdapter,
        [&] {
            JAM_this_ptr(object);
            JAM_result_ptr(s_selectList, out, "frameplane");
        },
        [&] { *out = lineBuilder(object)->m_list; }));
}

// The collector is kept as a tag, so it is resolved to a pointer here, whereas the list is stored
// as one.
void referenceFaceAdapter(JAM::Call& call) {
    void* object = call.Object();
    void** out = call.Out<void*>(0);
    call.SetResult(runBody(
        s_lineBuilder, 1, "ReferenceFace", referenceFaceAdapter,
        [&] {
            JAM_this_ptr(object);
            JAM_result_ptr(s_collector, out, "referenceface");
        },
        [&] { *out = OM::TAG_ask_pointer_of_tag(lineBuilder(object)->m_collector); }));
}

}  // namespace

void RegisterJamDoubles() {
    RegisterTestFeatures();
    // Runs on each call, unlike the registration below, so every test that calls this starts with
    // an empty log and no failure code.
    JamDoubles() = JamDoubleLog();
    static bool done = false;
    if (done) return;
    done = true;
    // The name given here is the one JAM_declare_object_class refers to further down, so the two
    // have to stay equal.
    static OM::HostClassRegistration registration2("ShipTest::LineBuilder", "Vemo::JAX_FEAT_BUILDER", &s_lineBuilderClassId, 0,
                                  nullptr, 0, &LineBuilder::Create,
                                  [](void*) -> unsigned int { return sizeof(LineBuilder); });
    // The module's own registrations of these classes run first, so that
    // they cannot take back later what the doubles stand in for; the
    // module's builder class is then emptied and made again as the double.
    JAM::FileInitializer::Initialize("Features.ShipCollection");
    JAM::FileInitializer::Initialize("Features.ShipDesign.ReferenceLineBuilder");
    JAM_destroy_class("Features.ShipDesign.ReferenceLineBuilder", "Features.FeatureBuilder");
    // This class is looked up and not destroyed: just its one creating method gets a new adapter.
    s_collection = JAM_lookup_or_create_class("Features.ShipCollection");
    s_lineBuilder = JAM_create_class("Features.ShipDesign.ReferenceLineBuilder", "Features.FeatureBuilder");
    JAM_declare_object_class(s_lineBuilder, "ShipTest::LineBuilder");
    s_feature = JAM_lookup_or_create_class("Features.Feature");
    s_orvo = JAM_lookup_or_create_class("OrvoObject");
    s_selectList = JAM_lookup_or_create_class("SelectObjectList");
    s_collector = JAM_lookup_or_create_class("ScCollector");
    // The type and the member name have to match what the adapter passes to runBody: 0 for the
    // method, 1 for the two properties.
    JAM_declare_call_adapter(s_collection, 0, "CreateReferenceLineBuilder", createLineBuilderAdapter);
    JAM_declare_call_adapter(s_lineBuilder, 1, "FramePlane", framePlaneAdapter);
    JAM_declare_call_adapter(s_lineBuilder, 1, "ReferenceFace", referenceFaceAdapter);
}

}  // namespace ShipTest
