// The weld services' unjournalled interfaces: characteristics builders that
// copy one object's user attributes onto others.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "jam_internal.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/weld.h"

namespace Vemo {
namespace {

const char* const kWeldSource = "host/jam/jam_weld";

// Lives for one copying pass and is never saved.
class WeldCharacteristicsBuilder : public OM::TaggedObject {
public:
    tag_t m_weld = NULL_TAG;
    // Chosen at creation, it decides which titles and options SetCharacteristic accepts. It is
    // separate from the kind passed to CopyCharacteristics and AreCharacteristicsEqual, which must
    // be the user attributes.
    int m_kind = 0;
    tag_t m_source = NULL_TAG;
    // Three separate lists: AreCharacteristicsEqual compares the edit objects with the source,
    // CopyCharacteristics writes to the destinations, and the weld edges are only stored and
    // handed back.
    std::vector<tag_t> m_edit;
    std::vector<tag_t> m_destinations;
    std::vector<tag_t> m_weldEdges;
    // The characteristics given a value, in the order first set.
    std::vector<std::pair<std::string, std::string>> m_values;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) WeldCharacteristicsBuilder(classId, context) : nullptr;
    }

protected:
    WeldCharacteristicsBuilder(int classId, void* context) : TaggedObject(classId, context) {}
};
// Used both to create builders and, in weldBuilderOf, to recognise them.
int g_weldBuilderClassId = 0;
OM::HostClassRegistration g_weldBuilderClass("Vemo::Weld::CharacteristicsBuilder", "Vemo::OM::TaggedObject",
                                             &g_weldBuilderClassId, 0, nullptr, 0, &WeldCharacteristicsBuilder::Create,
                                             [](void*) -> unsigned int { return sizeof(WeldCharacteristicsBuilder); });

const ERROR_table_entry_s kWeldErrors[] = {
    {WELD_ERR_NOT_A_BUILDER, "The object is no weld characteristics builder."},
    {WELD_ERR_BAD_KIND, "The weld characteristics builder does not copy characteristics of that kind."},
    {WELD_ERR_NO_SOURCE, "The weld characteristics builder has no source object."},
    {WELD_ERR_BAD_TITLE, "The weld characteristics builder has no characteristic of that title."},
    {WELD_ERR_BAD_OPTION, "The value is not one of the weld characteristic's options."},
    {WELD_ERR_NO_OBJECT, "Weld characteristics cannot be assigned to an object that does not exist."},
    {0, nullptr}};
struct ErrorRegistrar {
    // Ties the table to the 1000 codes from WELD_ERR_BASE during static initialization. The entry
    // with code 0 and a null text ends the table.
    ErrorRegistrar() { ERROR_register_decoder_fn(WELD_ERR_BASE, 1000, ERROR_decode_in_table, kWeldErrors); }
} g_errors;

// Guards copying and comparing, which work on user attributes alone. checkFeatureKind below is the
// wider test, for what a builder may be made for.
void checkKind(int kind) {
    if (kind != WELD_CHARACTERISTICS_USER_ATTRIBUTES)
        ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_BAD_KIND, "Characteristics of kind %d cannot be copied.", kind);
}

// The weld-feature kinds a characteristics builder is made for: editing
// welds (54), the plate systems (57 hull, 58 plate system and deck, 59 and 60
// transverse and longitudinal bulkheads, 61 generic), stiffener systems (62),
// edge reinforcements (63), seams (64) and other basic-design features (66).
void checkFeatureKind(int kind) {
    const bool known = kind == WELD_CHARACTERISTICS_USER_ATTRIBUTES || (kind >= 57 && kind <= 64) || kind == 66;
    if (!known)
        ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_BAD_KIND, "No weld characteristics builder is made for kind %d.",
                     kind);
}

