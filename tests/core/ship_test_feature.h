// A ship feature that only the tests and benchmarks define: parameters
// derived from the module's feature-parameter base, so that the manager
// reaches it through the module's one method table. Its body is a block whose
// edge is an expression, sitting on the block of its parent record. Switches
// make its operations fail or answer differently.
#pragma once
#include <vector>

#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "vemo/exp.h"

namespace ShipTest {

class TestFeature : public Vemo::Ship::FeatureParms {
public:
    Vemo::EXP_expression* m_edge = nullptr;
    tag_t m_parent = NULL_TAG;  // a parent record
    int m_raise = 0;            // CreateBody raises this code after changing the part
    int m_status = 0;           // TransformGeometry's status
    bool m_noBody = false;      // DoesCreateABody answers false
    bool m_badExps = false;     // AskExps reports one description too few
    static Vemo::OM::AttributeId m_edgeAttId, m_parentAttId, m_raiseAttId, m_statusAttId, m_noBodyAttId,
        m_badExpsAttId;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    bool DoesCreateABody() const override { return !m_noBody; }
    Vemo::UString GetName() override { return Vemo::UString("Test Feature"); }
    void GetParents(const Vemo::FEATURE_RECORD* record, int mode, Vemo::OM::Set* parents) const override;
    void AskExps(const Vemo::UString* name, const Vemo::UString* description,
                 std::vector<Vemo::EXP_expression*>& exps, std::vector<Vemo::UString>& descriptions) const override;
    void TransformGeometry(bool flag, const Vemo::FEATURE_RECORD* record, Vemo::MTX4_s* matrix,
                           int* status) override;
    // A copy takes the edge formula and the parent the copy maps it to.
    void Copy(Vemo::FEATURE_RECORD* record, Vemo::CMCP_closure* closure, Vemo::FEATURE_RECORD* newRecord) override;

    void ProcessBodyInformationNoUpdate(Vemo::PART_part* part, tag_t body) override;

    // Records whose body creation ran, and records told about a body, in order.
    static std::vector<tag_t> s_built;
    static std::vector<tag_t> s_told;

protected:
    TestFeature(int classId, void* context) : FeatureParms(classId, context) {}
};

// Parameters that keep every default of the base.
class PlainFeature : public Vemo::Ship::FeatureParms {
public:
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    PlainFeature(int classId, void* context) : FeatureParms(classId, context) {}
};

extern int TestFeatureClassId, PlainFeatureClassId;
void RegisterTestFeatures();

// A test feature record in the part, included and applied; the edge is a
// formula in millimetres.
Vemo::FEATURE_RECORD* MakeTestFeature(Vemo::CM_part* part, const char* edge, Vemo::FEATURE_RECORD* parent = nullptr);
TestFeature* TestParms(Vemo::FEATURE_RECORD* record);
// Edge length (metres) and lowest z of the record's kernel body; 0 without.
double KernelEdge(Vemo::FEATURE_RECORD* record);
double KernelBottom(Vemo::FEATURE_RECORD* record);

}  // namespace ShipTest
