// The time-stamp check of faces and edges against a feature record.
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature.h"

bool TOPOL_passes_time_stamp(tag_t faceOrEdge, const Vemo::FEATURE_RECORD* record) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    if (!faceOrEdge || TOPOL_ask_body(faceOrEdge) == NULL_TAG) return false;
    const Vemo::FEATURE_RECORD* maker = TOPOL_ask_frec(faceOrEdge);
    if (!maker) return true;  // a body no feature builds is there from the start
    if (maker == record) return false;
    // Histories of different parts are not ordered against each other: what
    // another part made is there before anything of this part uses it.
    if (maker->GetPart() != record->GetPart()) return true;
    return FREC_compare(maker, record) < 0;
}
