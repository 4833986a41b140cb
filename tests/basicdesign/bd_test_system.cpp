/*
 * A block-shaped feature is registered with the object model, created in a part and applied, so
 * tests have a feature whose body they can predict. MakeTestSystem registers the class first,
 * because both the class id and the edge attribute id must be filled in before a record can be
 * created and its edge stored. KernelBlock makes the solid for CreateBody and also serves tests
 * directly.
 */
#include "bd_test_system.h"

#include <cstddef>
#include <new>

#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/om_set.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace BdTest {

int TestSystemClassId = 0;
OM::AttributeId TestSystem::m_edgeAttId;

OM::Object* TestSystem::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TestSystem(classId, context) : nullptr;
}

// The edge is kept in millimetres and the kernel block takes metres, so the default edge of 10
// gives a block of 0.01.
int TestSystem::CreateBody(const FEATURE_RECORD*, int, int* body) {
    *body = static_cast<int>(KernelBlock(m_edge / 1000.0));
    return 0;
}

void TestSystem::AskRMChildren(const FEATURE_RECORD* record, OM::Set* children) const {
    const tag_t self = OM_ask_object_tag(record);
    // A line counts as a child when the feature it reports is this record's own tag; other lines
    // in the part are passed over.
    for (tag_t line : OBJ_ask_objects_of_type(PART_ask_part_of_object(self), OBJ_TYPE_LINE))
        if (es_dcurve_ask_feature(line) == self) children->Insert(line);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void RegisterTestSystem() {
    static bool done = false;
    // Repeated calls, one for each MakeTestSystem, return here, so the class is registered once
    // per process.
    if (done) return;
    done = true;
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&TestSystemClassId, &TestSystem::m_edgeAttId, "m_edge", offsetof(TestSystem, m_edge),
                          OM::OM_TYPE_REAL, 1),
    };
    static OM::HostClassRegistration registration(
        "BdTest::TestSystem", "Vemo::Ship::BasicDesign::FeatureParms", &TestSystemClassId, OM::OM_CLASS_SUB_OBJECT,
        attrs, 1, &TestSystem::Create, [](void*) -> unsigned int { return sizeof(TestSystem); }, 100);
}
#pragma GCC diagnostic pop

FEATURE_RECORD* MakeTestSystem(PART_part* part, double edge, bool created) {
    RegisterTestSystem();
    FEATURE_RECORD* r = nullptr;
    if (int code = CM_create_frec(PART_ask_cm_part_of_part_p(part), TestSystemClassId, &r))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
    OM::OM_set_double(r->GetParms(), TestSystem::m_edgeAttId, edge);
    SystemOf(r)->SetIsCreate(created);
    CM_include_frec(r, true);
    CM_apply_frec(r, true);
    return r;
}

tag_t KernelBlock(double edge) {
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = 0;
    if (int code = QG_BODY_create_solid_block(edge, edge, edge, &frame, &body))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return body;
}

int KernelBodyCount() {
    int n = 0;
    tag_t* bodies = nullptr;
    QG_SESSION_ask_bodies(&n, &bodies);
    // Just the count is wanted, so the array that came with it is released here.
    SM_free(bodies);
    return n;
}

}  // namespace BdTest
