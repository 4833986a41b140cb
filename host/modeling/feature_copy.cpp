// Copying features and the outside parents of a set of features. It sits
// with the modelling services because a feature's copy takes the sketch the
// feature owns along.
#include "vemo/feature_copy.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_class_index.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {

tag_t CMCP_closure::Map(tag_t object) const {
    auto it = map.find(object);
    return it == map.end() ? object : it->second;
}

namespace {

bool isOfClass(tag_t tag, int classId) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), classId);
}

// The feature record that owns an object: its own record (parameters, body,
// labels, references), or the feature of the sketch it is or belongs to.
FEATURE_RECORD* ownerOf(tag_t object) {
    if (!object || !TAG_ask_pointer_of_tag(object)) return nullptr;
    if (FEATURE_RECORD* r = FREC_ask_frec_of_object(object)) return r;
    if (SKETCH_is_curve(object)) object = SKETCH_ask_sketch_of_curve(object);
    return SKETCH_is_sketch(object) ? SKETCH_ask_feature(object) : nullptr;
}

// The expressions a record owns: those it reports and those of its sketch.
std::vector<EXP_expression*> expressionsOf(FEATURE_RECORD* record) {
    std::vector<EXP_expression*> out;
    EXP_expression** exps = nullptr;
    TEXT_p_t* descriptions = nullptr;
    int n = 0;
    FMI_invoke_ask_exps(record, &exps, &descriptions, &n);
    for (int i = 0; i < n; ++i) {
        if (exps[i]) out.push_back(exps[i]);
        if (descriptions) TEXT_free(descriptions[i]);
    }
    SM_free(exps);
    SM_free(descriptions);
    if (tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record)))
        for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) out.push_back(e);
    return out;
}

tag_t copyPartTagOf(const FEATURE_RECORD* record) { return OM_ask_object_tag(CM_ask_part(record->GetPart())); }

// The records of one part, none null; FEATURE_ERR_BAD_RECORD otherwise.
int checkRecords(const std::vector<FEATURE_RECORD*>& records) {
    if (records.empty()) return FEATURE_ERR_BAD_RECORD;
    for (FEATURE_RECORD* r : records)
        if (!r || !isOfClass(OM_ask_object_tag(r), FEATURE_RECORDClassId) || !r->GetParms() ||
            r->GetPart() != records.front()->GetPart())
            return FEATURE_ERR_BAD_RECORD;
    return 0;
}

struct OwnedBy {
    std::unordered_set<const FEATURE_RECORD*> records;
    std::unordered_set<tag_t> expressions;
    explicit OwnedBy(const std::vector<FEATURE_RECORD*>& set) {
        for (FEATURE_RECORD* r : set) {
            records.insert(r);
            for (EXP_expression* e : expressionsOf(r)) expressions.insert(OM_ask_object_tag(e));
        }
    }
    bool operator()(tag_t object) const {
        if (expressions.count(object)) return true;
        FEATURE_RECORD* r = ownerOf(object);
        return r && records.count(r);
    }
};

// The entity a face, edge or body reference names; the object itself for
// anything else.
tag_t referredEntity(tag_t object) {
    if (isOfClass(object, FACE_REFERENCEClassId)) return FACEREF_ask_face(object);
    if (isOfClass(object, EDGE_REFERENCEClassId)) return EDGEREF_ask_edge(object);
    if (isOfClass(object, BREF_referenceClassId)) return BREF_ask_zaneid_of_bref(object);
    return object;
}

// A copy's attributes are its own: they keep no reference to the original.
void copyAttributes(tag_t from, tag_t to) {
    Attr_CopyUserAttributes(from, to);
    Attr_RemoveUserAttributeSourceReference(to);
}

void copyFeatureNameAndAttributes(tag_t from, tag_t to) {
    UString name = OBJ_ask_name(from);
    if (!name.str().empty()) OBJ_set_name(to, name.utf8_str());
    copyAttributes(from, to);
}

void transformPoint(const MTX4_s& t, const double in[3], double out[3], bool translate) {
    for (int r = 0; r < 3; ++r)
        out[r] = t.m[4 * r] * in[0] + t.m[4 * r + 1] * in[1] + t.m[4 * r + 2] * in[2] + (translate ? t.m[4 * r + 3] : 0.0);
}

