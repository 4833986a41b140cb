// Path points of stiffeners and the symbol stamp of marking curves.
#include "ship/no/ind/marking/MarkingLineUtils_services.h"

#include <cctype>
#include <string>

#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_kept_until_part_close.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/attr.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/link.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

namespace {

// A null record or a record without parms gives false, so the callers below hand in lookup results
// unchecked. IsSubClass also lets classes derived from the stiffener parms class pass.
bool HasStiffenerParms(const FEATURE_RECORD* record) {
    const FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    return parms && OM::IsSubClass(parms->GetClassId(), StiffenerParmsClassId);
}

void Write(const Math::Vector3& v, double point[3]) {
    point[0] = v.x, point[1] = v.y, point[2] = v.z;
}

// Symbol colour, font and width: read at the first stamp and kept until a
// part is closed.
struct SymbolDisplay {
    bool read = false;
    int color = 0, font = 0, width = 0;
};

const SymbolDisplay& symbolDisplay() {
    SymbolDisplay& display = KeptUntilAPartIsClosed<SymbolDisplay>();
    if (!display.read) {
        // The three defaults are gathered in a local and copied to the kept display only when all
        // are read. If one of the reads throws, the kept display still says unread and the next
        // stamp reads all three again.
        SymbolDisplay read;
        read.color = PMAN_ask_int("PMAN_Ship_Manufacturing_Marking_Line_Symbols_Color");
        read.font = PMAN_ask_int("PMAN_Ship_Manufacturing_Marking_Line_Symbols_Font");
        read.width = PMAN_ask_int("PMAN_Ship_Manufacturing_Marking_Line_Symbols_Width");
        read.read = true;
        display = read;
    }
    return display;
}

struct KeptReferenceSetNames {
    bool read = false;
    ReferenceSetNames names;
};

}  // namespace

const ReferenceSetNames& MarkingReferenceSetNames() {
    KeptReferenceSetNames& kept = KeptUntilAPartIsClosed<KeptReferenceSetNames>();
    // The flag is set after both names are read, so a read that throws is tried again at the next
    // call instead of leaving a half-filled pair in use.
    if (!kept.read) {
        ReadCustomerDefault("PMAN_Ship_Manufacturing_Marking_Line_Reference_Set_Name", &kept.names.marking);
        ReadCustomerDefault("PMAN_Ship_Manufacturing_Marking_Line_Marked_Reference_Set_Name", &kept.names.marked);
        kept.read = true;
    }
    return kept.names;
}

void GetStiffenerPathPoint(tag_t body, double point[3]) {
    // Zeroed before the first check because every early return leaves the point as it stands. A
    // caller therefore cannot tell a path point at the origin from no path point.
    point[0] = point[1] = point[2] = 0.0;
    if (!body || !IsAnOrvoStiffener(body, 0)) return;
    const FEATURE_RECORD* record = GetRootFeatureOfBody(body);
    if (!record) return;
    if (HasStiffenerParms(record)) return Write(StiffenerParms::FindPointOnPath(record), point);
    // A linked copy of a stiffener: the path is its source's.
    const tag_t source = FERREL_ask_link_source(record);
    if (!source) return;
    const FEATURE_RECORD* sourceRecord = FREC_ask_frec_of_object(source);
    // If the source's own record carries no stiffener parms, the source is followed through its
    // bref to a body, and that body's root feature is tried. Without a bref the record becomes
    // null, the check below turns it down and the point stays zero.
    if (!HasStiffenerParms(sourceRecord)) {
        const tag_t ref = BREF_ask_bref_of_eidbody(source);
        sourceRecord = ref ? GetRootFeatureOfBody(BREF_ask_zaneid_of_bref(ref)) : nullptr;
    }
    if (HasStiffenerParms(sourceRecord)) Write(StiffenerParms::FindPointOnPath(sourceRecord), point);
}

std::string StringAttributeText(tag_t object, const char* title) {
    // Starts as null so that a call that sets nothing yields "". The text is copied into the
    // string before the host memory is freed.
    char* value = nullptr;
    SHIPZR_get_string_attribute(object, title, &value);
    std::string text = value ? value : "";
    SM_free(value);
    return text;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    // Equal sizes are required first, which lets one index serve both strings below: "Mk" and "MK"
    // are the same, "MK" and "MK1" differ at once. The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void SetMarkingLineSymbolAttributes(int n, const tag_t* curves) {
    // The name is read anew at each call, unlike the kept colour, font and width. It is host
    // memory, so both the normal end and the catch block have to free it.
    char* name = PMAN_ask_string("PMAN_Ship_Manufacturing_Marking_Line_Symbols_Name");
    try {
        const SymbolDisplay& display = symbolDisplay();
        for (int i = 0; i < n; ++i) {
            if (!curves[i]) continue;
            // The old string attribute goes first, so that the new value does not meet an earlier
            // "MK_TYPE". Zero tags were skipped just above.
            Attr::DeleteUserAttribute(curves[i], "MK_TYPE", Attr::TYPE_STRING);
            SHIP_UTILS_SetAttributeValue(curves[i], "MK_TYPE", UString(name ? name : ""));
            DISPLAY_set_color(curves[i], display.color);
            DISPLAY_set_line_width(curves[i], display.width);
            DISPLAY_set_line_font(curves[i], display.font);
        }
    } catch (...) {
        // Curves stamped before the failure keep their stamp; only the name is cleaned up here
        // before the error goes on.
        SM_free(name);
        throw;
    }
    SM_free(name);
}

void ReorderNewerFeatures(const std::set<tag_t>& objects, FEATURE_RECORD* record) {
    if (!record || objects.empty()) return;
    auto* collection = static_cast<JAM::FeatureCollection_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Features.FeatureCollection"));
    if (!collection)
        ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "The host offers no feature collection to reorder with.");
    PART_part* work = CONTEXT_ask_work_part();
    for (tag_t object : objects) {
        const tag_t prototype = object && OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
        // Only features of the work part are moved. A zero tag, which stays zero through the line
        // above, is dropped here too.
        if (!prototype || PART_ask_part_of_object(prototype) != work) continue;
        FEATURE_RECORD* feature = FREC_ask_frec_of_object(prototype);
        // The stamps are asked again for each object, since an earlier move in this loop can
        // change the order. With the record stamped 12, a feature stamped 15 is moved and one
        // stamped 9 stays. The record's own feature is left out.
        if (!feature || feature == record || FREC_ask_time_stamp(record) >= FREC_ask_time_stamp(feature)) continue;
        collection->Reorder(OM_ask_object_tag(work), &feature, 1, record, 1);
    }
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
