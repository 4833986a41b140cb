// The preparation and clean-up around a feature's boolean (vemo/smdf_boolean.h).
#include "vemo/smdf_boolean.h"

#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/kernel_types.h"
#include "vemo/om.h"

namespace {
// Turns the kernel bulletin on before a feature's boolean and puts its earlier status back
// afterwards, with record, tool and status kept in the caller's state between the two calls.
// Clean-up acts only on a state marked prepared and resets it at the end, so a second call does
// nothing.
const char* const kSmdfBooleanSource = "host/modeling/smdf_boolean";

bool IsKernelBody(tag_t tool) {
    logical is = false;
    if (!tool || QG_ENTITY_is(tool, &is) || !is) return false;
    int cls = 0;
    return QG_ENTITY_ask_class(tool, &cls) == 0 && cls == QG_CLASS_body;
}
}  // namespace

void SMDF_prepare_body_for_boolean(Vemo::FEATURE_RECORD* record, tag_t tool, SMDF_boolean_state_s* state) {
    if (!record || !state)
        ERROR_raise(kSmdfBooleanSource, __LINE__, ERROR_NULL_PTR, "No record or state for the boolean.");
    if (!IsKernelBody(tool))
        ERROR_raise(kSmdfBooleanSource, __LINE__, ERROR_INVALID_ARGUMENT, "The tool of the boolean is no body.");
    int status = QG_BULLETIN_status_off;
    QG_BULLETIN_ask_status(&status);
    if (status != QG_BULLETIN_status_on) QG_BULLETIN_set_status(QG_BULLETIN_status_on);
    state->record = OM_ask_object_tag(record);
    state->tool = tool;
    state->bulletinStatus = status;
    state->prepared = true;
}

void SMDF_cleanup_after_boolean(Vemo::FEATURE_RECORD* record, SMDF_boolean_state_s* state) {
    if (!state || !state->prepared) return;
    if (!record || OM_ask_object_tag(record) != state->record)
        ERROR_raise(kSmdfBooleanSource, __LINE__, ERROR_INVALID_ARGUMENT,
                    "The boolean was prepared for another record.");
    // A bulletin that was on before the preparation stays on with its entries; otherwise it is
    // emptied before the earlier status returns.
    if (state->bulletinStatus != QG_BULLETIN_status_on) {
        QG_BULLETIN_empty();
        QG_BULLETIN_set_status(state->bulletinStatus);
    }
    // The class is asked again, so a tool the boolean has used up is not deleted twice.
    if (IsKernelBody(state->tool)) QG_ENTITY_delete(1, &state->tool);
    *state = SMDF_boolean_state_s();
}
