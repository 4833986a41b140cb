// The module's root object: what the host asks the ship module about feature
// records and groups, and the owner of the module's long-lived objects.
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/mfgcurves/Ship_ShellExpansion_method.h"
#include "vemo/attr.h"

namespace Vemo {
namespace Ship {

namespace {

// Title of the string attribute that marks a group as belonging to ship design, and also the value
// stored under it. SetShipLibraryAttr writes it and IsShipDesignFset looks for it, so changing the
// text cuts off groups marked earlier.
const char* const kShipLibrary = "ShipLibrary";

int rootClassNamed(const char* name) { return OM::OM_ask_class_id(name); }

}  // namespace

void ModuleRoot::SetContext(Context* context) { SetShipContext(context); }

bool ModuleRoot::IsShellExpansion(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    // The class is looked up by name at run time; an id of 0 counts as no such class and makes the
    // answer false before IsSubClass is asked.
    int shellExpansion = rootClassNamed("Vemo::Ship::ShellExpansion");
    return p && shellExpansion && OM::IsSubClass(p->GetClassId(), shellExpansion);
}

void ModuleRoot::UnparameterizeShellExpansionCurves(FEATURE_RECORD* record) {
    ShellExpansion_UnparameterizeCurves(record);
}

bool ModuleRoot::IsShipDesignSketch(FEATURE_RECORD* record) {
    if (!record) return false;
    // One marked group is enough, so a sketch that sits in several groups passes as soon as the
    // first marked one turns up.
    for (FEATURE_RECORD* group : FSET_ask_groups_of_frec(record))
        if (IsShipDesignFset(group)) return true;
    return false;
}

bool ModuleRoot::IsShipDesignFset(FEATURE_RECORD* record) {
    // The null and group tests come first, so the attribute is looked up on groups alone. Its
    // presence decides; its value is not read.
    return record && FSET_frec_is_a_group(record) &&
           Attr::HasUserAttribute(OM_ask_object_tag(record), kShipLibrary, Attr::TYPE_STRING);
}

bool ModuleRoot::IsShipDesignNameFset(FEATURE_RECORD* record) {
    if (!record || !FSET_frec_is_a_group(record)) return false;
    // Goes by the group's name and never looks at the library attribute, so a group can pass here
    // and fail IsShipDesignFset, or the reverse.
    for (const char* name : {"RAREVIRE_ENDCUT_LIB", "RAREVIRE_BRACKET_LIB", "RAREVIRE_WELDON_LIB", "RAREVIRE_CUTOUT_LIB"})
        if (FREC_compare_name_lc(record, name)) return true;
    return false;
}

void ModuleRoot::SetShipLibraryAttr(FEATURE_RECORD* record) {
    // Same conditions as in IsShipDesignFset, so the mark lands only on records that test can
    // accept. Other records are passed over silently.
    if (!record || !FSET_frec_is_a_group(record)) return;
    Attr::SetUserAttribute(OM_ask_object_tag(record), "", kShipLibrary, Attr::Value(UString(kShipLibrary)));
}

int ModuleRoot::GetMainDimensionsInformation(UString& gridId, SHIP_CSYS_s& csys, SHIP_frame_s** frames, int* count) {
    // This query and those below hand their arguments on untouched and return the utility's own
    // status, so the pointers must already suit that function.
    return SHIP_UTILS_GetMainDimensionsInformation(gridId, csys, frames, count);
}

int ModuleRoot::GetConceptModelItemInformation(UString& gridId, const UString& item, SHIP_CSYS_s& csys,
                                               SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetConceptModelItemInformation(gridId, item, csys, frames, count);
}

int ModuleRoot::GetLongitudinalYFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetLongitudinalYFramesInformation(gridId, frames, count);
}

int ModuleRoot::GetLongitudinalZFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetLongitudinalZFramesInformation(gridId, frames, count);
}

int ModuleRoot::GetDecksInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetDecksInformation(gridId, frames, count);
}

int ModuleRoot::GetBulkheadsInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetBulkheadsInformation(gridId, frames, count);
}

}  // namespace Ship
}  // namespace Vemo
