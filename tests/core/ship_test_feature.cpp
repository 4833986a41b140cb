/*
 * Builds a test-only feature whose body is a cube standing on the cube of its parent record.
 * RegisterTestFeatures describes the parameter classes to the object manager, and MakeTestFeature
 * runs it before creating a record, filling in the edge and parent, and applying the record.
 * CreateBody turns these parameters into a kernel block, which KernelEdge and KernelBottom measure
 * again through one shared box helper. Switches on the parameters make single operations fail or
 * answer differently. The two static lists are shared by every instance and only grow here, so a
 * test that compares them must clear them first.
 */
#include "ship_test_feature.h"

#include <cstddef>
#include <new>

#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_copy.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

using namespace Vemo;

namespace ShipTest {

// RegisterTestFeatures passes on the addresses of these ids, so they have no use before it has
// run.
int TestFeatureClassId = 0, PlainFeatureClassId = 0;
OM::AttributeId TestFeature::m_edgeAttId, TestFeature::m_parentAttId, TestFeature::m_raiseAttId,
    TestFeature::m_statusAttId, TestFeature::m_noBodyAttId, TestFeature::m_badExpsAttId;
std::vector<tag_t> TestFeature::s_built;
std::vector<tag_t> TestFeature::s_told;

// Constructs the object in storage supplied by the caller, which also owns it. Null storage gives
// null instead of a constructor call.
OM::Object* TestFeature::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TestFeature(classId, context) : nullptr;
}
OM::Object* PlainFeature::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) PlainFeature(classId, context) : nullptr;
}

// The cast is unchecked, so the record must have been made with TestFeatureClassId; a PlainFeature
// record must not be passed.
TestFeature* TestParms(FEATURE_RECORD* record) { return static_cast<TestFeature*>(record->GetParms()); }

namespace {
// The box starts as zeros and stays so when the record has no kernel body, which is why both
// measuring functions return 0 then. Entries 0 to 2 are the lowest x, y and z, and 3 to 5 the
// highest.
QG_BOX_t boxOf(FEATURE_RECORD* record) {
    QG_BOX_t box{};
    if (tag_t k = FREC_ask_kernel_body(record)) QG_TOPOL_find_box(k, &box);
    return box;
}
}  // namespace

// Measures along x only, which is enough because the block is a cube: an edge of "100" gives 0.1.
double KernelEdge(FEATURE_RECORD* record) {
    QG_BOX_t b = boxOf(record);
    return b.coord[3] - b.coord[0];
}

double KernelBottom(FEATURE_RECORD* record) { return boxOf(record).coord[2]; }

// The record is logged before the failure switch is looked at, so s_built also lists builds that
// fail. For a 50 mm feature on a 100 mm parent, the parent's top is at 0.1 and the new block
// reaches from 0.1 to 0.15.
int TestFeature::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    s_built.push_back(OM_ask_object_tag(record));
    if (m_raise) {
        // Changes made before the failure must not survive it.
        OM_set_int(this, m_statusAttId, 12345);
        EXP_create_exp(OM_ask_object_tag(CM_ask_part(record->GetPart())), "leftover", "1", "mm");
        ERROR_raise(__FILE__, __LINE__, m_raise, nullptr);
    }
    // The expression is in millimetres and the kernel works in metres.
    double edge = EXP_ask_value_of_exp(m_edge) / 1000.0;
    double z = 0;
    // Without a parent the block starts at z 0. With one, the parent must already have its body,
    // or its empty box puts this block at 0 as well.
    if (FEATURE_RECORD* parent = FREC_ask_frec_of_object(m_parent)) {
        QG_BOX_t b = boxOf(parent);
        z = b.coord[5];
    }
    QG_AXIS2_sf_t frame = {{0, 0, z}, {0, 0, 1}, {1, 0, 0}};
    tag_t kernel = 0;
    QG_BODY_create_solid_block(edge, edge, edge, &frame, &kernel);
    *body = static_cast<int>(kernel);
    return 0;
}

void TestFeature::ProcessBodyInformationNoUpdate(PART_part*, tag_t) { s_told.push_back(OM_ask_object_tag(AskOwningRecord())); }

// Adds the parent record to what the base reports, so that the dependency CreateBody relies on is
// known outside this class.
void TestFeature::GetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    FeatureParms::GetParents(record, mode, parents);
    if (m_parent) parents->Insert(m_parent);
}

