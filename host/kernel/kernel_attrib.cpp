// Attribute definitions and attributes: a side table keyed by entity tag.
#include <algorithm>
#include <cstring>
#include <map>

#include "kernel_internal.h"
#include "vemo/cformat.h"
#include "vemo/kernel_attrib.h"

namespace Vemo {
namespace Kernel {

namespace {

// Stores attributes as entities of their own, each tied to an owner and to a definition that fixes
// its field types and permitted owner classes. The link is held in three places: in the
// attribute's own data, in the owner's list and in the definition's collection. The public calls
// check their arguments, then work through shared helpers, and pass exceptions to RaiseForeign.
// Definitions are also indexed by name in a map built on first use; an entry may outlive its
// definition, and FindAttdef drops it when it next meets it.
std::map<std::string, tag_t>& AttdefsByName() {
    static std::map<std::string, tag_t> byName;
    return byName;
}

}  // namespace

// Creates the attribute and links it to both owner and definition. Whether the definition permits
// this owner is not tested here; QG_ATTRIB_create_empty does that before calling.
tag_t AttachAttrib(tag_t owner, tag_t attdef, AttribData data) {
    NoteEntityChange(owner);
    tag_t tag = Create(QG_CLASS_attrib);
    // Data copied from another attribute still names its old owner, so both links are set afresh.
    data.owner = owner;
    data.attdef = attdef;
    At(tag).attrib.reset(new AttribData(std::move(data)));
    At(owner).attribs.push_back(tag);
    {
        auto& all = At(attdef).attdef->attribs;  // tags grow: the newest goes last
        all.insert(all.end(), tag);
    }
    return tag;
}

void CopyAttribs(tag_t from, tag_t to) {
    Entity* src = Find(from);
    if (!src || src->attribs.empty()) return;
    // Works on a copy of the list because AttachAttrib appends to the target's list, which is this
    // very one when from and to are the same entity; growing it would break the loop.
    std::vector<tag_t> list = src->attribs;
    for (tag_t a : list) AttachAttrib(to, At(a).attrib->attdef, *At(a).attrib);
}

tag_t RegisterAttdef(AttdefData data) {
    tag_t tag = Create(QG_CLASS_attdef);
    // The name must be read before the next line moves the data away. An entry already under this
    // name is replaced, so uniqueness is up to the caller.
    AttdefsByName()[data.name] = tag;
    At(tag).attdef.reset(new AttdefData(std::move(data)));
    NoteAttdefCreated(tag);
    return tag;
}

// Points the name at this definition, whatever it pointed at before. The definition's data must
// already be in place, since the name is read from it.
void BindAttdefName(tag_t attdef) { AttdefsByName()[At(attdef).attdef->name] = attdef; }

tag_t FindAttdef(const std::string& name) {
    auto it = AttdefsByName().find(name);
    if (it == AttdefsByName().end()) return NULL_TAG;
    // The definition has gone but its name is still indexed. Dropping the entry here lets
    // QG_ATTDEF_create use the name again.
    if (!Find(it->second)) {
        AttdefsByName().erase(it);
        return NULL_TAG;
    }
    return it->second;
}

}  // namespace Kernel
}  // namespace Vemo

using namespace Vemo::Kernel;