bool isRigid(const MTX4_s& t) {
    for (double v : t.m)
        if (!std::isfinite(v)) return false;
    if (std::fabs(t.m[12]) > 1e-12 || std::fabs(t.m[13]) > 1e-12 || std::fabs(t.m[14]) > 1e-12 ||
        std::fabs(t.m[15] - 1.0) > 1e-12)
        return false;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int i = 0; i < 3; ++i) dot += t.m[4 * i + a] * t.m[4 * i + b];
            if (std::fabs(dot - (a == b ? 1.0 : 0.0)) > 1e-9) return false;
        }
    return true;
}

// Whether the object of the tag is a live expression of the partition
// named base_k.
bool holdsCopyName(tag_t tag, std::uint32_t partition, const std::string& base, int k) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    if (!o || o->GetClassId() != EXP_expressionClassId || OM_ask_object_partition(o) != partition) return false;
    const char* name = EXP_ask_name(static_cast<EXP_expression*>(o));
    const std::string suffix = std::to_string(k);
    return name && std::strlen(name) == base.size() + 1 + suffix.size() &&
           !std::memcmp(name, base.data(), base.size()) && name[base.size()] == '_' &&
           !std::memcmp(name + base.size() + 1, suffix.data(), suffix.size());
}

// The expressions found holding base_1, base_2, ... in a part (each by its
// tag and the object the tag had), and the counts of expressions gone and
// renamed when they were last known to hold them all.
struct CopyNameHolders {
    std::vector<std::pair<tag_t, const OM::Object*>> taken;
    std::uint64_t removals = ~std::uint64_t(0);
    std::uint64_t renames = ~std::uint64_t(0);
};

// A name for the copy of an ordinary expression that no expression of the
// part has: base_k with the smallest such k. A part that takes copy after
// copy of one sketch would look every lower name up again at each copy, so
// the expressions found holding base_1, base_2, ... are kept by part and
// base. While no expression has gone or been renamed since, they all still
// hold their names and the search goes on above them. Otherwise each is
// checked on the object: while none was renamed, that its tag still has it
// (a tag never comes to another object); else that it is alive in the part
// under that name. From the first that fails the names are looked up again,
// so that a name freed below the others is given again.
std::string freeCopyName(tag_t part, const char* base) {
    static auto* holders = new std::unordered_map<std::uint32_t, std::unordered_map<std::string, CopyNameHolders>>;
    OM::Object* partObject = part ? TAG_ask_pointer_of_tag(part) : nullptr;
    if (!partObject) ERROR_raisef(__FILE__, __LINE__, OM_ERR_DELETED_TAG, "Tag %u is not a part", part);
    const std::uint32_t partition = OM_ask_object_partition(partObject);
    const std::string stem(base);
    CopyNameHolders& known = (*holders)[partition][stem];
    auto& taken = known.taken;
    const std::uint64_t removals = OM::OM_ask_class_removals(EXP_expressionClassId);
    const std::uint64_t renames = EXP_ask_rename_revision();
    std::size_t k = 0;
    if (known.removals == removals && known.renames == renames) {
        k = taken.size();
    } else if (known.renames == renames) {
        while (k < taken.size() && TAG_ask_pointer_of_tag(taken[k].first) == taken[k].second) ++k;
    } else {
        while (k < taken.size() && holdsCopyName(taken[k].first, partition, stem, static_cast<int>(k) + 1)) ++k;
    }
    taken.resize(k);
    // Only expressions of the part's own are known to hold their names while
    // the counts stay: one found elsewhere (a name naming another part) has
    // them all checked by name next time.
    bool own = true;
    for (;; ++k) {
        std::string name = stem + "_" + std::to_string(k + 1);
        EXP_expression* holder = EXP_generic_ask_exp_of_var(part, name.c_str());
        if (!holder) {
            known.removals = own ? removals : ~std::uint64_t(0);
            known.renames = own ? renames : ~std::uint64_t(0);
            return name;
        }
        taken.emplace_back(OM_ask_object_tag(holder), holder);
        own = own && OM_ask_object_partition(holder) == partition && holder->GetClassId() == EXP_expressionClassId;
    }
}