// The characteristics of each kind of builder: joints between plates
// (the plate systems, seams and the editing of their welds), fillet welds of
// profiles on plates (stiffener systems and edge reinforcements), and the
// few that other basic-design features carry.
std::vector<WELD_characteristic_definition_s> definitionsOf(int kind) {
    // Checked first because the last return takes whatever is left: once unknown kinds have
    // raised, that is the user attribute kind, 57 to 61 and 64.
    checkFeatureKind(kind);
    // The options are one list separated by commas, and an empty list means that any text will do.
    // Spaces after the commas would become part of the options, since splitOptions does not trim
    // and SetCharacteristic compares exactly.
    auto row = [](const char* title, const char* options) {
        return WELD_characteristic_definition_s{UString(title), UString(options)};
    };
    if (kind == 62 || kind == 63)
        return {row("Weld Process", "Manual,Semi-automatic,Automatic"),
                row("Fillet Type", "Continuous,Intermittent,Chain,Staggered"), row("Throat Thickness", ""),
                row("Inspection", "Visual,Magnetic Particle,Ultrasonic"), row("Comment", "")};
    if (kind == 66) return {row("Weld Process", "Manual,Semi-automatic,Automatic"), row("Comment", "")};
    return {row("Weld Process", "Manual,Semi-automatic,Automatic"), row("Edge Preparation", "None,I,V,X,K,Y"),
            row("Weld Position", "Flat,Horizontal,Vertical,Overhead"), row("Root Gap", ""),
            row("Inspection", "Visual,Ultrasonic,Radiographic"), row("Comment", "")};
}

// For "None,I,V" the first comma is at 4, giving "None" and start 5; the next is at 6, giving "I"
// and start 7; no further comma is found, so the rest, "V", ends the loop. An empty string gives
// an empty list, not a list with one empty option, and SetCharacteristic relies on that to let
// free text through.
std::vector<std::string> splitOptions(const std::string& options) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (!options.empty()) {
        const std::string::size_type comma = options.find(',', start);
        out.push_back(options.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Every method of the CharacteristicsBuilder interface reaches its builder through here. The class
// id must match exactly, which is what makes the static_cast below valid.
WeldCharacteristicsBuilder* weldBuilderOf(tag_t tag) {
    OM::Object* o = OM::TAG_ask_pointer_of_tag(tag);
    if (!o || o->GetClassId() != g_weldBuilderClassId)
        ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_NOT_A_BUILDER, "Tag %u is no weld characteristics builder.", tag);
    return static_cast<WeldCharacteristicsBuilder*>(o);
}

// A null array or a count of zero or less gives an empty list, so the setters that use it can also
// clear what was set before. Null tags are copied along and left to the callers.
std::vector<tag_t> weldListOf(int count, const tag_t* objects) {
    std::vector<tag_t> out;
    for (int i = 0; objects && i < count; ++i) out.push_back(objects[i]);
    return out;
}

// Values are equal only if type, text, integer, real and unit all agree. Reals are compared
// exactly, without a tolerance.
bool sameValue(const Attr::Value& a, const Attr::Value& b) {
    return a.GetType() == b.GetType() && a.GetString() == b.GetString() && a.GetInteger() == b.GetInteger() &&
           a.GetReal() == b.GetReal() && a.GetUnit() == b.GetUnit();
}

class WeldManager final : public JAM::WeldManager_Interface {
public:
    tag_t CreateCharacteristicsBuilder(tag_t part, tag_t weld, int kind) override {
        // The cast gives null both for a tag without an object and for an object that is no part,
        // so one test covers the two.
        auto* p = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part));
        if (!p)
            ERROR_raise(kWeldSource, __LINE__, PART_ERR_INVALID_PART, "No part for the weld characteristics builder.");
        // Comes before the builder is made, so a refused kind leaves no object behind.
        checkFeatureKind(kind);
        OM::PartitionScope scope(PART_ask_partition(p));
        auto* b = static_cast<WeldCharacteristicsBuilder*>(OM_create_object(g_weldBuilderClassId));
        b->m_weld = weld;
        b->m_kind = kind;
        return OM_ask_object_tag(b);
    }
    std::vector<WELD_characteristic_definition_s> AskCharacteristicDefinitions(int kind) override {
        return definitionsOf(kind);
    }
};

