// The stock of a plate: material, grade, thicknesses and mass density, with
// the thickness values kept in expressions of the plate's part.
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_expression_cloning.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Creates, checks and copies a plate stock whose two thicknesses and mass density are held as
// expressions in a part, while its options and names are plain values. InitCreate gives a new
// stock zero expressions, which the validity check reports until a thickness is set. Clone makes a
// fresh copy with expressions made for the owner's part, and CloneToWorkOcc either calls it or
// brings an existing target up to date. Both share CopyChoices for everything that is not an
// expression.
const double kPlateStockTolerance = 1e-10;
const int kThicknessBelowMinimum = 3685204;
const int kOppositeThicknessTooLarge = 3685212;

// A missing expression reads as 0, so the checks treat it like a zero thickness instead of failing
// on a null pointer.
double PlateStockValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

EXP_expression* ZeroExpression(tag_t part, int measure) {
    return EXP_create_sys_exp_with_units_all_errors(part, "0", UNIT_ask_default_unit_obj_for_measure(measure));
}

// The expression for a copy in `part`: a clone into the work part when the
// source lives elsewhere, else a new one from the source's formula.
EXP_expression* ExpressionForCopy(EXP_expression* source, tag_t part, int measure) {
    if (!source) return nullptr;
    // A null clone is no error: the formula text then builds the expression in `part`, in the
    // default unit of the measure.
    if (EXP_expression* clone = SHIP_UTILS_clone_expression_to_work_part(source)) return clone;
    return EXP_create_sys_exp_with_units_all_errors(part, EXP_ask_rhs(source),
                                                    UNIT_ask_default_unit_obj_for_measure(measure));
}

}  // namespace

void PlateStock::InitCreate(unsigned int part) {
    SetThickness(ZeroExpression(part, Exp::UNIT_LENGTH));
    SetOppositeThickness(ZeroExpression(part, Exp::UNIT_LENGTH));
    SetMassDensity(ZeroExpression(part, Exp::UNIT_DENSITY));
}

void PlateStock::implement_check_validity(OM_check_control_s* control) {
    const double thickness = PlateStockValueOf(m_thickness);
    OM::Object* owner = OM::OM_ask_owner(this);
    const std::string name = owner ? OM::OM_ask_debug_name(OM::OM_ask_top_object(owner)) : "unknown owner";
    char text[512];
    if (std::fabs(thickness) <= kPlateStockTolerance) {
        std::snprintf(text, sizeof text, "The m_Thickness should have non-zero value for %s", name.c_str());
        OM_check_report(control, this, &m_thicknessAttId, 5, text);
    }
    // Equal thicknesses are reported too: with 10 and 10, 10 - 1e-10 is below 10.
    // ValidateThickness accepts the same pair, because it takes the tolerance off the opposite
    // thickness instead.
    if (m_thickenOption == JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided &&
        thickness - kPlateStockTolerance < PlateStockValueOf(m_oppositeThickness)) {
        std::snprintf(text, sizeof text, "The m_Thickness should be great than m_oppositeThickness for %s",
                      name.c_str());
        OM_check_report(control, this, &m_thicknessAttId, 5, text);
    }
}

int PlateStock::ValidateThickness(double minimum) const {
    const double thickness = PlateStockValueOf(m_thickness);
    // The minimum is compared first and without a tolerance: with a minimum of 8, a thickness of 6
    // and an opposite thickness of 7 give 3685204, not 3685212.
    if (thickness < minimum) return kThicknessBelowMinimum;
    if (m_thickenOption == JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided &&
        thickness < PlateStockValueOf(m_oppositeThickness) - kPlateStockTolerance)
        return kOppositeThicknessTooLarge;
    return 0;
}

void PlateStock::CopyChoices(const PlateStock* from, PlateStock* to) {
    to->SetMaterialOption(from->GetMaterialOption());
    to->SetMaterialGradeOption(from->GetMaterialGradeOption());
    to->SetThicknessOption(from->GetThicknessOption());
    to->SetThickenOption(from->GetThickenOption());
    to->SetFlagRestrictThicknessToMaterial(from->GetFlagRestrictThicknessToMaterial());
    to->SetThicknessSourceOption(from->GetThicknessSourceOption());
    to->SetMaterialName(from->GetMaterialName());
    to->SetMaterialGradeName(from->GetMaterialGradeName());
}

PlateStock* PlateStock::Clone(PlateStock* source, const void* owner) {
    if (!source || !owner) return nullptr;
    const auto* ownerObject = static_cast<const OM::Object*>(owner);
    PlateStock* copy = nullptr;
    {
        // The deep copy has to be made while the owner's partition is in force; the braces end
        // that scope before the expressions are created.
        OM::PartitionScope scope(OM::OM_ask_object_partition(ownerObject));
        copy = static_cast<PlateStock*>(OM::OM_deep_copy_object(source));
    }
    if (!copy) return nullptr;
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(ownerObject));
    // Without a part there is nowhere to create expressions, so the deep copy is returned as it
    // stands.
    if (!part) return copy;
    const tag_t partTag = OM_ask_object_tag(part);
    copy->SetThickness(ExpressionForCopy(source->GetThickness(), partTag, Exp::UNIT_LENGTH));
    copy->SetOppositeThickness(ExpressionForCopy(source->GetOppositeThickness(), partTag, Exp::UNIT_LENGTH));
    copy->SetMassDensity(ExpressionForCopy(source->GetMassDensity(), partTag, Exp::UNIT_DENSITY));
    CopyChoices(source, copy);
    return copy;
}

void PlateStock::CloneToWorkOcc(PlateStock** target) {
    if (!target) return;
    // With no work part Clone gets a null owner and returns null, so *target can still be null
    // after this call.
    if (!*target) {
        *target = Clone(this, CONTEXT_ask_work_part());
        return;
    }
    PlateStock* to = *target;
    CPD::ICPDUtils* utils = Vemo::Ship::CpdUtils(__FILE__);
    EXP_expression* e = to->GetThickness();
    utils->CopyExpression(m_thickness, e);
    // CopyExpression may leave a different expression in `e`. The setter runs only in that case;
    // an expression updated in place stays attached as it is.
    if (e != to->GetThickness()) to->SetThickness(e);
    e = to->GetOppositeThickness();
    utils->CopyExpression(m_oppositeThickness, e);
    if (e != to->GetOppositeThickness()) to->SetOppositeThickness(e);
    e = to->GetMassDensity();
    utils->CopyExpression(m_massDensity, e);
    if (e != to->GetMassDensity()) to->SetMassDensity(e);
    CopyChoices(this, to);
}

void PlateStock::CleanExpressions() {
    // Unset expressions are skipped. The fields are not cleared here, so they go on pointing at
    // the logged expressions.
    for (EXP_expression* e : {m_massDensity, m_thickness, m_oppositeThickness})
        if (e) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
}

}  // namespace Ship
}  // namespace Vemo
