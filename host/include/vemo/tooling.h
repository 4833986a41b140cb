// The tooling layer's associative parameter objects: a module that keeps
// parameter objects of its own kind (standard parts and the like) registers
// one callbacks object per parameter-object class, by class name, and the
// host calls it when something such an object depends on changes.
#pragma once
#include <memory>
#include <vector>

#include "vemo/feature_body.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Host codes of the tooling layer (block 780000..780999).
enum {
    TOOLING_ERR_BASE = 780000,
    TOOLING_ERR_NO_CLASS_NAME = 780001,  // a null or empty class name
    TOOLING_ERR_CLASS_TAKEN = 780002,    // the class already has other callbacks
    TOOLING_ERR_NOT_APO = 780008,        // a tag of no associative parameter object
    TOOLING_ERR_BAD_ORDINAL = 780009,    // a selection ordinal outside the object's slots
    TOOLING_ERR_UNSTORABLE = 780010,     // an object of no part cannot be referred to
    TOOLING_ERR_NOT_GROUP = 780011,      // a tag of no group of parameter objects
    TOOLING_ERR_PARAM_KIND = 780012      // an array parameter updated with values of another kind
};

namespace Vemo {
namespace Tooling {

// The callbacks of one class of associative parameter objects. The module
// owns the object; the host only keeps the pointer while it is registered.
class IAssoParamObjCallbacks {
public:
    virtual ~IAssoParamObjCallbacks();
    // The host's first call when an update reaches objects of the class; the
    // argument is the host's and may be ignored.
    virtual OM::UpdateResult OnUpdate(void* context) = 0;
    // An object that the parameter object `apo` depends on has changed.
    virtual void OnObjectChanged(tag_t apo, tag_t object) = 0;
};

// Registers the callbacks of the class. Registering the same object again
// changes nothing; other callbacks for a class that has some raise
// TOOLING_ERR_CLASS_TAKEN, a null or empty name TOOLING_ERR_NO_CLASS_NAME.
// Null callbacks remove the registration (a module does so when it unloads).
void APO_register_class_callbacks(const char* className, IAssoParamObjCallbacks* callbacks);
// The registered callbacks of the class, or null.
IAssoParamObjCallbacks* APO_ask_class_callbacks(const char* className);

// --- Associative parameter objects -----------------------------------------
// One object per placed part of a module's kind, kept in that part (saved,
// loaded and undone with it). It holds a classification (part type, sub-type
// and leaf type), five selected objects and two selected planes by ordinal,
// enumerated choices by index, a configuration attribute, numbered link
// references and named arrays of strings, objects or integers. References
// may name objects of other parts: such a reference reads NULL_TAG while the
// other part is not loaded, and a reference whose object was deleted reads
// NULL_TAG. Every setter logs for undo; every value set is returned
// unchanged by its getter until APO_FlushAllParams.
//
// During an update the host asks, for each object whose class has
// callbacks, which of its selected objects, planes and link references the
// update rebuilt (a record, its body, a face or edge of such a body, an
// occurrence of such a prototype): it calls the class's OnUpdate once, then
// OnObjectChanged(apo, object) for each, before the end-of-update callbacks.

constexpr int APO_NUM_SELECTIONS = 5;
constexpr int APO_NUM_PLANES = 2;
// The class of the ship module's standard parts.
constexpr const char* APO_SHIP_STD_PART_CLASS = "Ship Std Part";

enum AssoParamKind { APO_PARAM_STRING = 1, APO_PARAM_OBJECT = 2, APO_PARAM_INTEGER = 3 };

// A named array parameter as read back (one kind of values filled).
struct AssoParam {
    UString name;
    int kind = 0;
    std::vector<UString> strings;
    std::vector<tag_t> objects;  // NULL_TAG where the object is gone or not loaded
    std::vector<int> integers;
    int Length() const;
};

// An associative parameter object (a host object of the object manager).
class AssoParamObj {
public:
    virtual ~AssoParamObj();
    virtual tag_t Tag() const = 0;
    virtual UString ClassName() const = 0;
    // The named array parameter, or null when the object has none.
    virtual std::unique_ptr<AssoParam> GetParamByName(const char* name) const = 0;
    // The names of its array parameters, in the order they were first set.
    virtual std::vector<UString> GetParamNames() const = 0;
};

// The object of the tag; null for any other tag.
AssoParamObj* APO_ask_object(tag_t apo);
// Creates the part's object of the class (the part's existing one when it
// has one already; a part holds one).
tag_t APO_CreateAssocParamObj(PART_part* part, const char* className);
tag_t APO_CreateShipStdPartObj(PART_part* part);
// The part's object of the class, NULL_TAG when none.
tag_t APO_GetAssocParamObjInPart(const PART_part* part, const char* className);
tag_t APO_GetShipStdPartParamInPart(const PART_part* part);
// Every object of the part (of any class).
std::vector<tag_t> APO_ask_objects_in_part(const PART_part* part);
// Removes every stored value: classification, selections, planes, enums,
// configuration attribute, link references and array parameters.
void APO_FlushAllParams(tag_t apo);

// Classification texts; the getters return host memory (SM_free), null when
// none is set.
void APO_AddPartTypeParam(tag_t apo, const char* type);
void APO_AddSubPartTypeParam(tag_t apo, const char* subType);
void APO_AddSubSubPartTypeParam(tag_t apo, const char* leafType);
char* APO_GetPartTypeParam(tag_t apo);
char* APO_GetPartSubtypeParam(tag_t apo);
char* APO_GetPartSubSubtypeParam(tag_t apo);

// Selections by ordinal (0..4 objects, 0..1 planes; TOOLING_ERR_BAD_ORDINAL
// outside); NULL_TAG clears one. The getters give all slots in order.
void APO_AddSelectionObject(tag_t apo, int ordinal, tag_t object);
void APO_AddSelectionPlane(tag_t apo, int ordinal, tag_t plane);
std::vector<tag_t> APO_GetSelectionParam(tag_t apo);
std::vector<tag_t> APO_GetSelectionPlaneParam(tag_t apo);

// Enumerated choices by index (0 and up); null when none is set.
void APO_AddPartItemEnumParam(tag_t apo, int index, const char* value);
char* APO_GetPartItemEnumParam(tag_t apo, int index);
void APO_AddConfigAttribute1(tag_t apo, const char* value);
char* APO_GetConfigAttribute1(tag_t apo);
// Link features by number (0 and up); the getter lists them by number.
void APO_AddLinkRef(tag_t apo, int number, tag_t link);
std::vector<tag_t> APO_GetLinkRefParam(tag_t apo);

// Array parameters by name: the array is replaced by the values given.
// An existing array of another kind raises TOOLING_ERR_PARAM_KIND.
void APO_UpdateStringParam(tag_t apo, const char* name, const std::vector<UString>& values);
void APO_UpdateObjectParam(tag_t apo, const char* name, const std::vector<tag_t>& values);
void APO_UpdateIntegerParam(tag_t apo, const char* name, const std::vector<int>& values);

// Groups of parameter objects, kept in a part (the assembly that holds the
// placed parts); members may lie in other parts.
tag_t APO_CreateGroupInPart(PART_part* part);
// The part's group, NULL_TAG when none.
tag_t APO_GetStdPartGroup(const PART_part* part);
void APO_AddAssocParamObjToGroup(tag_t group, tag_t apo);
void APO_DeleteAssocParamObjFromGroup(tag_t group, tag_t apo);
// The loaded members (a member whose part is not loaded is left out).
std::vector<tag_t> APO_GetGroupMembers(tag_t group);
// Whether every member's part is loaded and the member still there.
bool APO_IsAllGroupMembersLoaded(tag_t group);

}  // namespace Tooling
}  // namespace Vemo

// Deletes the features (records of any part; null tags and tags of no
// record are skipped) with everything their deletion takes along; a group
// whose parameters allow it (FSET_parms::allow_delete_members) takes its
// members too. Returns the number of records deleted.
int TOOLING_delete_feature(int count, const tag_t* features);
