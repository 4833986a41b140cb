// A basic-design feature of the tests' own: its body is a block of the given
// edge (millimetres) at the origin, so that it has output to display.
#pragma once
#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "vemo/feature.h"

namespace BdTest {

class TestSystem : public Vemo::Ship::BasicDesign::FeatureParms {
public:
    double m_edge = 10;
    static Vemo::OM::AttributeId m_edgeAttId;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    // Its children are the lines of its part linked to it, as a system's
    // output curves are.
    void AskRMChildren(const Vemo::FEATURE_RECORD* record, Vemo::OM::Set* children) const override;
    Vemo::UString GetName() override { return Vemo::UString("Test System"); }

protected:
    TestSystem(int classId, void* context) : FeatureParms(classId, context) {}
};

extern int TestSystemClassId;
void RegisterTestSystem();

// A record of the test system in the part, included and applied; `created`
// marks it as just written by a builder.
Vemo::FEATURE_RECORD* MakeTestSystem(Vemo::PART_part* part, double edge, bool created);
inline TestSystem* SystemOf(Vemo::FEATURE_RECORD* record) { return static_cast<TestSystem*>(record->GetParms()); }

// A free kernel block of the edge (metres), and the count of live kernel bodies.
tag_t KernelBlock(double edge);
int KernelBodyCount();

}  // namespace BdTest