namespace {

bool KnownField(int t) {
    return t == QG_ATTRIB_field_integer || t == QG_ATTRIB_field_real || t == QG_ATTRIB_field_string ||
           t == QG_ATTRIB_field_vector;
}

// Curves and surfaces are matched by kind, so their subclasses count as well; the other classes
// must match exactly.
bool KnownOwner(int c) {
    return c == QG_CLASS_body || c == QG_CLASS_face || c == QG_CLASS_edge || c == QG_CLASS_vertex || c == QG_CLASS_loop ||
           c == QG_CLASS_fin || c == QG_CLASS_shell || c == QG_CLASS_point || IsKindOf(c, QG_CLASS_curve) ||
           IsKindOf(c, QG_CLASS_surf);
}

const char* FieldName(int t) {
    switch (t) {
        case QG_ATTRIB_field_integer: return "integer";
        case QG_ATTRIB_field_real: return "real";
        case QG_ATTRIB_field_string: return "string";
        case QG_ATTRIB_field_vector: return "vector";
        default: return "unknown";
    }
}

// The common gate for access to one field: it checks the tag, the index and the type, and raises
// if one is wrong. With two fields, 0 and 1 pass and 2 is refused. The reference leads into the
// attribute itself, so callers change the stored value through it.
FieldValue& Field(const char* fn, tag_t attrib, int field, int type) {
    Entity& a = Expect(fn, attrib, QG_CLASS_attrib, "attribute");
    const AttdefData& def = *At(a.attrib->attdef).attdef;
    int n = static_cast<int>(def.fieldTypes.size());
    if (field < 0 || field >= n)
        QG_RAISE(QG_ERROR_attrib_bad_field, "%s: field %d does not exist; \"%s\" has %d field(s).", fn, field,
                 def.name.c_str(), n);
    if (def.fieldTypes[field] != type)
        QG_RAISE(QG_ERROR_attrib_bad_field, "%s: field %d of \"%s\" holds %s values, not %s values.", fn, field,
                 def.name.c_str(), FieldName(def.fieldTypes[field]), FieldName(type));
    return a.attrib->fields[field];
}

// A set call's values, `width` numbers each; with `finiteWhat` every number
// must be finite.
template <class T>
void StoreValues(const char* fn, std::vector<T>& into, int n, int width, const T* values, const char* countWhat,
                 const char* arrayWhat, const char* finiteWhat) {
    ExpectCount(fn, n, countWhat);
    // A null array is accepted when the count is zero; the call then empties the field.
    if (n > 0) ExpectPtr(fn, values, arrayWhat);
    if (finiteWhat)
        for (int i = 0; i < width * n; ++i) ExpectFinite(fn, static_cast<double>(values[i]), finiteWhat);
    // Replaces the whole field, and only after all checks, so refused input leaves the old values.
    // Two vectors of width 3 store six numbers.
    into.assign(values, values + width * n);
}

// An ask call's values, `width` numbers each.
template <class T>
void HandValues(const char* fn, const std::vector<T>& from, int width, int* n, T** values) {
    ExpectPtr(fn, n, "the count output");
    *n = static_cast<int>(from.size()) / width;
    // The count is in units of width, so six numbers of width 3 are reported as 2. A null values
    // pointer asks for the count alone.
    if (values) *values = HostArray(from);
}

// For calls where a null definition means attributes of every definition; another tag must be a
// real definition.
tag_t ExpectAttdefOrNull(const char* fn, tag_t attdef) {
    if (attdef != NULL_TAG) Expect(fn, attdef, QG_CLASS_attdef, "attribute definition");
    return attdef;
}

// Returns a list of its own, in the order the attributes were attached; QG_ENTITY_delete_attribs
// relies on its being separate from the entity's.
std::vector<tag_t> AttribsOf(const Entity& e, tag_t attdef) {
    std::vector<tag_t> out;
    for (tag_t a : e.attribs)
        if (attdef == NULL_TAG || At(a).attrib->attdef == attdef) out.push_back(a);
    return out;
}

}  // namespace

