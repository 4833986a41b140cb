/*
 * Implements a feature builder for tests whose stored values can be set to make chosen steps fail.
 * The factory registers the class on demand, has the host allocate the object and then initialises
 * it, from an existing record if one is given. On conversion the builder's edge becomes an
 * expression on the feature's parameters, and a failure code may be planted there for the body
 * creation. The JAX functions at the end read and write the same members, and several getters can
 * raise an error or return a code instead of a value.
 */
#include "test_builder.h"

#include <new>
#include <stdexcept>

#include "../core/ship_test_feature.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_test_collection_jam.h"
#include "ship/no/ind/ja_test_feature_builder_jam.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace ShipTest {

// Its address is handed to the class registration, so it has no use until RegisterFeatureBuilder
// has run.
int FeatureBuilderClassId = 0;

// The object is built in memory the caller supplies, sized by the function given at registration.
// Null memory gives a null object.
OM::Object* FeatureBuilder::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FeatureBuilder(classId, context) : nullptr;
}

void FeatureBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    // This comes first because the owning part asked for on the next line depends on it.
    init_object(part, record);
    PART_part* owner = ask_owning_part();
    // The selection list is created in the partition of the builder's part, whatever partition is
    // current. Without an owning part the current one is used.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    m_selection = SELECT_create_object_list();
    if (record) {
        // A builder of an existing feature starts from the feature's data.
        TestFeature* t = TestParms(record);
        m_edge = EXP_ask_value_of_exp(t->m_edge);
    }
}

FeatureBuilder* FeatureBuilderFactory::Create(CM_part* part, FEATURE_RECORD* record) {
    // Must come before CreateObject, which needs the class id. Repeated calls are harmless, so
    // each creation makes it.
    RegisterFeatureBuilder();
    auto* b = static_cast<FeatureBuilder*>(OM::ObjectFactory::CreateObject(FeatureBuilderClassId, OM_MEMORY_PERSISTENT, nullptr));
    b->InitCreate(part, record);
    return b;
}

int FeatureBuilder::GetFeatureParmsClass(int) const { return TestFeatureClassId; }

void FeatureBuilder::ConvertBuilderDataToParms(int index, Ship::FeatureParms* parms) {
    FeatureParmsBuilder::ConvertBuilderDataToParms(index, parms);
    // Counts the conversions, so a test can see how often this step ran.
    ++m_converted;
    auto* t = static_cast<TestFeature*>(parms);
    FEATURE_RECORD* record = t->AskOwningRecord();
    tag_t part = CM_ask_part(record->GetPart())->ask_tag();
    // The index is added so that each feature of one builder gets its own size: an edge of 10
    // gives "10.000000" for index 0 and "12.000000" for index 2.
    std::string formula = std::to_string(m_edge + index);
    // A feature being edited already has its expression, which is changed in place. A new feature
    // gets one created and linked to it.
    if (t->m_edge)
        EXP_edit_exp(part, t->m_edge, formula.c_str());
    else
        OM::SetReferencedObject(t, TestFeature::m_edgeAttId,
                                EXP_create_sys_exp_with_units_all_errors(part, formula.c_str(),
                                                                         UNIT_ask_default_unit_obj_for_measure(0)));
    // Each entry pairs an index with a code, and the code is only stored on the matching feature
    // here, not raised. A label such as "fail:42" stores 42 for every index and is applied last,
    // so it wins over an entry; text after the colon that is no number makes stoi throw.
    for (auto& f : m_failAt)
        if (f.first == index) OM_set_int(t, TestFeature::m_raiseAttId, f.second);
    // A journal makes the body creation fail through the label "fail:CODE".
    if (m_label.rfind("fail:", 0) == 0) OM_set_int(t, TestFeature::m_raiseAttId, std::stoi(m_label.substr(5)));
}

void FeatureBuilder::ValidateBuilderData() {
    // A code of zero accepts the data.
    if (m_validateCode) ERROR_raise(__FILE__, __LINE__, m_validateCode, "the test builder refuses its data");
}

