// What the basic-design tools (edit stock, delete seam, edit welding, display
// solid, reverse split) share: they change features that other builders
// made, so they find those features from picked entities and from the
// parameters of pieces, and they make and drop helper builders that must
// never show up in a journal.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
class PART_part;
namespace Ship {
namespace BasicDesign {

class FeatureParms;

namespace Utils {

// The kinds of structure whose stock the edit-stock tool changes.
enum Ship_Structure_types_t : int {
    Ship_Structure_types_None = 0,
    Ship_Structure_types_Plate = 1,  // plate system or sub-plate
    Ship_Structure_types_Stiffener = 2,
    Ship_Structure_types_EdgeReinforcement = 3,
    Ship_Structure_types_Pillar = 4
};

// The feature that made an entity: a face's or edge's feature, a body's, a
// curve's through its link to the feature; null for none.
KEELFORM_EXPORT FEATURE_RECORD* AskFeatureOfEntity(tag_t entity);

// The feature that owns basic-design parameters: the first feature record
// met walking up their owners, one level at a time. A system's own record;
// for a sub-plate or sub-profile the sub-systems feature that holds it. Null
// when the chain ends first.
KEELFORM_EXPORT FEATURE_RECORD* AskOwningFeatureOfParms(const FeatureParms* parms);

// Puts the work part back as it was when the guard was made, on every way
// out of the scope (quietly: a tool's switches are its own business).
class KEELFORM_EXPORT WorkPartGuard {
public:
    WorkPartGuard();
    ~WorkPartGuard();
    WorkPartGuard(const WorkPartGuard&) = delete;
    WorkPartGuard& operator=(const WorkPartGuard&) = delete;

private:
    PART_part* m_part;
    tag_t m_partTag;
};

// One undo step of a tool's commit: a failure leaves the model as it was at
// the mark (features, their data and their bodies), success keeps every
// change. The mark is undone unless Keep was called before the scope ends.
class KEELFORM_EXPORT ToolUndoMark {
public:
    explicit ToolUndoMark(const char* name);
    ~ToolUndoMark();
    ToolUndoMark(const ToolUndoMark&) = delete;
    ToolUndoMark& operator=(const ToolUndoMark&) = delete;
    void Keep() { m_keep = true; }

private:
    const char* m_name;
    int m_mark;
    bool m_keep = false;
};

// Raises a feature builder's commit code (0 passes): the code's own text
// from the host's tables, with the caller's place.
KEELFORM_EXPORT void RaiseCommitCode(int code, const char* source, int line);

// Makes the part of the feature the work part, quietly; nothing when the
// record or its part is missing.
KEELFORM_EXPORT void MakeWorkPartOfFeature(FEATURE_RECORD* record);

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo

// Destroys a builder that an operation made only to read or write a stock or
// a seam: through the automation class "Builder" without journalling, so
// that a recorded journal never names a builder its replay would not make.
// Nothing for tag 0.
KEELFORM_EXPORT void SHIP_BASICDESIGN_DestroyTemporaryBuilder(tag_t builder);

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

// Destroys a temporary builder (as SHIP_BASICDESIGN_DestroyTemporaryBuilder)
// on every way out of the scope. Destroy() drops it at once and reports a
// failure to do so; when the scope is left by an error, the builder goes
// quietly and the error that ended the scope is the one that counts.
class KEELFORM_EXPORT TemporaryBuilderGuard {
public:
    explicit TemporaryBuilderGuard(tag_t builder) : m_builder(builder) {}
    ~TemporaryBuilderGuard();
    TemporaryBuilderGuard(const TemporaryBuilderGuard&) = delete;
    TemporaryBuilderGuard& operator=(const TemporaryBuilderGuard&) = delete;
    void Destroy();

private:
    tag_t m_builder;
};

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