// Everything is checked and gathered in a local record first, so a refused call registers nothing.
int QG_ATTDEF_create(const QG_ATTDEF_sf_t* sf, tag_t* attdef) try {
    const char* fn = __func__;
    ExpectPtr(fn, sf, "the definition properties");
    ExpectPtr(fn, attdef, "the definition output");
    if (!sf->name || !*sf->name) QG_RAISE(QG_ERROR_attdef_bad, "%s: a definition needs a name.", fn);
    // Names are the lookup key, and RegisterAttdef would silently redirect an existing one.
    if (FindAttdef(sf->name) != NULL_TAG)
        QG_RAISE(QG_ERROR_attdef_exists, "%s: a definition named \"%s\" exists already.", fn, sf->name);
    if (sf->attdef_class < QG_ATTDEF_class_01 || sf->attdef_class > QG_ATTDEF_class_07)
        QG_RAISE(QG_ERROR_attdef_bad, "%s: attribute class %d is unknown.", fn, sf->attdef_class);
    ExpectCount(fn, sf->n_owner_types, "the number of owner types", false);
    ExpectPtr(fn, sf->owner_types, "the owner type array");
    ExpectCount(fn, sf->n_field_types, "the number of fields");
    // The field type array may be null when there are no fields, unlike the owner type array,
    // which must be given.
    if (sf->n_field_types > 0) ExpectPtr(fn, sf->field_types, "the field type array");
    AttdefData d;
    d.name = sf->name;
    d.attdefClass = sf->attdef_class;
    for (int i = 0; i < sf->n_owner_types; ++i) {
        if (!KnownOwner(sf->owner_types[i]))
            QG_RAISE(QG_ERROR_attdef_bad, "%s: owner type %d cannot carry attributes.", fn, sf->owner_types[i]);
        d.ownerTypes.push_back(sf->owner_types[i]);
    }
    for (int i = 0; i < sf->n_field_types; ++i) {
        if (!KnownField(sf->field_types[i]))
            QG_RAISE(QG_ERROR_attdef_bad, "%s: field type %d is unknown.", fn, sf->field_types[i]);
        d.fieldTypes.push_back(sf->field_types[i]);
        // Names are optional, as a whole or one by one. A missing one is stored as an empty
        // string, which keeps names and types at matching indices.
        d.fieldNames.push_back(sf->field_names && sf->field_names[i] ? sf->field_names[i] : "");
    }
    *attdef = RegisterAttdef(std::move(d));
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// An unknown name is not an error: the call succeeds and hands back NULL_TAG.
int QG_ATTDEF_find(const char* name, tag_t* attdef) try {
    ExpectPtr(__func__, name, "the name");
    ExpectPtr(__func__, attdef, "the definition output");
    *attdef = FindAttdef(name);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTDEF_ask(tag_t attdef, char** name, int* attdef_class, int* n_owner_types, int** owner_types,
                  int* n_field_types, int** field_types) try {
    // Each output may be null and is then skipped, so a caller can ask for just the parts it
    // needs.
    const AttdefData& d = *Expect(__func__, attdef, QG_CLASS_attdef, "attribute definition").attdef;
    if (name) *name = SM_string_copy(d.name.c_str());
    if (attdef_class) *attdef_class = d.attdefClass;
    if (n_owner_types) *n_owner_types = static_cast<int>(d.ownerTypes.size());
    if (owner_types) *owner_types = HostArray(d.ownerTypes);
    if (n_field_types) *n_field_types = static_cast<int>(d.fieldTypes.size());
    if (field_types) *field_types = HostArray(d.fieldTypes);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_create_empty(tag_t owner, tag_t attdef, tag_t* attrib) try {
    const char* fn = __func__;
    Entity& o = ExpectAny(fn, owner);
    Entity& def = Expect(fn, attdef, QG_CLASS_attdef, "attribute definition");
    ExpectPtr(fn, attrib, "the attribute output");
    const AttdefData& d = *def.attdef;
    bool allowed = false;
    // An owner type also admits its subclasses, so a definition for curves accepts an entity of a
    // particular curve class.
    for (int t : d.ownerTypes)
        if (IsKindOf(o.cls, t)) allowed = true;
    if (!allowed)
        QG_RAISE(QG_ERROR_attrib_bad_owner, "%s: \"%s\" attributes cannot be put on %s %s.", fn, d.name.c_str(),
                 Vemo::IndefiniteArticle(ClassName(o.cls)), ClassName(o.cls));
    AttribData empty;
    // One empty slot for each field of the definition; Field checks an index against the
    // definition and then uses it on this array.
    empty.fields.resize(d.fieldTypes.size());
    *attrib = AttachAttrib(owner, attdef, std::move(empty));
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_ask_owner(tag_t attrib, tag_t* owner) try {
    ExpectPtr(__func__, owner, "the owner output");
    *owner = Expect(__func__, attrib, QG_CLASS_attrib, "attribute").attrib->owner;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_ask_attdef(tag_t attrib, tag_t* attdef) try {
    ExpectPtr(__func__, attdef, "the definition output");
    *attdef = Expect(__func__, attrib, QG_CLASS_attrib, "attribute").attrib->attdef;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_set_ints(tag_t attrib, int field, int n_values, const int* values) try {
    FieldValue& f = Field(__func__, attrib, field, QG_ATTRIB_field_integer);
    // Noted once the attribute and field have passed their checks, and before the stored values
    // change.
    NoteEntityChange(attrib);
    // Integers cannot be infinite or NaN, so no finite check is asked for.
    StoreValues(__func__, f.ints, n_values, 1, values, "the number of values", "the value array", nullptr);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_ask_ints(tag_t attrib, int field, int* n_values, int** values) try {
    HandValues(__func__, Field(__func__, attrib, field, QG_ATTRIB_field_integer).ints, 1, n_values, values);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_ask_int_fields(tag_t attrib, int n_fields, int* values) try {
    ExpectPtr(__func__, values, "the value array");
    for (int i = 0; i < n_fields; ++i) {
        const std::vector<int>& ints = Field(__func__, attrib, i, QG_ATTRIB_field_integer).ints;
        // Reads the first value of each of the leading fields. An empty field gives 0, which looks
        // the same as a stored 0; QG_ATTRIB_ask_ints tells them apart by its count.
        values[i] = ints.empty() ? 0 : ints.front();
    }
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_set_int_fields(tag_t attrib, int n_fields, const int* values) try {
    ExpectPtr(__func__, values, "the value array");
    // Every field is checked before any changes.
    for (int i = 0; i < n_fields; ++i) Field(__func__, attrib, i, QG_ATTRIB_field_integer);
    NoteEntityChange(attrib);
    // The loop above has checked index and type, so the fields are reached directly. Each ends up
    // with exactly one value, however many it held.
    for (int i = 0; i < n_fields; ++i) At(attrib).attrib->fields[static_cast<std::size_t>(i)].ints.assign(1, values[i]);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_set_doubles(tag_t attrib, int field, int n_values, const double* values) try {
    FieldValue& f = Field(__func__, attrib, field, QG_ATTRIB_field_real);
    NoteEntityChange(attrib);
    // An infinite or NaN value is refused before the field changes.
    StoreValues(__func__, f.reals, n_values, 1, values, "the number of values", "the value array", "a value");
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_ask_doubles(tag_t attrib, int field, int* n_values, double** values) try {
    HandValues(__func__, Field(__func__, attrib, field, QG_ATTRIB_field_real).reals, 1, n_values, values);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_set_vectors(tag_t attrib, int field, int n_vectors, const double* vectors) try {
    FieldValue& f = Field(__func__, attrib, field, QG_ATTRIB_field_vector);
    NoteEntityChange(attrib);
    // Vectors share the storage of real fields, as a flat run of x, y, z. The type check in Field
    // keeps the two kinds apart.
    StoreValues(__func__, f.reals, n_vectors, 3, vectors, "the number of vectors", "the vector array",
                "a vector coordinate");
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_ask_vectors(tag_t attrib, int field, int* n_vectors, double** vectors) try {
    HandValues(__func__, Field(__func__, attrib, field, QG_ATTRIB_field_vector).reals, 3, n_vectors, vectors);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_set_string(tag_t attrib, int field, const char* string) try {
    FieldValue& f = Field(__func__, attrib, field, QG_ATTRIB_field_string);
    ExpectPtr(__func__, string, "the string");
    NoteEntityChange(attrib);
    f.text = string;
    // Sets an empty string apart from a field that was never given one.
    f.hasText = true;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ATTRIB_ask_string(tag_t attrib, int field, char** string) try {
    // A field never set hands back null, while one set to an empty string hands back an empty
    // copy.
    FieldValue& f = Field(__func__, attrib, field, QG_ATTRIB_field_string);
    ExpectPtr(__func__, string, "the string output");
    *string = f.hasText ? SM_string_copy(f.text.c_str()) : nullptr;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ENTITY_ask_attribs(tag_t entity, tag_t attdef, int* n_attribs, tag_t** attribs) try {
    Entity& e = ExpectAny(__func__, entity);
    ExpectAttdefOrNull(__func__, attdef);
    HandOut(__func__, AttribsOf(e, attdef), n_attribs, attribs);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ENTITY_ask_first_attrib(tag_t entity, tag_t attdef, tag_t* attrib) try {
    Entity& e = ExpectAny(__func__, entity);
    ExpectAttdefOrNull(__func__, attdef);
    // The output becomes NULL_TAG if nothing matches, which is not an error. Otherwise it is the
    // match attached earliest, since AttachAttrib appends to the owner's list.
    ExpectPtr(__func__, attrib, "the attribute output");
    *attrib = NULL_TAG;
    for (tag_t a : e.attribs)
        if (attdef == NULL_TAG || At(a).attrib->attdef == attdef) {
            *attrib = a;
            break;
        }
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ENTITY_delete_attribs(tag_t entity, tag_t attdef, int* n_deleted) try {
    Entity& e = ExpectAny(__func__, entity);
    ExpectAttdefOrNull(__func__, attdef);
    // The matches are gathered before the first deletion, so the loop does not walk the entity's
    // own list while attributes are being removed.
    std::vector<tag_t> list = AttribsOf(e, attdef);
    for (tag_t a : list) DeleteAttrib(a);
    if (n_deleted) *n_deleted = static_cast<int>(list.size());
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TOPOL_ask_entities_by_attdef(tag_t topol, tag_t attdef, int* n_entities, tag_t** entities) try {
    const char* fn = __func__;
    // Any topological entity will do: the search covers the whole body it belongs to, not just the
    // part below it.
    Entity& t = Expect(fn, topol, QG_CLASS_topol, "topology");
    Expect(fn, attdef, QG_CLASS_attdef, "attribute definition");
    ExpectPtr(fn, n_entities, "the count output");
    // Entities with attributes all have tags, and every tagged entity of a
    // body is in its table: walk the body's own entities, not the
    // definition's attributes (which may be on every plate of a ship), and
    // keep the owners in a fixed class order.
    static const int order[] = {QG_CLASS_body, QG_CLASS_face, QG_CLASS_edge, QG_CLASS_vertex,
                                QG_CLASS_loop, QG_CLASS_fin,  QG_CLASS_shell};
    std::vector<std::pair<int, tag_t>> owners;
    // Adds an entity once if it is live topology of this body and carries the definition. The
    // early return stops at the first match, so several attributes of one definition do not repeat
    // the owner.
    auto consider = [&](tag_t o) {
        Entity* oe = Find(o);
        if (!oe || !IsKindOf(oe->cls, QG_CLASS_topol) || oe->body != t.body) return;
        for (tag_t a : oe->attribs)
            if (At(a).attrib->attdef == attdef) {
                // A class missing from the table gets the position past its end, 7, and so sorts
                // after all the listed ones.
                int rank =
                    static_cast<int>(std::find(std::begin(order), std::end(order), oe->cls) - std::begin(order));
                owners.push_back({rank, o});
                return;
            }
    };
    consider(t.body);
    for (const auto& kv : At(t.body).bodyData->subTags) consider(kv.second);
    // Sorts by class rank, then by tag: edge 40, face 52 and face 45 come out as face 45, face 52,
    // edge 40. Sorting also brings equal pairs together, which the removal of duplicates needs.
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    std::vector<tag_t> out;
    for (auto& p : owners) out.push_back(p.second);
    HandOut(fn, out, n_entities, entities);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
