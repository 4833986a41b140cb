// The weld services' unjournalled automation interfaces, asked for by class
// name (Vemo::JAM::ClassInitializer::GetUnjournalledInterface):
// "Weld.WeldManager", which makes characteristics builders, and
// "Weld.CharacteristicsBuilder", through which one object's weld
// characteristics (its user attributes) are copied onto others. Calls
// through them are never journalled.
#pragma once
#include <vector>

#include "vemo/jam.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// One weld characteristic a kind of builder offers: its title, which is also
// the title of the user attribute it becomes on an object, and its options
// separated by "," ("" for a characteristic that takes any text).
struct WELD_characteristic_definition_s {
    Vemo::UString title;
    Vemo::UString options;
};

// Kinds of characteristics a builder copies.
enum { WELD_CHARACTERISTICS_USER_ATTRIBUTES = 54 };

// Host codes of the weld services (block 3650000..3650999).
enum {
    WELD_ERR_BASE = 3650000,
    WELD_ERR_NOT_A_BUILDER = 3650001,  // the tag is no characteristics builder
    WELD_ERR_BAD_KIND = 3650002,       // a kind of characteristics the builder does not copy
    WELD_ERR_NO_SOURCE = 3650003,      // copying without a live source object
    WELD_ERR_BAD_TITLE = 3650004,      // a characteristic the builder's kind does not define
    WELD_ERR_BAD_OPTION = 3650005,     // a value that is none of the characteristic's options
    WELD_ERR_NO_OBJECT = 3650006       // applying characteristics to a tag that names no object
};

namespace Vemo {
namespace JAM {

class WeldManager_Interface : public IJAInterface {
public:
    // A new characteristics builder (an object of the part, never saved);
    // `weld` the weld feature it edits (NULL_TAG for none) and `kind` what it
    // is made for: 54 (editing welds), 57 to 64 and 66 (the weld-feature
    // kinds of the basic-design features). The caller deletes it
    // (UPDATE_log_object_to_delete). Raises PART_ERR_INVALID_PART for a
    // missing part and WELD_ERR_BAD_KIND for another kind.
    virtual tag_t CreateCharacteristicsBuilder(tag_t part, tag_t weld, int kind) = 0;
    // The characteristics the builders of a kind offer, in the host's order.
    // Raises WELD_ERR_BAD_KIND for a kind no builder is made for.
    virtual std::vector<WELD_characteristic_definition_s> AskCharacteristicDefinitions(int kind) = 0;

protected:
    ~WeldManager_Interface() = default;
};

class CharacteristicsBuilder_Interface : public IJAInterface {
public:
    // The objects whose characteristics are compared with the source's.
    virtual void SetEditObjects(tag_t builder, int count, const tag_t* objects) = 0;
    virtual void SetSourceObject(tag_t builder, tag_t source) = 0;
    // Whether every edit object carries the source's characteristics of
    // that kind already, with the same values (true for no edit objects).
    virtual bool AreCharacteristicsEqual(tag_t builder, int kind) = 0;
    // The objects that receive the copies.
    virtual void SetDestinationObjects(tag_t builder, int count, const tag_t* objects) = 0;
    // Copies the source's characteristics of that kind onto every
    // destination, replacing those of the same title and type.
    virtual void CopyCharacteristics(tag_t builder, int kind) = 0;
    // The value the builder gives a characteristic of its kind ("" for none;
    // an empty value clears it). Raises WELD_ERR_BAD_TITLE for a title its
    // kind does not define and WELD_ERR_BAD_OPTION for a value that is none
    // of the characteristic's options (when it has options).
    virtual void SetCharacteristic(tag_t builder, const char* title, const char* value) = 0;
    virtual Vemo::UString AskCharacteristic(tag_t builder, const char* title) = 0;
    // Assigns the builder's characteristics that have values to every
    // object: a user attribute of string type per characteristic, titled as
    // it is, in the category "Weld Characteristics". Tags of 0 are passed
    // over; a tag that names no object raises WELD_ERR_NO_OBJECT before
    // anything is written.
    virtual void ApplyCharacteristics(tag_t builder, int count, const tag_t* objects) = 0;
    // The edges the builder's weld runs along (a placed part's weld edges),
    // replacing those it had; tags of 0 are passed over. A tag that is no
    // edge raises WELD_ERR_NO_OBJECT before anything changes.
    virtual void SetWeldEdges(tag_t builder, int count, const tag_t* edges) = 0;
    virtual std::vector<tag_t> AskWeldEdges(tag_t builder) = 0;

protected:
    ~CharacteristicsBuilder_Interface() = default;
};

}  // namespace JAM
namespace Weld {

// The weld attribute of that title on an object (an occurrence answers for
// its prototype) as text: a string attribute's text, or an integer's or
// real's value written out; false, `value` untouched, when the object has no
// attribute of that title or is no object.
bool AskWeldAttribute(tag_t object, const char* title, Vemo::UString* value);

// A weld joint: a curve whose weld attribute "Weld_Type" is "Joint" (any
// case), made by a feature of the joint's part.
class Joint {
public:
    // Makes sure the part that owns the joint (its prototype) is fully
    // loaded; true when it is. False for a null or dead tag, an object of no
    // part, or a part whose file cannot be read (left partly loaded).
    static bool EnsurePartFullyLoaded(tag_t joint);
};

}  // namespace Weld
}  // namespace Vemo
