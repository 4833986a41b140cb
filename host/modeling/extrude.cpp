// Extrude parameters and the extrude data record.
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "modeling_internal.h"

namespace Vemo {

// Keeps an extrusion's section, direction and two limits in a parameter object, and turns limit
// texts into those limits. Creation runs in a fixed order: the texts are parsed into
// EXTRUDE_data_s, a feature record is made, then ExtrudeAccess writes the parameters and gives
// each limit an expression. Later edits go through the same ExtrudeAccess::update. The class id
// and attribute ids are shared globals that a static registrar fills at program start, so the
// class checks here rely on it having run.
int EXTRUDE_parmsClassId = 0;

EXTRUDE_parms::~EXTRUDE_parms() = default;
// Builds the object in storage the caller supplies; the size callback given at registration tells
// how much is needed.
OM::Object* EXTRUDE_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) EXTRUDE_parms(classId, context) : nullptr;
}

// Lets code treat the two limits as a pair: index 0 is the start, any other index the end.
struct ExtrudeAccess {
    static void registerClasses();
    static OM::AttributeId sectionId, directionId, typesId, startId, endId, startObjId, endObjId, flagsId, symId, endTypeId, endFlagsId;

    // Returns a reference to the pointer, so update can put a newly made expression straight into
    // the member.
    static EXP_expression*& distance(EXTRUDE_parms* p, int i) { return i == 0 ? p->m_startDistance : p->m_endDistance; }
    static tag_t& object(EXTRUDE_parms* p, int i) { return i == 0 ? p->m_startObject : p->m_endObject; }
    static int& type(EXTRUDE_parms* p, int i) { return i == 0 ? p->m_startType : p->m_endType; }
    static int& flags(EXTRUDE_parms* p, int i) { return i == 0 ? p->m_startFlags : p->m_endFlags; }

    // Writes without the OM__log call that update makes; it is used on a record that has just been
    // created.
    static void init(EXTRUDE_parms* p, tag_t section, const double direction[3]) {
        p->m_section = section;
        for (int i = 0; i < 3; ++i) p->m_direction[i] = direction[i];
    }
    static void limits(const EXTRUDE_parms* cp, EXTRUDE_limit_s out[2], bool* symmetric) {
        // The accessors take a non-const pointer; nothing is written through it here.
        auto* p = const_cast<EXTRUDE_parms*>(cp);
        for (int i = 0; i < 2; ++i) {
            out[i] = EXTRUDE_limit_s();
            out[i].type = type(p, i);
            out[i].distance = distance(p, i);
            // Other limit types also own an expression, which update sets to "0", so its text is
            // passed on for distances alone.
            if (out[i].distance && out[i].type == EXTRUDE_LIMIT_DISTANCE) out[i].distance_text = EXP_ask_rhs(out[i].distance);
            out[i].object = object(p, i);
            out[i].flags = flags(p, i);
        }
        if (symmetric) *symmetric = p->m_symmetric;
    }
    // Writes the first count limits, two at most. With count 1 the end limit stays as it was, but
    // the symmetric flag is still replaced.
    static void update(EXTRUDE_parms* p, int count, const EXTRUDE_limit_s* in, bool symmetric) {
        // The part comes from the owning record, so the parameters must already belong to one.
        PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(p->AskOwningRecord()));
        tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
        OM__log(p);
        for (int i = 0; i < count && i < 2; ++i) {
            type(p, i) = in[i].type;
            flags(p, i) = in[i].flags;
            // Changing to another limit type drops the old object, so no stale reference remains.
            object(p, i) = in[i].type == EXTRUDE_LIMIT_UNTIL_SELECTED ? in[i].object : NULL_TAG;
            // A distance with text "12.5" gives "12.5"; a distance with empty text, or a type such
            // as UNTIL_NEXT, gives "0".
            const char* text = in[i].type == EXTRUDE_LIMIT_DISTANCE && !in[i].distance_text.empty()
                                   ? in[i].distance_text.c_str()
                                   : "0";
            EXP_expression*& e = distance(p, i);
            // An existing expression is edited in place, so whatever refers to it keeps the same
            // object; one is created only when the limit has none.
            if (e) {
                EXP_edit_exp(partTag, e, text);
            } else {
                e = EXP_create_sys_exp_with_units_all_errors(partTag, text, UNIT_ask_default_unit_obj_for_measure(0));
            }
        }
        p->m_symmetric = symmetric;
    }
    static tag_t section(const EXTRUDE_parms* p) { return p->m_section; }
    static void direction(const EXTRUDE_parms* p, double d[3]) {
        for (int i = 0; i < 3; ++i) d[i] = p->m_direction[i];
    }
};

