// Ship-plate information kept on kernel bodies.
#include "vemo/ship_plate_info.h"

#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/sm.h"

namespace {

// Stores a material, a grade and a thickness on a kernel body as one attribute and reads them
// back. Setting finds or creates the attribute definition, removes the old attribute and attaches
// a new one, while reading only looks the definition up. Both reach the fields by index, so the
// enum order must match the field list in definition().
const char* const kDefinition = "SM_SHIP_PLATE_INFO";
enum { FIELD_MATERIAL = 0, FIELD_GRADE = 1, FIELD_THICKNESS = 2 };

bool isKernelBody(tag_t tag) {
    logical is = 0;
    // The class is asked only once the tag is known to be an entity.
    if (tag) QG_ENTITY_is(tag, &is);
    if (!is) return false;
    int cls = 0;
    QG_ENTITY_ask_class(tag, &cls);
    return cls == QG_CLASS_body;
}

// With create false a missing definition gives NULL_TAG, so a read creates nothing.
tag_t definition(bool create) {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(kDefinition, &attdef);
    if (attdef || !create) return attdef;
    const int owners[] = {QG_CLASS_body};
    const int fields[] = {QG_ATTRIB_field_string, QG_ATTRIB_field_string, QG_ATTRIB_field_real};
    const char* const names[] = {"material", "grade", "thickness"};
    QG_ATTDEF_sf_t sf{};
    sf.name = kDefinition;
    sf.attdef_class = QG_ATTDEF_class_01;
    sf.n_owner_types = 1;
    sf.owner_types = owners;
    sf.n_field_types = 3;
    sf.field_types = fields;
    sf.field_names = names;
    QG_ATTDEF_create(&sf, &attdef);
    return attdef;
}

char* copyOf(const char* text) { return SM_string_copy(text ? text : ""); }

}  // namespace

int set_ship_plate_info_qg_body(tag_t kernelBody, const char* material, const char* grade, double thickness) {
    if (!isKernelBody(kernelBody)) return ERROR_INVALID_ARGUMENT;
    tag_t attdef = definition(true);
    int deleted = 0;
    // Old attributes go first, so a second set replaces the values instead of adding another
    // attribute.
    QG_ENTITY_delete_attribs(kernelBody, attdef, &deleted);
    tag_t attrib = NULL_TAG;
    QG_ATTRIB_create_empty(kernelBody, attdef, &attrib);
    QG_ATTRIB_set_string(attrib, FIELD_MATERIAL, material ? material : "");
    QG_ATTRIB_set_string(attrib, FIELD_GRADE, grade ? grade : "");
    QG_ATTRIB_set_doubles(attrib, FIELD_THICKNESS, 1, &thickness);
    return 0;
}

int get_ship_plate_info_from_body(tag_t body, bool* found, char** material, char** grade, double* thickness) {
    // Outputs get their defaults first: a body without the information returns 0 with found false
    // and null strings.
    if (found) *found = false;
    if (material) *material = nullptr;
    if (grade) *grade = nullptr;
    if (thickness) *thickness = 0.0;
    tag_t kernelBody = isKernelBody(body) ? body : TOPOL_ask_kernel_entity(body);
    if (!isKernelBody(kernelBody)) return ERROR_INVALID_ARGUMENT;
    tag_t attdef = definition(false);
    tag_t attrib = NULL_TAG;
    if (attdef) QG_ENTITY_ask_first_attrib(kernelBody, attdef, &attrib);
    if (!attrib) return 0;
    char* m = nullptr;
    char* g = nullptr;
    QG_ATTRIB_ask_string(attrib, FIELD_MATERIAL, &m);
    QG_ATTRIB_ask_string(attrib, FIELD_GRADE, &g);
    int n = 0;
    double* values = nullptr;
    QG_ATTRIB_ask_doubles(attrib, FIELD_THICKNESS, &n, &values);
    if (found) *found = true;
    // The caller gets copies of its own, as m and g are freed below.
    if (material) *material = copyOf(m);
    if (grade) *grade = copyOf(g);
    if (thickness && n > 0) *thickness = values[0];
    SM_free(m);
    SM_free(g);
    SM_free(values);
    return 0;
}
