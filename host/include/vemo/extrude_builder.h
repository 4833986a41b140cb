// The builder of sheet extrusions (vemo/extrude_sheet.h): a section, a
// direction object, the start and end limit texts (both "0" to begin with),
// the tolerances it was made with, and the element operation that leaves a
// chain of the section's output out of the extrusion.
#pragma once
#include <string>
#include <vector>

#include "vemo/builder.h"

namespace Vemo {

class ExtrudeBuilder : public JAX_FEAT_BUILDER {
public:
    // A builder in the part creating a sheet extrusion, with its distance
    // tolerance, angle tolerance (degrees) and chaining tolerance.
    static ExtrudeBuilder* Create(CM_part* part, double distanceTolerance, double angleTolerance,
                                  double chainingTolerance);

    void SetStartLimit(const char* text) { m_start = text ? text : ""; }
    void SetEndLimit(const char* text) { m_end = text ? text : ""; }
    const std::string& GetStartLimit() const { return m_start; }
    const std::string& GetEndLimit() const { return m_end; }
    void SetSection(tag_t section) { m_section = section; }
    tag_t GetSection() const { return m_section; }
    void SetDirection(tag_t directionObject) { m_direction = directionObject; }
    tag_t GetDirection() const { return m_direction; }
    // Leaves the chain at this place of the section's output out.
    void ApplyElementOperation(int element);
    const std::vector<int>& GetElementsLeftOut() const { return m_leftOut; }

    // MODL_ERR_NO_SECTION without a section, MODL_ERR_NO_DIRECTION without a
    // direction object.
    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    ExtrudeBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~ExtrudeBuilder() override;

private:
    std::string m_start = "0";
    std::string m_end = "0";
    tag_t m_section = NULL_TAG;
    tag_t m_direction = NULL_TAG;
    double m_tolerances[3] = {0, 0, 0};
    std::vector<int> m_leftOut;
};

extern int ExtrudeBuilderClassId;

}  // namespace Vemo