// typesId and flagsId belong to the start limit alone; the end limit has endTypeId and endFlagsId.
OM::AttributeId ExtrudeAccess::sectionId, ExtrudeAccess::directionId, ExtrudeAccess::typesId, ExtrudeAccess::startId,
    ExtrudeAccess::endId, ExtrudeAccess::startObjId, ExtrudeAccess::endObjId, ExtrudeAccess::flagsId,
    ExtrudeAccess::symId, ExtrudeAccess::endTypeId, ExtrudeAccess::endFlagsId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ExtrudeAccess::registerClasses() {
    {
        using OM::HostAttribute;
        // The upper 16 bits carry the element count, 3 for the direction's three doubles, and the
        // lower bits the element type.
        const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
        static const char* const expRef[] = {"Vemo::EXP_expression"};
        // Each row ties an id variable to a member's name, offset and type, so a renamed, retyped
        // or added member needs its row changed too.
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::sectionId, "m_section",
                          offsetof(EXTRUDE_parms, m_section), OM::OM_TYPE_TAG, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::directionId, "m_direction",
                          offsetof(EXTRUDE_parms, m_direction), point, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::typesId, "m_startType",
                          offsetof(EXTRUDE_parms, m_startType), OM::OM_TYPE_INTEGER, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::endTypeId, "m_endType",
                          offsetof(EXTRUDE_parms, m_endType), OM::OM_TYPE_INTEGER, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::startId, "m_startDistance",
                          offsetof(EXTRUDE_parms, m_startDistance), OM::OM_TYPE_OBJECT, 1, 0, expRef, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::endId, "m_endDistance",
                          offsetof(EXTRUDE_parms, m_endDistance), OM::OM_TYPE_OBJECT, 1, 0, expRef, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::startObjId, "m_startObject",
                          offsetof(EXTRUDE_parms, m_startObject), OM::OM_TYPE_TAG, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::endObjId, "m_endObject",
                          offsetof(EXTRUDE_parms, m_endObject), OM::OM_TYPE_TAG, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::flagsId, "m_startFlags",
                          offsetof(EXTRUDE_parms, m_startFlags), OM::OM_TYPE_INTEGER, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::endFlagsId, "m_endFlags",
                          offsetof(EXTRUDE_parms, m_endFlags), OM::OM_TYPE_INTEGER, 1),
            HostAttribute(&EXTRUDE_parmsClassId, &ExtrudeAccess::symId, "m_symmetric",
                          offsetof(EXTRUDE_parms, m_symmetric), OM::OM_TYPE_LOGICAL, 1),
        };
        // The count 11 is written by hand and must equal the number of rows in attrs.
        static OM::HostClassRegistration r("Vemo::EXTRUDE_parms", "Vemo::FEATURE_PARMS", &EXTRUDE_parmsClassId,
                                           OM::OM_CLASS_SUB_OBJECT, attrs, 11, &EXTRUDE_parms::Create,
                                           [](void*) -> unsigned int { return sizeof(EXTRUDE_parms); });
    }
}
#pragma GCC diagnostic pop

namespace {
struct ExtrudeRegistrar {
    ExtrudeRegistrar() { ExtrudeAccess::registerClasses(); }
} g_extrudeRegistrar;
}  // namespace

// Being a reference, the result shows the registered id even if it was taken before registration.
const OM::AttributeId& Modeling::ExtrusionDirectionAttribute() { return ExtrudeAccess::directionId; }

namespace {

std::string Trim(const std::string& s) {
    // Only spaces and tabs are stripped. For " 5 " both positions are 1 and the result is "5"; a
    // blank string gives an empty one.
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Reads one limit text; false for the symmetric keyword (start only).
bool ReadLimit(const std::string& raw, EXTRUDE_limit_s* limit, bool allowSymmetric) {
    std::string text = Trim(raw);
    *limit = EXTRUDE_limit_s();
    // The limit stays at its defaults here, and the caller fills it. In an end text the same word
    // goes on to be evaluated as a formula.
    if (allowSymmetric && text == "SYMMETRIC") return false;
    if (text == "UNTIL_NEXT") {
        limit->type = EXTRUDE_LIMIT_UNTIL_NEXT;
    } else if (text == "THROUGH_ALL") {
        limit->type = EXTRUDE_LIMIT_THROUGH_ALL;
    } else if (text.rfind("UNTIL_SELECTED", 0) == 0) {
        char* end = nullptr;
        // 14 is the length of "UNTIL_SELECTED", so "UNTIL_SELECTED 42" leaves "42".
        std::string rest = Trim(text.substr(14));
        unsigned long tag = std::strtoul(rest.c_str(), &end, 10);
        // Rejects a missing number, trailing characters as in "42x", zero, and a tag without a
        // live object.
        if (rest.empty() || *end || !tag || !TAG_ask_pointer_of_tag(static_cast<tag_t>(tag)))
            ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_BAD_LIMIT, "no live limit object in \"%s\"", text.c_str());
        limit->type = EXTRUDE_LIMIT_UNTIL_SELECTED;
        limit->object = static_cast<tag_t>(tag);
    } else {
        // The formula is evaluated only to check it. The value is dropped and the text kept, so
        // that update can make an expression from it.
        PART_part* work = CONTEXT_ask_work_part();
        double value = 0.0;
        bool ok = !text.empty() && work;
        try {
            ok = ok && EXP_ask_value_of_exp_str(OM_ask_object_tag(work), text.c_str(), &value) == 0;
        } catch (const Error::Exception&) {
            ok = false;  // the formula's own error says less than which limit it was
        }
        if (!ok)
            ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_BAD_LIMIT, "\"%s\" is no distance or limit", text.c_str());
        limit->type = EXTRUDE_LIMIT_DISTANCE;
        limit->distance_text = text;
    }
    return true;
}

