// The builder of composite-curve features (vemo/composite_curve.h): the
// curves or edges to copy, of any part, and whether the copies follow them.
#pragma once
#include <vector>

#include "vemo/builder.h"

namespace Vemo {
namespace ModlCurveJA {

class CompositeCurveBuilder : public JAX_FEAT_BUILDER {
public:
    // A builder in the part, editing `record` (a composite-curve record of
    // the part) or creating when it is null; associative to start with.
    static CompositeCurveBuilder* Create(CM_part* part, FEATURE_RECORD* record);

    const std::vector<tag_t>& GetSources() const { return m_sources; }
    void SetSources(const std::vector<tag_t>& sources) { m_sources = sources; }
    bool GetAssociative() const { return m_associative; }
    void SetAssociative(bool associative) { m_associative = associative; }

    // CCURVE_ERR_BAD_INPUT for no source or one that cannot be copied.
    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    CompositeCurveBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~CompositeCurveBuilder() override;

private:
    std::vector<tag_t> m_sources;
    bool m_associative = true;
};

extern int CompositeCurveBuilderClassId;

}  // namespace ModlCurveJA
}  // namespace Vemo
