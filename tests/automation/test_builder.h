// A feature builder of the tests' own on the generic parameter-builder
// commit: it makes the tests' ship feature (a block whose edge is an
// expression) and answers the commit's questions from plain settings, so
// that every creation case can be driven. Its automation class
// "Test.FeatureBuilder" is generated from tests/automation/tables.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/ShipJA_FeatureParmsBuilder_SchemaRegistrant.h"
#include "vemo/math.h"
#include "vemo/selection.h"

namespace ShipTest {

class FeatureBuilder : public Vemo::ShipJA::FeatureParmsBuilder {
public:
    // Builder data (reached through the automation class).
    double m_edge = 0.0;  // millimetres; element i gets m_edge + i
    int m_count = 0;      // GetNumberOfDesignElements
    int m_mode = 0;
    std::string m_label;
    tag_t m_target = NULL_TAG;
    Vemo::SELECT_OBJECT_list* m_selection = nullptr;
    Vemo::Math::Point3 m_origin;

    // Faults the tests plant: run by the Count setter before it stores (a
    // throw of any kind), and codes the getters return by property name.
    std::function<void()> m_fault;
    std::map<std::string, int> m_getterCodes;
    int GetterCode(const char* property) const {
        auto it = m_getterCodes.find(property);
        return it == m_getterCodes.end() ? 0 : it->second;
    }
    // The code the Mode setter returns, without raising, instead of storing.
    int m_modeSetterCode = 0;

    // What the commit asks.
    std::vector<std::pair<int, int>> m_failAt;  // element index, code its body creation raises
    std::vector<tag_t> m_elements;              // GetDesignElement
    std::string m_designElement;
    tag_t m_assembly = NULL_TAG;
    bool m_clone = false;
    std::vector<std::pair<std::string, std::string>> m_partAttributes;  // per element: title, value
    int m_validateCode = 0;
    // Getters that raise instead of returning a code: the property and the
    // code of the host error (-1: a standard exception, not a host error).
    std::map<std::string, int> m_failingGetters;

    // What the commit did.
    std::vector<tag_t> m_postCreated;
    int m_postProcessed = 0;
    int m_converted = 0;

    int GetFeatureParmsClass(int index) const override;
    void ConvertBuilderDataToParms(int index, Vemo::Ship::FeatureParms* parms) override;
    void ValidateBuilderData() override;
    void CloneBuilder(int index, Vemo::ShipJA::FeatureParmsBuilder* source) override;
    int GetNumberOfDesignElements() const override { return m_count; }
    Vemo::UString GetDesignElementName() const override { return Vemo::UString(m_designElement); }
    tag_t GetAssemblyPart() const override { return m_assembly; }
    bool ShouldCloneBuilder() const override { return m_clone; }
    tag_t GetDesignElement(int index) const override;
    void PostCreate(Vemo::FEATURE_RECORD* record) override;
    void PostProcess() override { ++m_postProcessed; }
    bool PartAttribute(int index, Vemo::UString& title, Vemo::UString& value) const override;
    char* ask_journal_class_name() const override;

    void InitCreate(Vemo::CM_part* part, Vemo::FEATURE_RECORD* record);
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    FeatureBuilder(int classId, void* context) : FeatureParmsBuilder(classId, context) {}
};

class FeatureBuilderFactory {
public:
    static FeatureBuilder* Create(Vemo::CM_part* part, Vemo::FEATURE_RECORD* record);
};

extern int FeatureBuilderClassId;
// Registers the builder class and the tests' ship features.
void RegisterFeatureBuilder();

}  // namespace ShipTest