// Holds no data itself: everything set is kept in the tagged builder, so the one static instance
// can serve any number of builders.
class CharacteristicsBuilder final : public JAM::CharacteristicsBuilder_Interface {
public:
    void SetEditObjects(tag_t builder, int count, const tag_t* objects) override {
        weldBuilderOf(builder)->m_edit = weldListOf(count, objects);
    }
    void SetSourceObject(tag_t builder, tag_t source) override { weldBuilderOf(builder)->m_source = source; }
    // The comparison runs one way: each edit object must have every attribute of the source, but
    // may have more. If the source has Colour "red", an object with Colour "red" and Size 5 counts
    // as equal.
    bool AreCharacteristicsEqual(tag_t builder, int kind) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        checkKind(kind);
        // With no source there is nothing to compare against, so the answer is true only when
        // there are no edit objects either.
        if (!OM::TAG_ask_pointer_of_tag(b->m_source)) return b->m_edit.empty();
        const std::vector<Attr::UserAttribute> wanted = Attr::GetUserAttributes(b->m_source);
        for (tag_t object : b->m_edit)
            for (const Attr::UserAttribute& a : wanted) {
                Attr::UserAttribute has;
                // The lookup asks for the title and the source's type together, so the same title
                // held only under another type counts as missing.
                if (!Attr::GetUserAttribute(object, a.title.utf8_str(), a.value.GetType(), &has) ||
                    !sameValue(has.value, a.value))
                    return false;
            }
        return true;
    }
    void SetDestinationObjects(tag_t builder, int count, const tag_t* objects) override {
        weldBuilderOf(builder)->m_destinations = weldListOf(count, objects);
    }
    void CopyCharacteristics(tag_t builder, int kind) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        checkKind(kind);
        // Looking up the object rather than testing the tag for null catches both a source that
        // was never set and one that is gone.
        if (!OM::TAG_ask_pointer_of_tag(b->m_source))
            ERROR_raise(kWeldSource, __LINE__, WELD_ERR_NO_SOURCE, nullptr);
        for (tag_t object : b->m_destinations) Attr_CopyUserAttributes(b->m_source, object);
    }
    // Checks the title and the value against the definitions for the builder's kind and raises
    // before anything is stored. An empty or null value removes the characteristic, so it skips
    // the options test.
    void SetCharacteristic(tag_t builder, const char* title, const char* value) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        const std::string name = title ? title : "", text = value ? value : "";
        const WELD_characteristic_definition_s* found = nullptr;
        // Kept in a local variable because found points into it and is used until the option check
        // is done.
        const std::vector<WELD_characteristic_definition_s> definitions = definitionsOf(b->m_kind);
        for (const WELD_characteristic_definition_s& d : definitions)
            if (d.title.str() == name) found = &d;
        if (!found)
            ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_BAD_TITLE,
                         "Weld characteristics of kind %d have no characteristic \"%s\".", b->m_kind, name.c_str());
        const std::vector<std::string> options = splitOptions(found->options.str());
        if (!text.empty() && !options.empty() && std::find(options.begin(), options.end(), text) == options.end())
            ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_BAD_OPTION, "\"%s\" is none of the options \"%s\" of \"%s\".",
                         text.c_str(), found->options.utf8_str(), name.c_str());
        auto it = std::find_if(b->m_values.begin(), b->m_values.end(), [&](const auto& v) { return v.first == name; });
        if (text.empty()) {
            if (it != b->m_values.end()) b->m_values.erase(it);
        } else if (it != b->m_values.end()) {
            // Replacing in place keeps the order of first setting. After Root Gap, Comment and
            // Root Gap again, Root Gap still comes first; removed and then set anew, it would go
            // to the end.
            it->second = text;
        } else {
            b->m_values.emplace_back(name, text);
        }
    }
    // A title that was not set, one the kind does not know and a null title all give an empty
    // text; nothing is raised as it is in SetCharacteristic.
    UString AskCharacteristic(tag_t builder, const char* title) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        for (const auto& [name, value] : b->m_values)
            if (title && name == title) return UString(value);
        return UString("");
    }
    void ApplyCharacteristics(tag_t builder, int count, const tag_t* objects) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        const std::vector<tag_t> targets = weldListOf(count, objects);
        // A first pass over all targets, so that a bad tag raises before any object has been given
        // an attribute. Null tags are allowed and skipped in both passes.
        for (tag_t object : targets)
            if (object && !OM::TAG_ask_pointer_of_tag(object))
                ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_NO_OBJECT, "Tag %u names no object.", object);
        for (tag_t object : targets) {
            if (!object) continue;
            // Each value is written as text, even one that looks like a number, such as a Root Gap
            // of "3".
            for (const auto& [name, value] : b->m_values)
                Attr::SetUserAttribute(object, "Weld Characteristics", name.c_str(), Attr::Value(UString(value)));
        }
    }
    void SetWeldEdges(tag_t builder, int count, const tag_t* edges) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        // Collected apart and moved into the builder only at the end, so an object that is no edge
        // leaves the former list in place.
        std::vector<tag_t> kept;
        for (tag_t edge : weldListOf(count, edges)) {
            if (!edge) continue;
            // The type is asked of the prototype, but the tag kept is the one passed in, so an
            // occurrence stays an occurrence in the list.
            const tag_t prototype = OCC_is_occurrence(edge) ? OCC_ask_prototype(edge) : edge;
            // Set to zero because the call that fills them is skipped when the prototype is
            // missing, and the test below still reads them.
            int type = 0, subtype = 0;
            if (prototype && OM::TAG_ask_pointer_of_tag(prototype)) OBJ_ask_type_and_subtype(prototype, &type, &subtype);
            if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_EDGE)
                ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_NO_OBJECT, "Tag %u is no edge.", edge);
            kept.push_back(edge);
        }
        b->m_weldEdges = std::move(kept);
    }
    std::vector<tag_t> AskWeldEdges(tag_t builder) override { return weldBuilderOf(builder)->m_weldEdges; }
};

}  // namespace

