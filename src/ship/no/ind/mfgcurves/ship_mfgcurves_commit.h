// The steps by which the manufacturing-curve builders put a feature record
// they have just made into its part's history: include it, apply it, log it
// created and update. Each builder raises under its own source; the codes
// are those the steps answer, and the texts their own.
#pragma once
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om_object.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

// Includes and applies the record and logs it created; 0, or the code of the
// step that failed (nothing after it is done).
inline int MfgCommit_IncludeNewRecord(FEATURE_RECORD* made) {
    if (int code = CM_include_frec(made, true)) return code;
    if (int code = CM_apply_frec(made, true)) return code;
    UPDATE_log_object_created(OM::OM_ask_object_tag(made));
    return 0;
}

// The record included and the part updated; raises, under the builder's
// source, the code of the step that failed. With raiseRecordError, an update
// that left the record failed (its feature made nothing) raises the error it
// noted on the record, its code and text: the commit did not do its job.
inline void MfgCommit_IncludeAndUpdate(const char* source, FEATURE_RECORD* made, bool raiseRecordError) {
    if (int code = MfgCommit_IncludeNewRecord(made)) ERROR_raise(source, __LINE__, code, nullptr);
    if (int code = UPDATE_do_update()) ERROR_raise(source, __LINE__, code, nullptr);
    if (!raiseRecordError) return;
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM::OM_ask_object_tag(made)))
        if (d.type == Diagnostic::TYPE_ERROR && d.code) ERROR_raise(source, __LINE__, d.code, d.text.c_str());
}

}  // namespace Ship
}  // namespace Vemo
