// The extract builder: a feature that copies bodies of features into the
// builder's part as linked bodies (vemo/link.h, FERREL_create_linked_body),
// fixed where it stands in the history. What the host extracts:
//   type 2 (EXTRACT_TYPE_BODY): whole bodies, one link per body;
//   face option 3 (EXTRACT_FACE_OPTION_BODY_FACES): every face of the body;
//   fixed at the current time stamp: the copy is the body as the records up
//   to the builder's place (after the current feature) made it, whatever
//   later records do to it (FERREL_fix_link_at_time_stamp).
// Other types and options, and an extraction that follows the body's latest
// state, are refused by validate_nothrow with FERREL_ERR_BAD_EXTRACT, as is
// a list of no body or of more than one (one extract feature copies one
// body). The record's extract map (FERREL_ask_extract_map) is the map from
// the source body's entities to the copy's.
#pragma once
#include <vector>

#include "vemo/builder.h"
#include "vemo/types.h"

namespace Vemo {

enum { EXTRACT_TYPE_BODY = 2 };
enum { EXTRACT_FACE_OPTION_BODY_FACES = 3 };

class EXTRACT_FACE_BUILDER : public JAX_FEAT_BUILDER {
public:
    // A builder creating a new extraction in the part (no record) or opened
    // on an extraction record of it.
    static EXTRACT_FACE_BUILDER* Create(CM_part* part, FEATURE_RECORD* record);
    static OM::Object* Create(void* memory, int classId, void* context);

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetFaceOption() const { return m_faceOption; }
    void SetFaceOption(int option) { m_faceOption = option; }
    bool GetFixAtCurrentTimestamp() const { return m_fixed; }
    void SetFixAtCurrentTimestamp(bool fixed) { m_fixed = fixed; }
    // The bodies to copy (body objects built by features; an occurrence
    // stands for its prototype).
    const std::vector<tag_t>& GetBodies() const { return m_bodies; }
    void AddBody(tag_t body) { m_bodies.push_back(body); }
    void SetBodies(const std::vector<tag_t>& bodies) { m_bodies = bodies; }

    int validate_nothrow() override;
    // Creates the linked body, fixes it and rebuilds it where it stands (the
    // source's builder first, so that the copy is the body as it was there;
    // the records after the extraction that worked on the source are
    // rebuilt by the first update that reaches them). An edit builder only
    // re-fixes its record. 0 and the record, or the failure's code with
    // nothing made.
    int commit_feature(FEATURE_RECORD** record) override;

protected:
    EXTRACT_FACE_BUILDER(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}

private:
    int m_type = EXTRACT_TYPE_BODY;
    int m_faceOption = EXTRACT_FACE_OPTION_BODY_FACES;
    bool m_fixed = true;
    std::vector<tag_t> m_bodies;
};

extern int EXTRACT_FACE_BUILDERClassId;

}  // namespace Vemo
