// The builder of composite-curve features (vemo/composite_curve.h): the
// curves or edges to copy, of any part, and whether the copies follow them.
#pragma once
#include <vector>

#include "vemo/builder.h"

namespace Vemo {
namespace ModlCurveJA {

// What the builder's section may hold.
enum { CCURVE_ENTITIES_ANY = 0, CCURVE_ENTITIES_EDGES_ONLY = 1 };

class CompositeCurveBuilder : public JAX_FEAT_BUILDER {
public:
    // A builder in the part, editing `record` (a composite-curve record of
    // the part) or creating when it is null; associative to start with.
    static CompositeCurveBuilder* Create(CM_part* part, FEATURE_RECORD* record);

    // The sources given directly (those of the record under edit to start
    // with); the commit copies them and then the members of the section.
    const std::vector<tag_t>& GetSources() const { return m_sources; }
    void SetSources(const std::vector<tag_t>& sources) { m_sources = sources; }
    bool GetAssociative() const { return m_associative; }
    void SetAssociative(bool associative) { m_associative = associative; }

    // The section whose members (edges, edge references, curves; element by
    // element, each once) the commit copies after the direct sources. Made
    // empty in the builder's part on first asking and deleted with the
    // builder.
    tag_t GetSection();
    // CCURVE_ENTITIES_*: with edges only, a source that is no edge is
    // refused (CCURVE_ERR_BAD_INPUT). ERROR_INVALID_ARGUMENT for another value.
    void SetAllowedEntityTypes(int types);
    int GetAllowedEntityTypes() const { return m_entityTypes; }
    // Fixed at the current time stamp: the copies keep the geometry their
    // sources have at the commit; no later update rebuilds them, whatever
    // the associativity.
    void SetFixAtCurrentTimestamp(bool fixed) { m_fixAtCurrentTimestamp = fixed; }
    bool GetFixAtCurrentTimestamp() const { return m_fixAtCurrentTimestamp; }
    // The sources that are curves are blanked by the commit (edges are shown
    // with their bodies and stay as they are).
    void SetHideOriginal(bool hide) { m_hideOriginal = hide; }
    bool GetHideOriginal() const { return m_hideOriginal; }
    // Each copy takes the colour, line font and width of its source (an edge
    // those its body shows) at the commit; else the part's defaults.
    void SetInheritDisplayProperties(bool inherit) { m_inheritDisplay = inherit; }
    bool GetInheritDisplayProperties() const { return m_inheritDisplay; }

    // CCURVE_ERR_BAD_INPUT for no source, one that cannot be copied, or one
    // of a kind the builder does not allow.
    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    CompositeCurveBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~CompositeCurveBuilder() override;
    void cascade_destroy() override;

private:
    // The direct sources and then the section's members, each once.
    std::vector<tag_t> allSources() const;

    std::vector<tag_t> m_sources;
    bool m_associative = true;
    tag_t m_section = NULL_TAG;
    int m_entityTypes = CCURVE_ENTITIES_ANY;
    bool m_fixAtCurrentTimestamp = false;
    bool m_hideOriginal = false;
    bool m_inheritDisplay = false;
};

extern int CompositeCurveBuilderClassId;

}  // namespace ModlCurveJA
}  // namespace Vemo