// The sketch's copy in the part: placement moved, members, expressions.
// The formulas' names are those of the original's part (`from`); an
// expression of another part that the copies would name must be mapped.
tag_t copySketch(tag_t sketch, tag_t from, tag_t part, CMCP_closure& closure) {
    double o[3], x[3], y[3], o2[3], x2[3], y2[3];
    SKETCH_ask_placement(sketch, o, x, y);
    transformPoint(closure.transform, o, o2, true);
    transformPoint(closure.transform, x, x2, false);
    transformPoint(closure.transform, y, y2, false);
    tag_t copy = SKETCH_create(o2, x2, y2);
    copyFeatureNameAndAttributes(sketch, copy);
    closure.map[sketch] = copy;
    for (tag_t member : SKETCH_ask_geometry(sketch)) {
        tag_t m = SKETCH_add_copy_of_member(copy, member);
        copyFeatureNameAndAttributes(member, m);
        closure.map[member] = m;
    }
    // Every expression first exists, so that the formulas can name each
    // other's copies whatever their order.
    std::vector<std::pair<EXP_expression*, EXP_expression*>> exps;
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        EXP_expression* c =
            EXP_is_system(e)
                ? EXP_create_sys_exp_with_units_all_errors(part, "0", UNIT_ask_default_unit_obj_for_measure(EXP_ask_unit_type(e)))
            : EXP_is_string(e) ? EXP_create_string_exp(part, freeCopyName(part, EXP_ask_name(e)).c_str(), "\"\"")
                               : EXP_create_exp(part, freeCopyName(part, EXP_ask_name(e)).c_str(), "0", e->AskUnitName());
        closure.map[OM_ask_object_tag(e)] = OM_ask_object_tag(c);
        SKET_add_exp_to_sketch(copy, c);
        exps.emplace_back(e, c);
    }
    for (const auto& pair : exps) {
        std::string rhs = EXP_ask_rhs(pair.first);
        for (const std::string& name : Exp::Formula(rhs).Variables()) {
            EXP_expression* used = EXP_generic_ask_exp_of_var(from, name.c_str());
            tag_t mapped = used ? closure.Map(OM_ask_object_tag(used)) : NULL_TAG;
            if (used && mapped == OM_ask_object_tag(used) && from != part)
                ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_COPY_PARENT,
                             "Expression %s of the original's part is not mapped into the copies' part", name.c_str());
            if (!used || mapped == OM_ask_object_tag(used)) continue;
            OM::Object* target = TAG_ask_pointer_of_tag(mapped);
            if (!target || !OM::IsSubClass(target->GetClassId(), EXP_expressionClassId))
                ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                             "Expression %s is mapped to tag %u, which is no expression", name.c_str(), mapped);
            rhs = Exp::ReplaceName(rhs, name, static_cast<EXP_expression*>(target)->AskName());
        }
        EXP_edit_value_and_qualifier(part, pair.second, rhs.c_str(), EXP_ask_qualifier(pair.first));
        EXP_set_exp_visibility(pair.second, EXP_ask_exp_visibility(pair.first));
    }
    SKETCH_copy_dimensions(sketch, copy, [&closure](tag_t t) { return closure.Map(t); });
    return copy;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

std::vector<tag_t> CMCP_ask_ext_parents_of_frecs(const std::vector<FEATURE_RECORD*>& records, int options) {
    std::vector<tag_t> out;
    if (checkRecords(records)) return out;
    OwnedBy owned(records);
    std::unordered_set<tag_t> seen;
    auto add = [&](tag_t p) {
        if (!p || owned(p)) return;
        if (options & CMCP_EXT_PARENTS_RECORDS)
            if (FEATURE_RECORD* r = ownerOf(p)) p = OM_ask_object_tag(r);
        if (seen.insert(p).second) out.push_back(p);
    };
    for (FEATURE_RECORD* r : records) {
        if (options & (CMCP_EXT_PARENTS_NAMED | CMCP_EXT_PARENTS_BODIES)) {
            OM::Set* set = OM::OM_create_set();
            try {
                if (options & CMCP_EXT_PARENTS_NAMED) FMI_invoke_ask_parents(r, 0, set);
                if (options & CMCP_EXT_PARENTS_BODIES) FMI_invoke_ask_body_parents(r, set);
            } catch (...) {
                OM_delete_object(set);
                throw;
            }
            std::vector<tag_t> members = set->Members();
            OM_delete_object(set);
            for (tag_t p : members) add(p);
        }
        if (options & CMCP_EXT_PARENTS_EXPRESSIONS)
            for (EXP_expression* e : expressionsOf(r))
                for (const std::string& name : Exp::Formula(EXP_ask_rhs(e)).Variables())
                    if (EXP_expression* used = EXP_generic_ask_exp_of_var(copyPartTagOf(r), name.c_str()))
                        add(OM_ask_object_tag(used));
    }
    return out;
}