// Gives null for a null record, one without parameters, or another class; subclasses such as sheet
// extrusions pass.
EXTRUDE_parms* ParmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? FREC_ask_parms_of_frec(record) : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), EXTRUDE_parmsClassId) ? static_cast<EXTRUDE_parms*>(p) : nullptr;
}

}  // namespace
}  // namespace Vemo

using Vemo::ExtrudeAccess;

void EXTRUDE_init_data(EXTRUDE_data_s* data) {
    *data = EXTRUDE_data_s();
    data->start_text = "0";
    data->end_text = "0";
    data->limits[0].distance_text = data->limits[1].distance_text = "0";
}

void EXTRUDE_read_data(EXTRUDE_data_s* data) {
    // Both texts are parsed into locals first, so an error in either leaves the caller's limits
    // unchanged.
    EXTRUDE_limit_s start, end;
    bool symmetric = !Vemo::ReadLimit(data->start_text, &start, true);
    Vemo::ReadLimit(data->end_text, &end, false);
    // "SYMMETRIC" with end "10" stores "10" for both limits and sets the flag. The start is not
    // negated here; the sheet extrusion does that when it sweeps, from -10 to 10.
    if (symmetric) start = end;
    data->limits[0] = start;
    data->limits[1] = end;
    data->symmetric = symmetric;
}

FEATURE_RECORD* EXTRUDE_create(tag_t section, const double direction[3], const char* startText, const char* endText) {
    return EXTRUDE_create_of_class(Vemo::EXTRUDE_parmsClassId, section, direction, startText, endText);
}

FEATURE_RECORD* EXTRUDE_create_of_class(int classId, tag_t section, const double direction[3], const char* startText,
                                        const char* endText) {
    if (!Vemo::OM::IsSubClass(classId, Vemo::EXTRUDE_parmsClassId))
        ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_NOT_EXTRUDE, "EXTRUDE_create: class %d is no extrusion", classId);
    EXTRUDE_data_s data;
    EXTRUDE_init_data(&data);
    data.start_text = startText ? startText : "0";
    data.end_text = endText ? endText : "0";
    // Parsing comes before the record is made, so a bad limit raises without leaving a record
    // behind.
    EXTRUDE_read_data(&data);
    PART_part* work = CONTEXT_ask_work_part();
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(PART_ask_cm_part_of_part_p(work), classId, &record);
    if (rc || !record) ERROR_raisef(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "EXTRUDE_create: no record");
    // The class check at the top is what lets this find extrude parameters, which the next two
    // calls use without a null test.
    auto* parms = Vemo::ParmsOf(record);
    ExtrudeAccess::init(parms, section, direction);
    ExtrudeAccess::update(parms, 2, data.limits, data.symmetric);
    // The record is neither included in the part nor applied yet; that is left to the caller.
    return record;
}

Vemo::EXTRUDE_parms* EXTRUDE_ask_parms(const FEATURE_RECORD* record) { return Vemo::ParmsOf(record); }
tag_t EXTRUDE_ask_section(const Vemo::EXTRUDE_parms* parms) { return parms ? ExtrudeAccess::section(parms) : NULL_TAG; }
// Unlike EXTRUDE_ask_section, this needs non-null parameters.
void EXTRUDE_ask_direction(const Vemo::EXTRUDE_parms* parms, double direction[3]) {
    ExtrudeAccess::direction(parms, direction);
}
// The parameters must not be null, but symmetric may be.
void EXTRUDE_ask_limits(const Vemo::EXTRUDE_parms* parms, EXTRUDE_limit_s limits[2], bool* symmetric) {
    ExtrudeAccess::limits(parms, limits, symmetric);
}
void EXTRUDE_update_limits(Vemo::EXTRUDE_parms* parms, int count, const EXTRUDE_limit_s* limits, bool symmetric) {
    if (!parms) ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_NOT_EXTRUDE, "EXTRUDE_update_limits: no parameters");
    ExtrudeAccess::update(parms, count, limits, symmetric);
}
