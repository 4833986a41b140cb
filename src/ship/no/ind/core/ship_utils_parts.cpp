#include "ship/no/ind/core/ship_utils_parts.h"

#include "ship/no/ind/core/Ship_GarbageCollector.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/dialog.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

FEATURE_RECORD* g_currentFeature = nullptr;

// Every part this host holds is loaded whole: a part is either in the session
// with all its objects or not at all, so an object's part never needs a
// further load and a load cannot fail half-way.
bool ensureLoaded(tag_t tag) {
    PART_part* part = PART_ask_part_of_object(Ship::Kernel::Prototype(tag));
    return part && PART_is_fully_loaded(part);
}

}  // namespace

bool SHIP_UTILS_loadPartOfObject(tag_t tag) { return ensureLoaded(tag); }

bool SHIP_UTILS_loadPartOfObjectAndJournal(tag_t tag) { return ensureLoaded(tag); }

double SHIP_UTILS_EvaluateExpressionRHS(const EXP_expression* expression) {
    if (!expression) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No expression to evaluate.");
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) ERROR_raise(__FILE__, __LINE__, PART_ERR_INVALID_PART, "No work part to evaluate the expression in.");
    double value = 0.0;
    EXP_ask_value_of_exp_str(OM_ask_object_tag(work), EXP_ask_rhs(expression), &value);
    return value;
}

int SHIP_UTILS_destroy_builder_journalled(tag_t builder) {
    OM::Object* o = builder ? TAG_ask_pointer_of_tag(builder) : nullptr;
    return XJA_BUILDER_destroy(o);
}

void SHIP_UTILS_set_current_feature(FEATURE_RECORD* record) { g_currentFeature = record; }
FEATURE_RECORD* SHIP_UTILS_ask_current_feature() { return g_currentFeature; }

namespace Vemo {
namespace Ship {

int SHIP_UTILS_SetEnumTitlesByUStringVector(DIALOG_enumeration* enumeration, const std::vector<UString>& titles) {
    if (!enumeration || titles.empty()) return 1;
    // Dialogs take their texts in the locale's encoding; the converted copies
    // are ours to free.
    GarbageCollector converted;
    std::vector<const char*> localeTitles;
    localeTitles.reserve(titles.size());
    for (const UString& title : titles) {
        char* text = title.ToLocale();
        converted.AddPointer(text);
        localeTitles.push_back(text);
    }
    enumeration->SetMemberTitles(static_cast<int>(localeTitles.size()), localeTitles.data());
    return 0;
}

UString GetFileName(tag_t part) {
    PART_part* p = PartOfTag(part);
    // Without a product-data-management system the name is the file's leaf.
    return p ? PART_name_for_display(PART_ask_filename_of_part(p), 1) : UString();
}

FEATURE_RECORD* GetRootFeatureOfBody(tag_t tag) {
    if (!tag) return nullptr;
    tag_t body = Kernel::Prototype(tag);
    if (!body) return nullptr;
    PART_part* part = PART_ask_part_of_object(body);
    if (!part || !PART_is_fully_loaded(part)) return nullptr;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(body, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return nullptr;
    return FREC_ask_frec_of_object(body);
}

bool IsSolidBody(tag_t tag) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(tag, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return false;
    return IsAliveSolidBody(TOPOL_ask_kernel_entity(tag));
}

bool IsPartOrPartOccurrence(tag_t tag) {
    return tag && (OCC_is_part_occurrence(tag) || PartOfTag(tag));
}

}  // namespace Ship
}  // namespace Vemo
