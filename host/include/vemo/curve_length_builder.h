// The curve-length builder: a section and its extension data (the start
// and end distances as expression texts and three options). Populating it
// evaluates the data against the section; the trim then makes the new curves
// of the work part (vemo/curve_length.h).
#pragma once
#include <string>
#include <vector>

#include "vemo/builder.h"
#include "vemo/curve_length.h"
#include "vemo/om_object.h"

namespace Vemo {

class FEATURE_RECORD;
class EXP_expression;

// The extension data of a curve-length builder.
class CURVELENGTH_data : public OM::TaggedObject {
public:
    void SetStartDistance(const char* text) { m_start = text ? text : ""; }
    void SetEndDistance(const char* text) { m_end = text ? text : ""; }
    const std::string& GetStartDistance() const { return m_start; }
    const std::string& GetEndDistance() const { return m_end; }
    // The options of vemo/curve_length.h; each raises ERROR_INVALID_ARGUMENT
    // for a value that is none of its kind.
    void SetExtensionShape(int shape);
    void SetDistanceKind(int kind);
    void SetOutputKind(int kind);
    int GetExtensionShape() const { return m_shape; }
    int GetDistanceKind() const { return m_kind; }
    int GetOutputKind() const { return m_output; }
    // The expressions the distances are kept in, so that other formulas can
    // name them: a builder made for a curve-length feature has the feature's,
    // any other its data's own (hidden length expressions of the part, made
    // when first asked for and handed to the feature its builder makes, else
    // deleted with the data). Asking gives the expression the data's text as
    // its formula; a feature's own are edited only by the builder's commit,
    // so they are left as they are until then.
    EXP_expression* GetStartExpression();
    EXP_expression* GetEndExpression();

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    CURVELENGTH_data(int classId, void* context) : TaggedObject(classId, context) {}
    ~CURVELENGTH_data() override;
    void cascade_destroy() override;

private:
    friend class CRVLENGTH_BUILDER;
    friend struct CRVLENGTH_BUILDERFactory;
    EXP_expression* expression(tag_t& held, const std::string& text, const char* name);
    tag_t m_startExp = NULL_TAG;
    tag_t m_endExp = NULL_TAG;
    bool m_ownExps = true;  // the data's own expressions, not a feature's
    std::string m_start = "0";
    std::string m_end = "0";
    int m_shape = CURVELENGTH_EXTENSION_NATURAL;
    int m_kind = CURVELENGTH_DISTANCE_LENGTH;
    int m_output = CURVELENGTH_OUTPUT_PIECES;
};

class CRVLENGTH_BUILDER : public JAX_FEAT_BUILDER {
public:
    // The section whose chains are lengthened (the caller's; the builder
    // never deletes it).
    void SetSection(tag_t section) { m_section = section; }
    tag_t GetSection() const { return m_section; }
    // The builder's own extension data, deleted with the builder.
    CURVELENGTH_data* GetExtensionData() const;
    // Makes a curve-length feature (vemo/curve_length_feature.h) of a copy
    // of the section with the data's distances and options, or edits the
    // feature the builder was made for (a section other than the feature's
    // own replaces it by a copy). 0 or the code of the failure, the part as
    // it was then. The trim below works without a feature.
    int commit_feature(FEATURE_RECORD** record) override;

    static OM::Object* CreateObject(void* memory, int classId, void* context);

private:
    friend int CURVELENGTH_populate_appl_data(CRVLENGTH_BUILDER* builder);
    friend int CURVELENGTH_trim_at_curve_length(CRVLENGTH_BUILDER* builder, std::vector<tag_t>* curves);
    friend struct CRVLENGTH_BUILDERFactory;

    CRVLENGTH_BUILDER(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~CRVLENGTH_BUILDER() override;
    void cascade_destroy() override;

    // What populating found: the distances (part units or percentages, as
    // the data says), the options, and each chain's members with the way
    // they run.
    struct Chain {
        std::vector<tag_t> members;
        std::vector<bool> reversed;
        bool closed = false;
    };
    tag_t m_section = NULL_TAG;
    tag_t m_data = NULL_TAG;
    bool m_populated = false;
    double m_startValue = 0.0;
    double m_endValue = 0.0;
    int m_options[3] = {0, 0, 0};
    std::vector<Chain> m_chains;
};

struct CRVLENGTH_BUILDERFactory {
    // A builder in the work part, for the curve-length feature `record` (its
    // section, the formulas of its distance expressions and its options to
    // begin with) or, with none, for new features and trims of the caller's
    // own. Raises ERROR_NULL_PTR when there is no work part.
    static CRVLENGTH_BUILDER* create_curvelength_data(FEATURE_RECORD* record);
};

// Evaluates the extension data in the builder's part and reads the chains of
// its section: 0, CURVELENGTH_ERR_NO_SECTION or CURVELENGTH_ERR_BAD_DISTANCE.
int CURVELENGTH_populate_appl_data(CRVLENGTH_BUILDER* builder);
// Appends to `curves` the new curves of the work part of every chain,
// lengthened or shortened at its ends, chain by chain in the chain's running
// order: 0, or a CURVELENGTH_ERR_ code (nothing is then made).
int CURVELENGTH_trim_at_curve_length(CRVLENGTH_BUILDER* builder, std::vector<tag_t>* curves);

extern int CRVLENGTH_BUILDERClassId;
extern int CURVELENGTH_dataClassId;

}  // namespace Vemo
