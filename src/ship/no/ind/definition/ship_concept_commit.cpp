// The commit shared by the builders of the grid features: all or nothing
// under one undo mark.
#include "ship/no/ind/definition/ship_concept_commit.h"

#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_undo_marks.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

// Runs the edit or creation of a grid feature inside an undo mark and a memory mark, and brings
// failures together in one result code. Codes from including and applying are kept in the result,
// while the other creation failures are raised and turned into a code by the catch; both ways meet
// at the same undo step. Only the creation branch runs the update itself, and only after include
// and apply gave 0; an edited feature is just logged for it. After an undo the created record must
// not be handed out, so the caller's pointer is reset from the builder. The undo mark is deleted
// last, since the undo needs it.
int SHIP_CommitConceptBuilder(JAX_FEAT_BUILDER* builder, int classId, const char* markName, const char* source,
                              const std::function<int(ConceptParms* parms, bool isNew)>& toParms,
                              bool nameAfterData, FEATURE_RECORD** record) {
    SM_mark_t memory = SM_set_mark();
    const int mark =
        SetUndoMarkOrRaise(UNDO_ZAN_VISIBLE, markName, source, __LINE__, "Failed to set undo mark = code %d", &memory);
    int result = 0;
    try {
        if (FEATURE_RECORD* edited = builder->get_frec()) {
            result = toParms(static_cast<ConceptParms*>(edited->GetParms()), false);
            UPDATE_log_object_to_update(edited->ask_tag());
            if (record) *record = edited;
        } else {
            FEATURE_RECORD* created = nullptr;
            if (int code = CM_create_frec(builder->ask_cm_part(), classId, &created))
                ERROR_raise(source, __LINE__, code, nullptr);
            auto* parms = static_cast<ConceptParms*>(created->GetParms());
            if (!nameAfterData) FREC_set_name(created, parms->GetName().utf8_str());
            if (int code = toParms(parms, true)) ERROR_raise(source, __LINE__, code, nullptr);
            if (nameAfterData) FREC_set_name(created, parms->GetName().utf8_str());
            result = CM_include_frec(created, false);
            if (!result) result = CM_apply_frec(created, false);
            if (!result) {
                UPDATE_log_object_created(created->ask_tag());
                UPDATE_do_update();
                FMI_invoke_post_update(created);
            }
            if (record) *record = created;
        }
    } catch (Error::Exception& e) {
        e.SetLocation(source, __LINE__);
        ERROR_report(e);
        result = e.askCode();
    }
    if (result) {
        UNDO_ZAN_undo_to_mark(mark, markName);
        if (record) *record = builder->get_frec();
    }
    UNDO_ZAN_delete_mark(mark, markName);
    SM_free_to_mark(memory);
    return result;
}

}  // namespace Ship
}  // namespace Vemo