void FeatureBuilder::CloneBuilder(int index, ShipJA::FeatureParmsBuilder* source) {
    FeatureParmsBuilder::CloneBuilder(index, source);
    auto* s = static_cast<FeatureBuilder*>(source);
    // The edge and the planned failures are what this override copies on top of the base class's
    // work.
    m_edge = s->m_edge;
    m_failAt = s->m_failAt;
}

tag_t FeatureBuilder::GetDesignElement(int index) const {
    // An index outside the list, negative ones included, gives NULL_TAG and not an error.
    return index >= 0 && index < static_cast<int>(m_elements.size()) ? m_elements[index] : NULL_TAG;
}

// A call without a record is logged as NULL_TAG, so the list has one entry per call, in call
// order.
void FeatureBuilder::PostCreate(FEATURE_RECORD* record) { m_postCreated.push_back(record ? record->ask_tag() : NULL_TAG); }

bool FeatureBuilder::PartAttribute(int index, UString& title, UString& value) const {
    // False marks the end of the list and leaves both strings untouched, so a caller can count up
    // from 0 until it gets false.
    if (index < 0 || index >= static_cast<int>(m_partAttributes.size())) return false;
    title = UString(m_partAttributes[index].first);
    value = UString(m_partAttributes[index].second);
    return true;
}

// Returns a fresh copy, not a pointer to the literal.
char* FeatureBuilder::ask_journal_class_name() const { return SM_string_copy("Test.FeatureBuilder"); }

void RegisterFeatureBuilder() {
    // The feature class is registered before the builder that produces it. This call sits ahead of
    // the flag and so runs every time.
    RegisterTestFeatures();
    static bool done = false;
    if (done) return;
    done = true;
    // Static, so the registration object outlives this call.
    static OM::HostClassRegistration registration1("ShipTest::FeatureBuilder", "Vemo::ShipJA::FeatureParmsBuilder",
                                  &FeatureBuilderClassId, 0, nullptr, 0, &FeatureBuilder::Create,
                                  [](void*) -> unsigned int { return sizeof(FeatureBuilder); });
}

}  // namespace ShipTest

// ---- Implementation functions of the test classes ------------------------------

using ShipTest::FeatureBuilder;

namespace {
// Raises what the builder was told its getter of the property raises.
void testBuilderGetterFails(const FeatureBuilder* object, const char* property) {
    // A property without an entry returns quietly and the getter goes on. The entry -1 throws a
    // standard C++ exception in place of a host error, so tests can cover both kinds.
    auto it = object->m_failingGetters.find(property);
    if (it == object->m_failingGetters.end()) return;
    if (it->second == -1) throw std::out_of_range("the test builder's getter runs past its list");
    ERROR_raise(__FILE__, __LINE__, it->second, "the test builder's getter fails");
}
}  // namespace

int JAX_TEST_COLLECTION_CreateFeatureBuilder(tag_t object, tag_t feature, tag_t* builder) {
    // The cast also yields null for a tag that is no part, so such a tag gets the same error as a
    // missing part.
    auto* part = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(object));
    if (!part) ERROR_raise(__FILE__, __LINE__, 3520011, "Part is NULL, cannot do operation");
    // Feature 0 means a builder for a new feature, passed on as a null record.
    FEATURE_RECORD* record = feature ? FREC_ask_frec_of_object(feature) : nullptr;
    *builder = ShipTest::FeatureBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), record)->ask_tag();
    return 0;
}