void TestFeature::AskExps(const UString* name, const UString* description, std::vector<EXP_expression*>& exps,
                          std::vector<UString>& descriptions) const {
    FeatureParms::AskExps(name, description, exps, descriptions);
    exps.push_back(m_edge);
    descriptions.push_back(UString("edge"));
    // Adds the edge a second time without a description, which leaves the two lists unequal in
    // length.
    if (m_badExps) exps.push_back(m_edge);
}

// The base runs first, but its status is always replaced by the switch, so a test can report a
// failure after the base has done its work.
void TestFeature::TransformGeometry(bool flag, const FEATURE_RECORD* record, MTX4_s* matrix, int* status) {
    FeatureParms::TransformGeometry(flag, record, matrix, status);
    *status = m_status;
}

// The copy gets a new expression with the same right-hand side in the destination part, so later
// edits to one edge leave the other alone. The parent is taken from the closure's mapping, not
// carried over directly.
void TestFeature::Copy(FEATURE_RECORD* record, CMCP_closure* closure, FEATURE_RECORD* newRecord) {
    FeatureParms::Copy(record, closure, newRecord);
    auto* to = static_cast<TestFeature*>(newRecord->GetParms());
    tag_t part = OM_ask_object_tag(CM_ask_part(newRecord->GetPart()));
    OM::SetReferencedObject(to, m_edgeAttId,
                            EXP_create_sys_exp_with_units_all_errors(part, EXP_ask_rhs(m_edge),
                                                                     UNIT_ask_default_unit_obj_for_measure(0)));
    OM_set_tag(to, m_parentAttId, closure->Map(m_parent));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The fields are described by their byte offsets. These classes have virtual methods, for which
// offsetof is only conditionally supported, hence the warning switched off around this function.
void RegisterTestFeatures() {
    static bool done = false;
    if (done) return;
    done = true;
    using T = TestFeature;
    int* id = &TestFeatureClassId;
    static const char* const expRef[] = {"Vemo::EXP_expression"};
    // A new field needs a row here, an attribute id, and a higher count in the registration below,
    // which passes 6. The array is static so that it outlives this call.
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(id, &T::m_edgeAttId, "m_edge", offsetof(T, m_edge), 4, 1, 0, expRef, 1),
        OM::HostAttribute(id, &T::m_parentAttId, "m_parent", offsetof(T, m_parent), 9, 2),
        OM::HostAttribute(id, &T::m_raiseAttId, "m_raise", offsetof(T, m_raise), 3, 3),
        OM::HostAttribute(id, &T::m_statusAttId, "m_status", offsetof(T, m_status), 3, 4),
        OM::HostAttribute(id, &T::m_noBodyAttId, "m_noBody", offsetof(T, m_noBody), 0, 5),
        OM::HostAttribute(id, &T::m_badExpsAttId, "m_badExps", offsetof(T, m_badExps), 0, 6),
    };
    static OM::HostClassRegistration registration1("ShipTest::TestFeature", "Vemo::Ship::FeatureParms", id, OM::OM_CLASS_SUB_OBJECT,
                                  attrs, 6, &T::Create, [](void*) -> unsigned int { return sizeof(T); }, 100);
    static OM::HostClassRegistration registration2("ShipTest::PlainFeature", "Vemo::Ship::FeatureParms", &PlainFeatureClassId,
                                  OM::OM_CLASS_SUB_OBJECT, nullptr, 0, &PlainFeature::Create,
                                  [](void*) -> unsigned int { return sizeof(PlainFeature); }, 100);
}
#pragma GCC diagnostic pop

// The order matters: the class must be registered before a record can be created, and the edge and
// parent must be set before the record is applied, because CreateBody reads both. A creation
// failure is raised, so callers never receive a null record.
FEATURE_RECORD* MakeTestFeature(CM_part* part, const char* edge, FEATURE_RECORD* parent) {
    RegisterTestFeatures();
    FEATURE_RECORD* r = nullptr;
    if (int code = CM_create_frec(part, TestFeatureClassId, &r)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    tag_t partTag = OM_ask_object_tag(CM_ask_part(part));
    OM::SetReferencedObject(r->GetParms(), TestFeature::m_edgeAttId,
                            EXP_create_sys_exp_with_units_all_errors(partTag, edge,
                                                                     UNIT_ask_default_unit_obj_for_measure(0)));
    OM_set_tag(r->GetParms(), TestFeature::m_parentAttId, OM_ask_object_tag(parent));
    CM_include_frec(r, true);
    CM_apply_frec(r, true);
    return r;
}

}  // namespace ShipTest
