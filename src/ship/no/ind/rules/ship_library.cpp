// Template part, records and their queries, feature-set names.
#include "ship/no/ind/rules/ship_library.h"

#include <cmath>
#include <cstring>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"

using Vemo::UString;

namespace Vemo {
namespace Ship {
namespace Library {

namespace {

// The first loaded part below the root part marked as the template part.
PART_part* TemplatePart() {
    // Without a root part there is no template. The root itself is passed over even if it carries
    // the mark, and among several marked parts the order of the loaded parts decides.
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root) return nullptr;
    for (PART_part* p : PART_ask_loaded_parts()) {
        if (p == root || !ASSY_is_in_assembly(p, root)) continue;
        if (SHIP_UTILS_zantag_has_attribute_value(OM_ask_object_tag(p), "MK_PART_TYPE", "LIB_PART")) return p;
    }
    return nullptr;
}

}  // namespace

// The constructor switches to the template and remembers where the user was. m_template is read
// after the switch, so without a template part it equals m_previous and ToUser and ToTemplate lead
// to the same place.
TemplateScope::TemplateScope() : m_previous(SHIP_LIBRARY_set_lib_template_as_work_occ()) {
    m_template = CONTEXT_ask_work_occ();
}
// Restoring in the destructor lets the queries below return early without losing the user's work
// occurrence.
TemplateScope::~TemplateScope() { CONTEXT_set_work_occ_quiet(m_previous); }
void TemplateScope::ToUser() const { CONTEXT_set_work_occ_quiet(m_previous); }
void TemplateScope::ToTemplate() const { CONTEXT_set_work_occ_quiet(m_template); }

// Kinds are compared only after strip_owner, here and in the helpers that follow; a direct
// comparison with v->kind could miss.
bool IsList(const ZRK_value_s* v) { return v && strip_owner(v->kind) == ZRK_KIND_LIST; }
bool IsString(const ZRK_value_s* v) { return v && strip_owner(v->kind) == ZRK_KIND_STRING; }
bool IsNumber(const ZRK_value_s* v) {
    return v && (strip_owner(v->kind) == ZRK_KIND_NUMBER || strip_owner(v->kind) == ZRK_KIND_INTEGER);
}
// Checks neither null nor kind: call IsNumber first, or the wrong payload member is read.
double NumberOf(const ZRK_value_s* v) {
    return strip_owner(v->kind) == ZRK_KIND_INTEGER ? v->payload.integer : v->payload.number;
}
// The value must be a string, as IsString tells; a null text reads as "", so the result can go
// straight to strcmp.
const char* StringOf(const ZRK_value_s* v) { return v->payload.string ? v->payload.string : ""; }

bool PointOf(const ZRK_value_s* v, double p[3]) {
    if (!v) return false;
    const int kind = strip_owner(v->kind);
    if (kind == ZRK_KIND_POINT || kind == ZRK_KIND_VECTOR) {
        for (int i = 0; i < 3; ++i) p[i] = v->payload.coords[i];
        return true;
    }
    // A plain list is accepted as a point only with exactly three elements, which also keeps
    // p[i++] within bounds.
    if (kind != ZRK_KIND_LIST || KBL_list_length(v->payload.list) != 3) return false;
    int i = 0;
    for (ZRK_list_s* w = v->payload.list; w; w = w->next) {
        // When a later element is not a number, p already holds the earlier ones; use p only after
        // true.
        if (!IsNumber(&w->value)) return false;
        p[i++] = NumberOf(&w->value);
    }
    return true;
}

namespace {

// "CutoutLib" gives "root:orvo_ship_template_lib:CutoutLib:", and a null library leaves the name
// empty. The caller frees the text with TEXT_free.
TEXT_p_t KindListChain(const char* library) {
    return TEXT_create((std::string("root:orvo_ship_template_lib:") + (library ? library : "") + ":").c_str());
}

}  // namespace

bool EvaluateKindList(const char* library, OwnedValue& value) {
    TEXT_p_t text = KindListChain(library);
    int code = 0;
    const bool ok = EvaluateForReader(text, value, &code, false);
    TEXT_free(text);
    return ok;
}

// Looks up one element by id in the library's list, under the current work occurrence; the queries
// below therefore open a TemplateScope first.
bool EvaluateRecord(const char* library, const char* id, OwnedValue& record) {
    IM::InstanceManager* manager = ShipZrWorkManager();
    if (!manager || !id) return false;
    TEXT_p_t text = KindListChain(library);
    const int code = KBL_evaluate_list_element(manager, text, id, record.Out());
    TEXT_free(text);
    // A call that succeeds but gives no value counts as a missing record too. The error is cleared
    // because a missing record is an ordinary answer here, not a failure to pass on.
    if (code || !record.Get()) {
        KBL_clear_error();
        return false;
    }
    return true;
}

// The result points into the record and is valid only as long as the record is.
ZRK_value_s* FindKeyedElement(const ZRK_value_s* record, const char* key) {
    if (!IsList(record)) return nullptr;
    for (ZRK_list_s* w = record->payload.list; w; w = w->next) {
        // The id is no list and is skipped here; the curve list is passed over below, since its
        // first element is a curve item and not a string. Only pairs such as {"MK_SIZE", 100} can
        // match.
        if (!IsList(&w->value) || !w->value.payload.list) continue;
        const ZRK_value_s* first = &w->value.payload.list->value;
        if (IsString(first) && std::strcmp(StringOf(first), key) == 0) return &w->value;
    }
    return nullptr;
}

// The quoted text is host memory, so it is copied before SM_free.
std::string Quote(const char* text) {
    char* quoted = SHIPZR_quote_string(text);
    std::string out = quoted;
    SM_free(quoted);
    return out;
}

// Id "L_100", curve items a and b, size 100 and no part id give {"L_100",{a,b}, {"MK_SIZE",
// 100.000000}}.
std::string RecordText(const std::string& id, const std::vector<std::string>& curves, const double* size,
                       const char* partId) {
    std::string out = "{" + Quote(id.c_str()) + ",{";
    for (std::size_t i = 0; i < curves.size(); ++i) out += (i ? "," : "") + curves[i];
    out += "}";
    // A null size or part id leaves its element out; the queries then answer 0.0 or null.
    if (size) out += FormatC(", {\"MK_SIZE\", %f}", *size);
    if (partId) out += ", {\"MK_PART_ID\", " + Quote(partId) + "}";
    return out + "}";
}

// Each case leaves its item open; the layer numbers, the role and the closing brace are added once
// at the end. The empty text for other members returns before that, so no half item is produced.
std::string CurveItem(tag_t member, bool withLayer) {
    std::string item;
    switch (SKETCH_ask_curve_kind(member)) {
        case SKETCH_CURVE_LINE: {
            double s[3], e[3];
            SKETCH_ask_line(member, s, e);
            item = FormatC("{zan_line, {%f,%f,%f}, {%f,%f,%f}", s[0], s[1], s[2], e[0], e[1], e[2]);
            break;
        }
        case SKETCH_CURVE_ARC: {
            double c[3], r = 0, a0 = 0, a1 = 0;
            // The angles are multiplied by 57.29577951308235 to turn radians into degrees: a
            // quarter turn, 1.570796, is written as 90.
            SKETCH_ask_arc(member, c, &r, &a0, &a1);
            // The negated comparison also turns away a radius that is not a number.
            if (!(std::fabs(r) > MODL_ask_distance_tolerance())) return "";
            // Sketch arcs are measured from the sketch's own x axis.
            item = FormatC("{zan_arc, %f, %f, %f, {%f,%f,%f}, {%f,%f,%f}, {%f,%f,%f}", r, a0 * 57.29577951308235,
                           a1 * 57.29577951308235, c[0], c[1], c[2], 1.0, 0.0, 0.0, 0.0, 1.0, 0.0);
            break;
        }
        default:
            return "";
    }
    // The layer numbers must come before the role, which stays the last entry of the item with or
    // without them.
    if (withLayer) item += ",101,257";
    UString role;
    SHIP_UTILS_GetAttributeValue(member, "MK_TYPE", &role);
    return item + "," + Quote(role.utf8_str()) + "}";
}

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo

namespace L = Vemo::Ship::Library;
using Vemo::Ship::OwnedValue;

// The returned occurrence is what the caller must set again afterwards, as TemplateScope does;
// nothing here restores it.
tag_t SHIP_LIBRARY_set_lib_template_as_work_occ() {
    const tag_t previous = CONTEXT_ask_work_occ();
    PART_part* lib = L::TemplatePart();
    if (!lib) return previous;
    // Loading comes before the switch. Its status is only freed, so the switch follows whatever
    // the load reported.
    if (!PART_is_fully_loaded(lib)) {
        PART_load_status_s status;
        PART_ensure_parts_fully_loaded(1, &lib, &status);
        PART_free_load_status(&status);
    }
    CONTEXT_set_work_occ_quiet(OM_ask_object_tag(lib));
    return previous;
}

// Only asks: unlike the function above it neither loads the part nor changes the work occurrence.
tag_t SHIP_LIBRARY_get_lib_template_occ() {
    PART_part* lib = L::TemplatePart();
    return lib ? OM_ask_object_tag(lib) : CONTEXT_ask_work_occ();
}

bool SHIP_LIBRARY_sketch_exists(const char* library, const char* sketch) {
    L::TemplateScope scope;
    // Declared after the scope, the record is destroyed before the work occurrence is switched
    // back; keep this order.
    OwnedValue record;
    return L::EvaluateRecord(library, sketch, record);
}

double SHIP_LIBRARY_get_mk_size_attribute(const char* library, const char* sketch) {
    L::TemplateScope scope;
    OwnedValue record;
    if (!L::EvaluateRecord(library, sketch, record)) return 0.0;
    ZRK_value_s* e = L::FindKeyedElement(record.Get(), "MK_SIZE");
    // Position 2 is the value, after the key at position 1. A missing element, a missing value and
    // a value that is no number all end in 0.0.
    ZRK_value_s* v = e ? KBL_list_nth(e->payload.list, 2) : nullptr;
    return L::IsNumber(v) ? L::NumberOf(v) : 0.0;
}

void SHIP_LIBRARY_get_mk_part_id_attribute(const char* library, const char* sketch, char** partId) {
    *partId = nullptr;
    L::TemplateScope scope;
    OwnedValue record;
    if (!L::EvaluateRecord(library, sketch, record)) return;
    ZRK_value_s* e = L::FindKeyedElement(record.Get(), "MK_PART_ID");
    ZRK_value_s* v = e ? KBL_list_nth(e->payload.list, 2) : nullptr;
    // The text belongs to the record, which is gone on return, so the caller gets a copy. The
    // output was set to null first, so every other way out leaves null.
    if (L::IsString(v)) *partId = SM_string_copy(L::StringOf(v));
}

// Names are compared exactly, case included; a null library gives "" like an unknown one.
UString SHIP_LIBRARY_feature_set_name(const char* library) {
    static const std::pair<const char*, const char*> sets[] = {{"CutoutLib", "RAREVIRE_CUTOUT_LIB"},
                                                               {"EndCutLib", "RAREVIRE_ENDCUT_LIB"},
                                                               {"WeldOnLib", "RAREVIRE_WELDON_LIB"},
                                                               {"WeldAlongLib", "RAREVIRE_WELDALONG_LIB"},
                                                               {"BracketLib", "RAREVIRE_BRACKET_LIB"}};
    for (const auto& s : sets)
        if (library && std::strcmp(library, s.first) == 0) return s.second;
    return "";
}
