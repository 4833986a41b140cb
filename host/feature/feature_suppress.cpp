// Suppressing a list of features all or nothing.
#include "vemo/feature_suppress.h"

#include "vemo/error.h"

using namespace Vemo;

void SUP_suppress_feature_list(const std::vector<FEATURE_RECORD*>& records) {
    for (FEATURE_RECORD* r : records) {
        if (!r) continue;
        if (FREC_is_suppressed(r)) continue;
        FEATURE_PARMS* p = r->GetParms();
        if (p && !p->ask_frec_attributes()[FREC_ATTR_CAN_BE_SUPPRESSED])
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_CANNOT_SUPPRESS, "%s cannot be suppressed.",
                         FREC_ask_name(r).utf8_str());
    }
    for (FEATURE_RECORD* r : records)
        if (r) FREC_suppress(r, true);
}
