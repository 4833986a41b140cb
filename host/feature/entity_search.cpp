// Entity look-ups by name and type, reference-set membership, text
// attributes by title and the kernel side of solid bodies.
#include "vemo/entity_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

// Answers questions about a part's objects: which object or component occurrence bears a name,
// which reference sets hold an entity, what a text attribute says and which kernel body stands
// behind a solid body. The name look-up tries the part's own objects first and walks the
// assembly's part occurrences if none matched. The ES_ calls with output pointers clear them first
// and return a code, 0 for success; the arrays and strings they hand out come from the SM
// allocator.
const ERROR_table_entry_s kEntitySearchErrors[] = {
    {ES_ERR_NO_PART, "The object belongs to no part."},
    {ES_ERR_NO_ATTRIBUTE, "The object has no text attribute of that title."},
    {0, nullptr},
};
const ERROR_table_entry_s kOneSolidBodyErrors[] = {
    {MODL_ERR_ONE_SOLID_BODY, "Exactly one solid body is needed, and the part has none or several."},
    {0, nullptr},
};

struct EntitySearchErrorsRegistrar {
    EntitySearchErrorsRegistrar() {
        // The counts 2 and 1 are the messages in the tables without the closing null row, so a new
        // message needs its count raised too.
        ERROR_register_decoder_fn(ES_ERR_NO_PART, 2, ERROR_decode_in_table, kEntitySearchErrors);
        ERROR_register_decoder_fn(MODL_ERR_ONE_SOLID_BODY, 1, ERROR_decode_in_table, kOneSolidBodyErrors);
    }
} g_entitySearchErrorsRegistrar;

}  // namespace

namespace {

tag_t entitySearchOwnObject(const Vemo::PART_part* part, const std::string& name, int type) {
    for (tag_t t : OBJ_ask_objects_of_type(part, type))
        if (OBJ_ask_name(t).str() == name) return t;
    return NULL_TAG;
}

struct EntitySearchInAssembly {
    std::string name;
    int type;
    tag_t found = NULL_TAG;
};

// Returning true goes on with the walk and false ends it. A match whose occurrence is not found
// leaves the result null, so the walk goes on to the next component.
bool entitySearchVisitPartOcc(tag_t partOcc, void* client) {
    auto* search = static_cast<EntitySearchInAssembly*>(client);
    const Vemo::PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    if (!part || !OCC_ask_part_occ(partOcc)) return true;  // the root is the part itself
    if (tag_t object = entitySearchOwnObject(part, search->name, search->type))
        search->found = OCC_find_occurrence(partOcc, object);
    return !search->found;
}

}  // namespace

// An unmatched name also returns 0, with a null tag in entity: callers have to test the tag as
// well as the code.
int ES_find_entity_from_name(const Vemo::PART_part* part, const char* name, int type, tag_t* entity) {
    *entity = NULL_TAG;
    if (!part) return ES_ERR_NO_PART;
    std::string wanted = name ? name : "";
    *entity = entitySearchOwnObject(part, wanted, type);
    if (*entity) return 0;
    // Else an occurrence of a component's object of the name.
    EntitySearchInAssembly search{wanted, type};
    if (tag_t root = ASSY_ask_root_part_occ(const_cast<Vemo::PART_part*>(part)))
        ASSY_visit_part_occs(root, &entitySearchVisitPartOcc, &search);
    *entity = search.found;
    return 0;
}

int ES_ask_ref_sets(tag_t entity, int* count, tag_t** refSets) {
    *count = 0;
    *refSets = nullptr;
    Vemo::PART_part* p = PART_ask_part_of_object(entity);
    if (!p) return ES_ERR_NO_PART;
    std::vector<tag_t> holding;
    for (tag_t set : PART_ask_ref_sets(p)) {
        std::vector<tag_t> members = REFSET_ask_members(set);
        if (std::find(members.begin(), members.end(), entity) != members.end()) holding.push_back(set);
    }
    // An entity in no reference set is a success with a count of 0 and a null array, and nothing
    // is allocated.
    if (holding.empty()) return 0;
    *refSets = static_cast<tag_t*>(SM_alloc(holding.size() * sizeof(tag_t)));
    std::copy(holding.begin(), holding.end(), *refSets);
    *count = static_cast<int>(holding.size());
    return 0;
}

int ES_read_att_by_title(tag_t entity, const char* title, char** value) {
    *value = nullptr;
    Vemo::Attr::UserAttribute attribute;
    if (!Vemo::Attr::GetUserAttribute(entity, title, Vemo::Attr::TYPE_STRING, &attribute)) return ES_ERR_NO_ATTRIBUTE;
    *value = SM_string_copy(attribute.value.GetString().str().c_str());
    return 0;
}

// Other kinds of object give the null tag and no error, which PX_body_ask_type then passes on to
// the kernel.
tag_t ES_solid_ask_lithon_tag(tag_t body) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(body, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return NULL_TAG;
    return SOLID_ask_kernel_body(body);
}

int PX_body_ask_type(tag_t body, int* type) { return QG_BODY_ask_type(ES_solid_ask_lithon_tag(body), type); }
