// The builder of extrusions (vemo/extrude_sheet.h): a section, a direction
// object, the start and end limit texts (both "0" to begin with), the
// tolerances it was made with, the element operation that leaves a chain of
// the section's output out of the extrusion, the body type, and the boolean
// type with its target. Besides committing it makes preview bodies.
#pragma once
#include <string>
#include <vector>

#include "vemo/builder.h"

struct EXTRUDE_SHEET_inputs_s;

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
    // EXTRUDE_BODY_SHEET or EXTRUDE_BODY_SOLID; EXTRUDE_BOOLEAN_NONE or
    // EXTRUDE_BOOLEAN_SUBTRACT with the body object it cuts.
    void SetBodyType(int type) { m_bodyType = type; }
    int GetBodyType() const { return m_bodyType; }
    void SetBooleanType(int type) { m_booleanType = type; }
    int GetBooleanType() const { return m_booleanType; }
    void SetTarget(tag_t body) { m_target = body; }
    tag_t GetTarget() const { return m_target; }

    // The bodies the inputs make (a cut's tools), each a new kernel body with
    // a body object of no feature in the builder's part (SOLID_create_free_body);
    // the kernel tags, in the order made. The caller deletes the body objects
    // (which releases the kernel bodies). Raises as a commit's build does.
    std::vector<tag_t> CreatePreviewBodies();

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
    int m_bodyType = 0;     // EXTRUDE_BODY_SHEET
    int m_booleanType = 0;  // EXTRUDE_BOOLEAN_NONE
    tag_t m_target = NULL_TAG;

    ::EXTRUDE_SHEET_inputs_s Inputs() const;
};

extern int ExtrudeBuilderClassId;

// The name builders of other features keep their extrude sub-builder under.
using EXTRUDE_BUILDER = ExtrudeBuilder;

struct EXTRUDE_BUILDERFactory {
    // A new extrude builder of the part with its distance tolerance, angle
    // tolerance (degrees) and chaining tolerance. The builder only creates:
    // a record to edit raises ERROR_INVALID_ARGUMENT.
    static EXTRUDE_BUILDER* extrude_data(CM_part* part, FEATURE_RECORD* record, double distanceTolerance,
                                         double angleTolerance, double chainingTolerance);
};

}  // namespace Vemo
