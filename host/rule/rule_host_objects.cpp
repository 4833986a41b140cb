// The host objects rule classes make: the rule-language feature an instance
// of a feature class drives, and the expressions, datum planes and
// reference sets that child rules of the host's own classes stand for. They are made once the
// instances of a child rule hold their parameters (a child's parameter bound
// to a rule of its parent reads the value the parent was just given), and a
// redefinition edits them in place, so that what hangs on them keeps its
// parents.
#include <cmath>
#include <string>

#include "rule_internal.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace Rule {
namespace {

using IM::Instance;

// The object the instance's own link holds, when it is of the class.
template <typename T>
T* linkedObjectOfClass(const Instance* inst, int classId) {
    tag_t t = inst->AskObject();
    OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), classId) ? static_cast<T*>(o) : nullptr;
}

double hostObjectNumber(const Value& v, const Instance* inst, const char* parameter) {
    if (v.kind == Value::Number) return v.number;
    if (v.kind == Value::Integer) return v.integer;
    ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "%s%s: a number is needed", inst->AskNameChain().c_str(),
                 parameter);
}

void hostObjectCoords(const Value& v, Value::Kind kind, const Instance* inst, const char* parameter, double out[3]) {
    if (v.kind != kind || v.coords.size() != 3)
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "%s%s: a %s is needed", inst->AskNameChain().c_str(),
                     parameter, kind == Value::Point ? "point" : "vector");
    for (int i = 0; i < 3; ++i) out[i] = v.coords[static_cast<std::size_t>(i)];
}

// `rule Factor = child zan_expression(formula = "1.0")`: an expression of
// the part, linked to its instance under its name chain, as one the rule
// language takes over is;
// programs read and edit it through the instance (EXP_zr_edit_exp keeps the
// two in step). A formula bound to a number of the parent is that number.
void realiseExpression(Instance* child, tag_t part) {
    Value f = EvaluateRule(child, "formula"), u = EvaluateRule(child, "unit");
    std::string formula = "0", unit = u.kind == Value::String ? u.text : std::string();
    if (f.kind == Value::String && !f.text.empty())
        formula = f.text;
    else if (f.kind == Value::Number || f.kind == Value::Integer)
        formula = FormatC("%.17g", hostObjectNumber(f, child, "formula"));
    if (auto* e = linkedObjectOfClass<EXP_expression>(child, EXP_expressionClassId)) {
        const char* rhs = EXP_ask_rhs(e);
        if (!rhs || formula != rhs)
            if (int code = EXP_edit_exp(part, e, formula.c_str()))
                ERROR_raisef(__FILE__, __LINE__, code, "Rule expression %s: the formula %s is refused",
                             child->AskNameChain().c_str(), formula.c_str());
        return;
    }
    const Exp::Unit* found = unit.empty() ? nullptr : Exp::FindUnit(unit.c_str());
    if (!unit.empty() && !found)
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "Rule expression %s: no unit %s",
                     child->AskNameChain().c_str(), unit.c_str());
    const UNIT_unit* measure = found ? UNIT_ask_default_unit_obj_for_measure(found->type) : nullptr;
    EXP_expression* e = EXP_create_sys_exp_with_units_all_errors(part, formula.c_str(), measure);
    KLINK_create(child, child->AskNameChain().c_str(), KLINK_KIND_EXPRESSION, OM_ask_object_tag(e),
                 KLINK_CREATE_MODE_CREATED);
}

// `rule Top = child zan_datum_plane(origin = rule ShipOrigin, normal =
// vector(0.0, 0.0, 1.0), offset = rule shipZmax)`: a fixed datum-plane
// feature through origin + offset × normal, facing along the normal, linked
// to its instance under the instance's name chain.
void realiseDatumPlane(Instance* child) {
    double origin[3], normal[3];
    hostObjectCoords(EvaluateRule(child, "origin"), Value::Point, child, "origin", origin);
    hostObjectCoords(EvaluateRule(child, "normal"), Value::Vector, child, "normal", normal);
    double offset = hostObjectNumber(EvaluateRule(child, "offset"), child, "offset");
    double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 1e-12) || !std::isfinite(length))
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "%snormal: a vector of length 0 gives no plane",
                     child->AskNameChain().c_str());
    double n[3], x[3], at[3];
    QG_VECTOR_normalise(normal, n);
    QG_VECTOR_perpendicular(n, nullptr, x);
    for (int i = 0; i < 3; ++i) at[i] = origin[i] + offset * n[i];
    double y[3] = {n[1] * x[2] - n[2] * x[1], n[2] * x[0] - n[0] * x[2], n[0] * x[1] - n[1] * x[0]};
    const double matrix[9] = {x[0], x[1], x[2], y[0], y[1], y[2], n[0], n[1], n[2]};

    if (tag_t feature = child->AskObject()) {
        if (tag_t plane = DATUM_ask_plane_of_feature(feature)) {
            DPLANE_edit(plane, at, matrix);
            return;
        }
    }
    FEATURE_RECORD* record = nullptr;
    if (int code = CM_create_datum_plane_feature(DPLANE_create_fixed(at, matrix), &record))
        ERROR_raisef(__FILE__, __LINE__, code, "%s: the datum plane was not made", child->AskNameChain().c_str());
    KLINK_create(child, child->AskNameChain().c_str(), KLINK_KIND_DATUM_PLANE, record->ask_tag(),
                 KLINK_CREATE_MODE_CREATED);
}

// `rule Grid = child zan_reference_set(name = "GSD_GRID")`: the part's
// reference set of the name, made when the part has none; the set is the
// part's, not the instance's (other features fill it).
void realiseReferenceSet(Instance* child, tag_t part) {
    Value n = EvaluateRule(child, "name");
    if (n.kind != Value::String || n.text.empty())
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "%sname: the name of a reference set is needed",
                     child->AskNameChain().c_str());
    auto* owner = static_cast<PART_part*>(TAG_ask_pointer_of_tag(part));
    if (!OCC_find_ref_set_by_name(owner, n.text.c_str())) PART_create_ref_set(owner, n.text.c_str(), nullptr, nullptr);
}

// The instance's feature, then the objects of its child rules, class by
// class down the tree; instances of a class the rule files no longer give
// (a part read with other classes) keep what they have.
void realiseTree(Instance* inst, tag_t part) {
    const RuleClass* cls = *inst->AskClassName() ? FindClass(inst->AskClassName()) : nullptr;
    if (!cls) return;
    if (cls->feature && !linkedObjectOfClass<FEATURE_RECORD>(inst, FEATURE_RECORDClassId)) {
        auto* owner = static_cast<PART_part*>(TAG_ask_pointer_of_tag(part));
        ZR_create_feature(PART_ask_cm_part_of_part_p(owner), inst);
    }
    for (const RuleDef& r : cls->rules) {
        if (r.kind != RuleDef::Child) continue;
        Instance* child = FindChild(inst, r.name);
        if (!child || !SameName(child->AskClassName(), r.childClass)) continue;
        if (SameName(r.childClass, "zan_expression"))
            realiseExpression(child, part);
        else if (SameName(r.childClass, "zan_datum_plane"))
            realiseDatumPlane(child);
        else if (SameName(r.childClass, "zan_reference_set"))
            realiseReferenceSet(child, part);
        else
            realiseTree(child, part);
    }
}

}  // namespace

void RealiseHostObjects(IM::Instance* inst) {
    if (!inst) return;
    realiseTree(inst, PartOfManager(ManagerOfInstance(inst)));
}

}  // namespace Rule
}  // namespace Vemo
