#include "ship/no/ind/core/ship_utils_parts.h"

#include "ship/no/ind/core/Ship_GarbageCollector.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/dialog.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/jam.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/pdm.h"

using namespace Vemo;

namespace {

FEATURE_RECORD* g_currentFeature = nullptr;

// The part owning an object (a part owns itself; an occurrence stands for its
// prototype).
PART_part* owningPart(tag_t tag) { return tag ? PART_ask_part_of_object(Ship::Kernel::Prototype(tag)) : nullptr; }

// The host's load status is released on every path out of a load.
struct LoadStatusRelease {
    PART_load_status_s status;
    ~LoadStatusRelease() { PART_free_load_status(&status); }
};

// Releases the automation load-status object, through the journalled
// interface so that a replay releases it too.
struct LoadStatusDispose {
    tag_t status;
    ~LoadStatusDispose() {
        if (!status) return;
        // Called while a failure may be leaving: a failed release is reported,
        // never thrown.
        try {
            JAM::ProgramCall dispose(status);
            if (int code = JAM::CallMember("PartLoadStatus", 0, "Dispose", dispose, true))
                ERROR_raise(__FILE__, __LINE__, code, "The part load status could not be released.");
        } catch (Error::Exception& e) {
            ERROR_report(e);
        }
    }
};

// A failed load is one whose status says so and whose first part has a code:
// the host can flag a failure in other parts of a load.
int failureCode(bool failed, int firstCode) { return failed ? firstCode : 0; }

}  // namespace

namespace Vemo {
namespace Ship {

int LoadPartFully(PART_part* part) {
    if (!part || PART_is_fully_loaded(part)) return 0;
    LoadStatusRelease load;
    PART_ensure_parts_fully_loaded(1, &part, &load.status);
    return failureCode(load.status.failed, load.status.n_parts > 0 ? load.status.statuses[0] : 0);
}

}  // namespace Ship
}  // namespace Vemo

bool SHIP_UTILS_loadPartOfObject(tag_t tag) {
    PART_part* part = owningPart(tag);
    return part && Ship::LoadPartFully(part) == 0;
}

bool SHIP_UTILS_loadPartOfObjectAndJournal(tag_t tag) {
    PART_part* part = owningPart(tag);
    if (!part) return false;
    if (PART_is_fully_loaded(part)) return true;
    JAM::ProgramCall load(OM_ask_object_tag(part));
    Ship::CallAutomationMember("BasePart", 0, "LoadFully", load, true);
    LoadStatusDispose status{*load.Out<tag_t>(0)};
    // Reading the status is no action a replay needs: unjournalled.
    JAM::ProgramCall failed(status.status), count(status.status);
    Ship::CallAutomationMember("PartLoadStatus", 1, "Failed", failed, false);
    Ship::CallAutomationMember("PartLoadStatus", 1, "NumberOfParts", count, false);
    int firstCode = 0;
    if (*count.Out<int>(0) > 0) {
        JAM::ProgramCall code(status.status);
        code.AddInt(0);
        Ship::CallAutomationMember("PartLoadStatus", 0, "GetStatusCode", code, false);
        firstCode = *code.Out<int>(1);
    }
    return failureCode(*failed.Out<bool>(0), firstCode) == 0;
}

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