namespace JAM {
namespace Internal {
// Registered when interfaces are first asked for, as the host's other
// interfaces are.
void EnsureWeldInterfaces() {
    // Made and registered at the first call only. They must be static because the initializers are
    // handed their addresses.
    static WeldManager manager;
    static CharacteristicsBuilder builder;
    static const ClassInitializer managerClass("Weld.WeldManager", nullptr, &manager);
    static const ClassInitializer builderClass("Weld.CharacteristicsBuilder", nullptr, &builder);
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo

namespace Vemo {
namespace Weld {

// Looks for the title as a string, then as an integer, then as a real, and gives the first one
// found as text; a string therefore wins over a number of the same title. A null value only asks
// whether the attribute exists, and when the answer is false the caller's text is left unchanged.
bool AskWeldAttribute(tag_t object, const char* title, UString* value) {
    if (!object || !title || !OM::TAG_ask_pointer_of_tag(object)) return false;
    // For an occurrence the attributes are read from its prototype, not from the occurrence
    // itself.
    const tag_t prototype = OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
    Attr::UserAttribute found;
    if (Attr::GetUserAttribute(prototype, title, Attr::TYPE_STRING, &found)) {
        if (value) *value = found.value.GetString();
        return true;
    }
    if (Attr::GetUserAttribute(prototype, title, Attr::TYPE_INTEGER, &found)) {
        if (value) *value = UString(std::to_string(found.value.GetInteger()));
        return true;
    }
    if (Attr::GetUserAttribute(prototype, title, Attr::TYPE_REAL, &found)) {
        char text[64];
        // Fifteen significant digits keep short decimals short: 0.1 comes out as "0.1", where
        // seventeen digits would give 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.15g", found.value.GetReal());
        if (value) *value = UString(text);
        return true;
    }
    return false;
}

// Answers whether the part that holds the joint's prototype is fully loaded, loading it if need
// be. A null tag, a missing object or an object without a part gives false.
bool Joint::EnsurePartFullyLoaded(tag_t joint) {
    if (!joint || !OM::TAG_ask_pointer_of_tag(joint)) return false;
    const tag_t prototype = OCC_is_occurrence(joint) ? OCC_ask_prototype(joint) : joint;
    PART_part* part = PART_ask_part_of_object(prototype);
    if (!part) return false;
    if (PART_is_fully_loaded(part)) return true;
    PART_load_status_s status{};
    PART_ensure_parts_fully_loaded(1, &part, &status);
    PART_free_load_status(&status);
    // The part is asked again after the load, so a load that did not succeed shows as false. The
    // load status is not consulted, only freed.
    return PART_is_fully_loaded(part);
}

}  // namespace Weld
}  // namespace Vemo