int JAX_TEST_FEATURE_BUILDER_get_Edge(const FeatureBuilder* object, double* edge) {
    // A getter can fail in two ways: by raising an error here, or by returning a code on the next
    // line. In both cases the output is not written.
    testBuilderGetterFails(object, "Edge");
    if (int code = object->GetterCode("Edge")) return code;
    *edge = object->m_edge;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_set_Edge(FeatureBuilder* object, double edge) {
    // Refused before the assignment, so the old edge survives a negative value.
    if (edge < 0) ERROR_raise(__FILE__, __LINE__, 3685001, "a negative edge");
    object->m_edge = edge;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_get_Count(const FeatureBuilder* object, int* count) {
    if (int code = object->GetterCode("Count")) return code;
    *count = object->m_count;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_set_Count(FeatureBuilder* object, int count) {
    // A user abort travels through every binding instead of becoming a code.
    if (count == -666) ERROR_raise(__FILE__, __LINE__, ERROR_USER_ABORTED, nullptr);
    // An optional hook that a test can install. It runs before the store, so if it throws, the old
    // count is kept.
    if (object->m_fault) object->m_fault();
    object->m_count = count;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_get_Mode(const FeatureBuilder* object, int* mode) {
    testBuilderGetterFails(object, "Mode");
    if (int code = object->GetterCode("Mode")) return code;
    *mode = object->m_mode;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_set_Mode(FeatureBuilder* object, int mode) {
    // The refusal is returned as a plain code, not raised, and the mode stays as it was.
    if (object->m_modeSetterCode) return object->m_modeSetterCode;
    object->m_mode = mode;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_get_Label(const FeatureBuilder* object, TEXT_s** label) {
    testBuilderGetterFails(object, "Label");
    if (int code = object->GetterCode("Label")) return code;
    *label = TEXT_create(object->m_label.c_str());
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_set_Label(FeatureBuilder* object, const TEXT_s* label) {
    // A null label is accepted and clears the stored text.
    object->m_label = label ? TEXT_ask_utf8(label) : "";
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_get_Target(const FeatureBuilder* object, tag_t* target) {
    testBuilderGetterFails(object, "Target");
    if (int code = object->GetterCode("Target")) return code;
    *target = object->m_target;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_set_Target(FeatureBuilder* object, tag_t target) {
    object->m_target = target;
    return 0;
}
// Hands out the builder's own list and not a copy, so what the caller adds lands in the builder.
int JAX_TEST_FEATURE_BUILDER_get_Selection(const FeatureBuilder* object, SELECT_OBJECT_list** selection) {
    testBuilderGetterFails(object, "Selection");
    if (int code = object->GetterCode("Selection")) return code;
    *selection = object->m_selection;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_get_Origin(const FeatureBuilder* object, Math::Point3* origin) {
    testBuilderGetterFails(object, "Origin");
    if (int code = object->GetterCode("Origin")) return code;
    *origin = object->m_origin;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_set_Origin(FeatureBuilder* object, const Math::Point3* origin) {
    // The pointer is read without a check, so callers must pass a point.
    object->m_origin = *origin;
    return 0;
}
// A constant answer that does not depend on the builder's state.
int JAX_TEST_FEATURE_BUILDER_get_Frozen(const FeatureBuilder*, bool* frozen) {
    *frozen = true;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_Grow(FeatureBuilder* object, double by, int times, double* edge) {
    // With an edge of 10, by 2 and times 3 the edge becomes 16. The new value is both stored and
    // returned.
    object->m_edge += by * times;
    *edge = object->m_edge;
    return 0;
}
int JAX_TEST_FEATURE_BUILDER_CopyEdge(FeatureBuilder* object, FeatureBuilder* source) {
    // Checked before the source is read, so a null source leaves the edge unchanged.
    if (!source) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    object->m_edge = source->m_edge;
    return 0;
}
// Called by the builder's tag: tag 0, a deleted builder and an object of
// another class are refused with the host's codes before anything changes.
int JAX_TEST_FEATURE_BUILDER_ResetEdge(tag_t object) {
    auto* builder = SHIP_UTILS_ask_object_of_tag<FeatureBuilder>(object, ShipTest::FeatureBuilderClassId,
                                                                 "ShipTest::FeatureBuilder");
    builder->m_edge = 0;
    return 0;
}
