// Knowledge links: how host objects belong to rule instances. A link has a
// name (the rule path it stands for), a kind, the host object it holds (which
// a converter may clear to take the object over) and the instance. Links are
// object-manager objects of the instance's part, stored and undone with it;
// an object has at most one link.
//
// Rule-language features: feature records whose parameters are the host's
// ZR_feature_parms, linked to the instance that drives them. Modules convert
// them into native features through the conversion functions they register
// per rule class.
#pragma once
#include <string>
#include <vector>

#include "vemo/feature.h"
#include "vemo/rule.h"

namespace Vemo {

class KLINK : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    KLINK(int classId, void* context) : TaggedObject(classId, context) {}
    ~KLINK() override;

private:
    friend struct KlinkAccess;
    OM::Utf8String m_name;
    tag_t m_object = NULL_TAG;    // two-way
    tag_t m_instance = NULL_TAG;  // two-way
    int m_kind = 0;
    int m_createMode = 0;
};

// The parameters of a rule-language feature. It builds no body of its own.
class ZR_feature_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    ZR_feature_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~ZR_feature_parms() override;
};

extern int KLINKClassId;
extern int ZR_feature_parmsClassId;

}  // namespace Vemo

using Vemo::KLINK;

// Kinds of links: a plain reference to a host object, and the objects a rule
// made or took over (feature, datum plane feature, line, coordinate system,
// expression).
enum {
    KLINK_KIND_HOST_POINTER = 1,
    KLINK_KIND_FEATURE = 2,
    KLINK_KIND_DATUM_PLANE = 3,
    KLINK_KIND_LINE = 4,
    KLINK_KIND_CSYS = 5,
    KLINK_KIND_EXPRESSION = 6
};
// How the object came to the link: made by the rule, or adopted.
enum { KLINK_CREATE_MODE_CREATED = 0, KLINK_CREATE_MODE_ADOPTED = 1 };

// Links the object to the instance (in the instance's part). Raises
// ERROR_INVALID_ARGUMENT for an object of another part, KBL_ERR_WRONG_KIND
// for an object that has a link already and ERROR_NULL_PTR for no instance.
KLINK* KLINK_create(Vemo::IM::Instance* instance, const char* name, int kind, tag_t object, int createMode);
// The link that holds the object (null when none).
KLINK* KLINK_ask_klink_of_object(tag_t object);
const char* KLINK_ask_name(const KLINK* link);
int KLINK_ask_kind(const KLINK* link);
bool KLINK_is_host_pointer(const KLINK* link);
int KLINK_ask_create_mode(const KLINK* link);
// The link's object (NULL_TAG once cleared or deleted).
tag_t KLINK_ask_object(const KLINK* link);
// The link lets go of its object (a converter takes it over).
void KLINK_clear_object(KLINK* link);
// The instance (null when it is gone).
Vemo::IM::Instance* KLINK_ask_instance(const KLINK* link);
// The links of an instance, in the order they were made.
std::vector<KLINK*> KLINK_ask_links_of_instance(const Vemo::IM::Instance* instance);
// The external host object an object stands for: the object of a link tag;
// NULL_TAG for anything else.
tag_t KLINK_ask_external_zan_object(tag_t object);
// The object the knowledge layer adopts for a tag: the live object of a part;
// null for tag 0, a dead tag or an object of no part.
Vemo::OM::Object* KLINK_ask_object_to_adopt(tag_t tag);
// The value of a rule of the link's instance (vemo/rule.h conventions).
int KLINK_ask_value_of_rule(const KLINK* link, const char* rule, ZRK_value_s** value);
// Deletes the link of the object: it is no longer the rule language's.
void KLINK_detach_object(tag_t object);

// Entity types: every live object of a part is a modelling entity, except
// the rule language's own objects (instances, their managers and links).
enum { ES_ENTITY_TYPE_MODEL = 68 };
// ES_ENTITY_TYPE_MODEL, or 0 for tag 0, a dead tag, an object of no part or
// a rule-language object.
int ES_ask_entity_type(tag_t object);

// ---- Rule-language features -------------------------------------------------------
// A new feature record of the part with ZR_feature_parms, linked to the
// instance (a link of kind KLINK_KIND_FEATURE named after the instance's
// chain), included in the history.
FEATURE_RECORD* ZR_create_feature(CM_part* part, Vemo::IM::Instance* instance);
// Whether the record's parameters are rule-language parameters.
bool ZR_is_rule_feature(const FEATURE_RECORD* record);
// The instance that drives the object (through its link), or null.
Vemo::IM::Instance* ZR_ask_instance_of_object(tag_t object);

// ---- Conversion functions ------------------------------------------------------------
// What converts the features of a rule class into native features: called
// with the record being converted and the host's option.
typedef int (*KBL_conversion_fn_t)(FEATURE_RECORD* record, int option);
// Registers the function of a rule class (letter case ignored; a second
// registration replaces the first).
void KBL_register_conversion_function(const char* ruleClass, KBL_conversion_fn_t fn);
KBL_conversion_fn_t KBL_ask_conversion_function(const char* ruleClass);
// Runs the conversion of the instance a chain names in the part: the
// function registered for its class with the record the instance drives.
// 0 without a function or a record; the function's code otherwise, with the
// message it set (KBL_set_error) or else the code's text in the engine's
// error state; an engine code for an unknown chain.
int KBL_convert_instance(tag_t part, const char* chain, int option);