tag_t CMCP_ask_imply_object(tag_t entity) {
    return isOfClass(entity, Solid::BodyClassId) ? BREF_ask_bref_of_eidbody(entity) : NULL_TAG;
}

bool CMCP_add_imply_object_to_map(tag_t from, tag_t to, CMCP_tag_map* map) {
    tag_t a = CMCP_ask_imply_object(from), b = CMCP_ask_imply_object(to);
    if (!a || !b || !map) return false;
    (*map)[a] = b;
    return true;
}

int FREC_copy_features(const std::vector<FEATURE_RECORD*>& records, const MTX4_s& transform, const CMCP_tag_map& map,
                       std::vector<FEATURE_RECORD*>* copies) {
    if (copies) copies->clear();
    if (int code = checkRecords(records)) return code;
    return FREC_copy_features_to_part(records, transform, map, records.front()->GetPart(), copies);
}

int FREC_copy_features_to_part(const std::vector<FEATURE_RECORD*>& records, const MTX4_s& transform,
                               const CMCP_tag_map& map, CM_part* target, std::vector<FEATURE_RECORD*>* copies) {
    if (copies) copies->clear();
    if (int code = checkRecords(records)) return code;
    if (!target || !CM_ask_part(target)) return FEATURE_ERR_BAD_RECORD;
    if (!isRigid(transform)) return ERROR_INVALID_ARGUMENT;
    CM_part* cm = target;
    tag_t part = OM_ask_object_tag(CM_ask_part(target));
    tag_t from = copyPartTagOf(records.front());
    // Nothing is made for a copy that would depend on what nobody mapped, or
    // on an object of a third part.
    for (tag_t p : CMCP_ask_ext_parents_of_frecs(records, CMCP_EXT_PARENTS_NAMED | CMCP_EXT_PARENTS_BODIES)) {
        auto it = map.find(p);
        if (it == map.end()) it = map.find(referredEntity(p));
        if (it == map.end()) return FEATURE_ERR_COPY_PARENT;
        if (from != part && it->second && PART_ask_part_of_object(it->second) != CM_ask_part(target))
            return FEATURE_ERR_COPY_PARENT;
    }

    std::vector<FEATURE_RECORD*> made;
    int mark = CMERR_set_temp_undo_mark();
    try {
        OM::PartitionScope scope(OM::OM_ask_object_partition(TAG_ask_pointer_of_tag(part)));
        CMCP_closure closure{transform, map};
        for (FEATURE_RECORD* r : records) {
            FEATURE_RECORD* copy = nullptr;
            if (int code = CM_create_frec(cm, r->GetParms()->GetClassId(), &copy))
                ERROR_raise(__FILE__, __LINE__, code, nullptr);
            closure.map[OM_ask_object_tag(r)] = OM_ask_object_tag(copy);
            if (tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(r)))
                SKETCH_set_feature(copySketch(sketch, from, part, closure), copy);
            if (int code = FMI_invoke_copy(r, &closure, copy)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            copyAttributes(OM_ask_object_tag(r), OM_ask_object_tag(copy));
            if (int code = CM_include_frec(copy, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            made.push_back(copy);
        }
    } catch (const Error::Exception& e) {
        CMERR_undo_and_delete_mark(mark);
        return e.askCode();
    } catch (const std::exception&) {
        CMERR_undo_and_delete_mark(mark);
        return ERROR_STANDARD_EXCEPTION;
    }
    UNDO_ZAN_delete_to_mark(mark, nullptr);
    if (copies) *copies = made;
    return 0;
}
