// Shared ground of the basic-design tools: features found from entities and
// from the parameters of pieces, the work part they switch and put back, and
// helper builders dropped without a journal line.
#include "ship/no/ind/basicdesign/ship_basic_design_tools.h"

#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_undo_marks.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/om_object.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/error.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

FEATURE_RECORD* AskOwningFeatureOfParms(const FeatureParms* parms) {
    const OM::Object* object = parms;
    while (object) {
        object = OM::OM_ask_owner(object);
        if (auto* record = dynamic_cast<const FEATURE_RECORD*>(object)) return const_cast<FEATURE_RECORD*>(record);
    }
    return nullptr;
}

WorkPartGuard::WorkPartGuard()
    : m_part(CONTEXT_ask_work_part()), m_partTag(m_part ? OM_ask_object_tag(m_part) : NULL_TAG) {}

WorkPartGuard::~WorkPartGuard() {
    // A part closed meanwhile is not brought back; the host keeps what it
    // chose then.
    if (m_partTag && OM::TAG_ask_pointer_of_tag(m_partTag) != m_part) return;
    if (CONTEXT_ask_work_part() != m_part) CONTEXT_set_work_part_quiet(m_part);
}

ToolUndoMark::ToolUndoMark(const char* name)
    : m_name(name),
      m_mark(Ship::SetUndoMarkOrRaise(UNDO_ZAN_INVISIBLE, name, __FILE__, __LINE__, "Failed to set mark = code %d")) {}

ToolUndoMark::~ToolUndoMark() {
    if (!m_keep) UNDO_ZAN_undo_to_mark(m_mark, m_name);
    UNDO_ZAN_delete_mark(m_mark, m_name);
}

void RaiseCommitCode(int code, const char* source, int line) {
    if (code) ERROR_raise(source, line, code, nullptr);
}

void MakeWorkPartOfFeature(FEATURE_RECORD* record) {
    if (!record || !record->GetPart()) return;
    if (PART_part* part = CM_ask_part(record->GetPart()))
        if (CONTEXT_ask_work_part() != part) CONTEXT_set_work_part_quiet(part);
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo

void SHIP_BASICDESIGN_DestroyTemporaryBuilder(tag_t builder) {
    if (!builder) return;
    Vemo::JAM::ProgramCall destroy(builder);
    Vemo::Ship::CallAutomationMember("Builder", 0, "Destroy", destroy, false);
}

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

TemporaryBuilderGuard::~TemporaryBuilderGuard() {
    try {
        SHIP_BASICDESIGN_DestroyTemporaryBuilder(m_builder);
    } catch (...) {
        // A destructor must not throw: the error that ended the scope is
        // the one to report.
    }
}

void TemporaryBuilderGuard::Destroy() {
    const tag_t builder = m_builder;
    m_builder = NULL_TAG;
    SHIP_BASICDESIGN_DestroyTemporaryBuilder(builder);
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
