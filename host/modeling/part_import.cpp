// Importing a part into the work part: its expressions under their source
// names, and its features with their sketches, as one group.
#include "vemo/part_import.h"

#include <cmath>
#include <new>
#include <string>
#include <unordered_map>

#include "modeling_internal.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature_copy.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"

namespace Vemo {
namespace {

// The source name of an imported expression, kept beside it in its part.
class ImportedExpression : public OM::TaggedObject {
public:
    // importExpressions sets this through OM_set_tag, and EXP_ask_import_source_name later finds
    // its way back from the expression to this object through OM_ask_holders.
    tag_t m_exp = NULL_TAG;  // two-way
    OM::String m_name;
    static OM::AttributeId m_expAttId, m_nameAttId;
    // Constructs in storage the caller supplies, whose size comes from the sizeof callback given
    // at registration. Null storage gives null instead of a constructor call.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) ImportedExpression(classId, context) : nullptr;
    }

protected:
    ImportedExpression(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId ImportedExpression::m_expAttId, ImportedExpression::m_nameAttId;
int ImportedExpressionClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The single static object below runs this constructor during static initialization. Registration
// receives the addresses of the class id and attribute ids, the variables importExpressions and
// EXP_ask_import_source_name work with afterwards.
struct PartImportRegistrar {
    PartImportRegistrar() {
        using OM::HostAttribute;
        using I = ImportedExpression;
        int* id = &ImportedExpressionClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &I::m_expAttId, "m_exp", offsetof(I, m_exp), OM::OM_TYPE_TAG, 1, 0x4000),
            HostAttribute(id, &I::m_nameAttId, "m_name", offsetof(I, m_name), OM::OM_TYPE_STRING, 2),
        };
        // The attribute array is passed with its length, 2, so another stored field needs both an
        // entry in attrs and a higher count here.
        static OM::HostClassRegistration r("Vemo::EXP_imported_expression", "Vemo::OM::TaggedObject", id, 0, attrs,
                                           2, &I::Create, [](void*) -> unsigned int { return sizeof(I); });
    }
} g_partImportRegistrar;
#pragma GCC diagnostic pop

// Placement of the source in the work part: an origin and three unit axes at right angles, as
// makeFrame leaves them. importSketch uses it directly, and PART_import_part spells the same
// numbers out as the closure's matrix, so both must agree.
struct ImportFrame {
    double o[3], x[3], y[3], z[3];
    // Takes source coordinates to work part coordinates. With o = (10,0,0), x = (0,1,0) and y =
    // (-1,0,0), the point (2,3,0) lands on (7,2,0).
    void point(const double in[3], double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = o[i] + x[i] * in[0] + y[i] * in[1] + z[i] * in[2];
    }
    // Directions turn but do not shift, so the origin is left out: under the same frame (2,3,0)
    // becomes (-3,2,0).
    void vector(const double in[3], double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = x[i] * in[0] + y[i] * in[1] + z[i] * in[2];
    }
};

// Builds a right-handed orthonormal frame: x keeps its direction, y loses its part along x, and z
// is their cross product. Axis lengths are dropped, so a placement cannot scale or mirror. Axes
// (2,0,0) and (1,3,0) give x = (1,0,0), y = (0,1,0), z = (0,0,1). On false the frame may be partly
// filled and must not be used.
bool makeFrame(const PART_import_placement_s& p, ImportFrame* f) {
    double lx = std::sqrt(p.xAxis[0] * p.xAxis[0] + p.xAxis[1] * p.xAxis[1] + p.xAxis[2] * p.xAxis[2]);
    // Written as a negated comparison so that a NaN length is refused along with a zero one.
    if (!(lx > 1e-12)) return false;
    double dot = 0;
    // The comma order matters: x[i] is normalized before the dot product reads it.
    for (int i = 0; i < 3; ++i) f->o[i] = p.origin[i], f->x[i] = p.xAxis[i] / lx, dot += p.yAxis[i] * f->x[i];
    for (int i = 0; i < 3; ++i) f->y[i] = p.yAxis[i] - dot * f->x[i];
    double ly = std::sqrt(f->y[0] * f->y[0] + f->y[1] * f->y[1] + f->y[2] * f->y[2]);
    // Parallel axes end here: x = (1,0,0) with y = (5,0,0) leaves nothing of y once its part along
    // x is removed.
    if (!(ly > 1e-12)) return false;
    for (double& v : f->y) v /= ly;
    f->z[0] = f->x[1] * f->y[2] - f->x[2] * f->y[1];
    f->z[1] = f->x[2] * f->y[0] - f->x[0] * f->y[2];
    f->z[2] = f->x[0] * f->y[1] - f->x[1] * f->y[0];
    return true;
}

// Gives the base name if the part does not have it yet, otherwise the first free one of base_1,
// base_2 and so on. The expression must be created before the next call, or the same name can be
// given out twice.
std::string freeImportName(tag_t part, const std::string& base) {
    if (!EXP_generic_ask_exp_of_var(part, base.c_str())) return base;
    for (int k = 1;; ++k) {
        std::string name = base + "_" + std::to_string(k);
        if (!EXP_generic_ask_exp_of_var(part, name.c_str())) return name;
    }
}

// An unnamed source leaves the copy's name as it is. The source reference is removed after the
// copying, since it is the copied attributes that would carry it.
void copyImportedNameAndAttributes(tag_t from, tag_t to) {
    UString name = OBJ_ask_name(from);
    if (!name.str().empty()) OBJ_set_name(to, name.utf8_str());
    Attr_CopyUserAttributes(from, to);
    Attr_RemoveUserAttributeSourceReference(to);
}

// Every expression of the source, under its name where free; then each
// formula names the copies.
void importExpressions(tag_t source, tag_t target, CMCP_closure& closure) {
    // Pairs of source and copy, kept for the second pass: a formula may name an expression that
    // comes later in the list, so formulas wait until all copies exist.
    std::vector<std::pair<EXP_expression*, EXP_expression*>> made;
    std::unordered_map<std::string, std::string> renamed;
    for (EXP_expression* e : EXP_ask_exps_of_part(source)) {
        // Made with a value of the expression's own type; the formula follows.
        EXP_expression* c =
            EXP_is_system(e)
                ? EXP_create_sys_exp_with_units_all_errors(target, "0",
                                                           UNIT_ask_default_unit_obj_for_measure(EXP_ask_unit_type(e)))
            : EXP_is_string(e) ? EXP_create_string_exp(target, freeImportName(target, EXP_ask_name(e)).c_str(), "\"\"")
                               : EXP_create_exp(target, freeImportName(target, EXP_ask_name(e)).c_str(), "0",
                                                e->AskUnitName());
        auto* link = static_cast<ImportedExpression*>(OM_create_object(ImportedExpressionClassId));
        OM_set_tag(link, ImportedExpression::m_expAttId, OM_ask_object_tag(c));
        OM_set_string(link, ImportedExpression::m_nameAttId, EXP_ask_name(e));
        // Sketches and features find their copied expressions through this map, which is why
        // PART_import_part runs this function before its feature loop.
        closure.map[OM_ask_object_tag(e)] = OM_ask_object_tag(c);
        renamed[EXP_ask_name(e)] = EXP_ask_name(c);
        made.emplace_back(e, c);
    }
    for (const auto& pair : made) {
        std::string rhs = EXP_ask_rhs(pair.first);
        for (const std::string& name : Exp::Formula(rhs).Variables()) {
            auto it = renamed.find(name);
            if (it != renamed.end() && it->second != name) rhs = Exp::ReplaceName(rhs, name, it->second);
        }
        EXP_edit_value_and_qualifier(target, pair.second, rhs.c_str(), EXP_ask_qualifier(pair.first));
        EXP_set_exp_visibility(pair.second, EXP_ask_exp_visibility(pair.first));
    }
}

// Rebuilds a sketch at its placed position and records the sketch and its members in the closure.
// Members go in before the dimensions are copied, because the dimension copy looks its references
// up through closure.Map.
tag_t importSketch(tag_t sketch, const ImportFrame& frame, CMCP_closure& closure) {
    double o[3], x[3], y[3], o2[3], x2[3], y2[3];
    SKETCH_ask_placement(sketch, o, x, y);
    frame.point(o, o2);
    frame.vector(x, x2);
    frame.vector(y, y2);
    tag_t copy = SKETCH_create(o2, x2, y2);
    copyImportedNameAndAttributes(sketch, copy);
    closure.map[sketch] = copy;
    for (tag_t member : SKETCH_ask_geometry(sketch)) {
        tag_t m = SKETCH_add_copy_of_member(copy, member);
        copyImportedNameAndAttributes(member, m);
        closure.map[member] = m;
    }
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        // An expression whose mapped tag has no object behind it is skipped, not treated as an
        // error.
        OM::Object* c = TAG_ask_pointer_of_tag(closure.Map(OM_ask_object_tag(e)));
        if (c) SKET_add_exp_to_sketch(copy, static_cast<EXP_expression*>(c));
    }
    SKETCH_copy_dimensions(sketch, copy, [&closure](tag_t t) { return closure.Map(t); });
    return copy;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// Checks everything it can before touching the work part, then does the whole import under one
// undo mark, so a caught exception leaves no half-made import. The outputs are cleared at the
// start and filled at the very end, so they stay empty on failure.
int PART_import_part(PART_part* source, const PART_import_placement_s& placement, bool group,
                     FEATURE_RECORD** groupRecord, std::vector<FEATURE_RECORD*>* imported) {
    if (groupRecord) *groupRecord = nullptr;
    if (imported) imported->clear();
    PART_part* work = CONTEXT_ask_work_part();
    if (!source || !work) return ERROR_NULL_PTR;
    if (PART_ask_units(source) != PART_ask_units(work)) return PART_ERR_UNITS;
    ImportFrame frame;
    if (!makeFrame(placement, &frame)) return ERROR_INVALID_ARGUMENT;
    CM_part* from = PART_ask_cm_part_of_part_p(source);
    CM_part* into = PART_ask_cm_part_of_part_p(work);
    std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(from);
    // Features that lean on named objects or bodies outside the imported set cannot be copied. A
    // source without features skips this test and still brings its expressions.
    if (!records.empty() &&
        !CMCP_ask_ext_parents_of_frecs(records, CMCP_EXT_PARENTS_NAMED | CMCP_EXT_PARENTS_BODIES).empty())
        return FEATURE_ERR_COPY_PARENT;

    const tag_t target = OM_ask_object_tag(work);
    std::vector<FEATURE_RECORD*> made;
    FEATURE_RECORD* madeGroup = nullptr;
    int mark = CMERR_set_temp_undo_mark();
    try {
        OM::PartitionScope scope(PART_ask_partition(work));
        CMCP_closure closure{};
        // Row by row, with the axes as columns and the origin in the fourth: the matrix form of
        // ImportFrame::point.
        closure.transform = {{frame.x[0], frame.y[0], frame.z[0], frame.o[0], frame.x[1], frame.y[1], frame.z[1],
                              frame.o[1], frame.x[2], frame.y[2], frame.z[2], frame.o[2], 0, 0, 0, 1}};
        importExpressions(OM_ask_object_tag(source), target, closure);
        for (FEATURE_RECORD* r : records) {
            FEATURE_RECORD* copy = nullptr;
            if (int code = CM_create_frec(into, r->GetParms()->GetClassId(), &copy))
                ERROR_raise(__FILE__, __LINE__, code, nullptr);
            // Entered before the sketch and the feature data are copied, so that references to
            // this feature already resolve to the copy.
            closure.map[OM_ask_object_tag(r)] = OM_ask_object_tag(copy);
            if (tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(r)))
                SKETCH_set_feature(importSketch(sketch, frame, closure), copy);
            if (int code = FMI_invoke_copy(r, &closure, copy)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            copyImportedNameAndAttributes(OM_ask_object_tag(r), OM_ask_object_tag(copy));
            // The copy is included once its data, name and attributes are in place.
            if (int code = CM_include_frec(copy, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            made.push_back(copy);
        }
        if (group && !made.empty()) {
            std::string name = PART_ask_name(source).str();
            madeGroup = FSET_create_group(into, name.c_str(), static_cast<int>(made.size()), made.data());
        }
    } catch (const Error::Exception& e) {
        // The partition scope has already been left when a handler runs, since unwinding destroys
        // it first.
        CMERR_undo_and_delete_mark(mark);
        return e.askCode();
    } catch (const std::exception&) {
        CMERR_undo_and_delete_mark(mark);
        return ERROR_STANDARD_EXCEPTION;
    }
    UNDO_ZAN_delete_to_mark(mark, nullptr);
    if (groupRecord) *groupRecord = madeGroup;
    if (imported) *imported = made;
    return 0;
}

// Gives the name an expression had in the part it was imported from, or an empty string for null
// and for an expression without such a record.
std::string EXP_ask_import_source_name(const EXP_expression* exp) {
    tag_t tag = exp ? OM_ask_object_tag(exp) : NULL_TAG;
    if (!tag) return std::string();
    for (OM::Object* o : OM::OM_ask_holders(tag, ImportedExpressionClassId)) {
        auto* link = static_cast<ImportedExpression*>(o);
        // Holding the tag is not enough: the record must name this very expression and have a name
        // to give.
        if (link->m_exp == tag && link->m_name.GetChars()) return link->m_name.GetChars();
    }
    return std::string();
}
