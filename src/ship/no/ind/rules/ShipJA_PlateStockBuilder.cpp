// The plate stock sub-builder: its own copies of a stock's values, converted
// from and into the stock, compared with another builder's.
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"

#include <cmath>
#include <cstdlib>

#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"

#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Holds a plate stock's expressions and options while they are edited, and moves them between the
// builder and the stock. InitCreate either pulls in the values of a given stock or makes
// expressions of value 0, and commit pushes the values back. The stock is kept as a plain pointer
// paired with its tag, and commit, the list of objects made and the destruction reach it through
// LiveStock, which checks the two against each other. Both validations run the same checks and
// answer with a code. Destruction removes a stock that nothing owns.
const char kPlateStockBuilderSource[] = "src/ship/no/ind/ShipJA_PlateStockBuilder";
// Serves for comparing expression values, for telling a density of zero and for comparing the two
// thicknesses.
const double kStockBuilderTolerance = 1e-10;
// What a host builder answers when it has no validation of its own to offer.
const int kStockHostNotValidated = 3520035;
const int kThicknessBelowMinimum = 3685204;
const int kOppositeThicknessTooLarge = 3685212;
const int kThicknessBeyondModel = 3686680;
const int kOppositeThicknessBeyondModel = 3686681;

// A missing expression counts as 0, so Near finds it equal to an expression whose value is 0.
double StockBuilderValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

bool Near(const EXP_expression* a, const EXP_expression* b) {
    return std::fabs(StockBuilderValueOf(a) - StockBuilderValueOf(b)) <= kStockBuilderTolerance;
}

// The mass density the steel material table gives the material and grade
// (per cubic part unit), or 0 when it gives none.
double TableMassDensity(const UString& material, const UString& grade) {
    // Without a material name there is nothing to look up, and the manager is not asked.
    if (material.empty()) return 0;
    // The cast gives null both for no data and for data of another kind; either way the density is
    // 0.
    const auto* steel = dynamic_cast<const Ship::SteelMaterialData*>(
        Ship::MaterialDataManager::GetInstance().GetMaterialData(Ship::MATERIAL_STEEL));
    if (!steel) return 0;
    // atof reads the leading number and gives 0 for text without one; together with the test
    // below, callers can take any nonzero result as a usable density.
    const double density = std::atof(steel->GetMaterialMassDensity(material, grade).str().c_str());
    return density > 0 ? density : 0;
}

}  // namespace

// Pointer and tag have to be set together, since LiveStock trusts the pointer only while the tag
// still leads to it.
void PlateStockBuilder::Remember(Ship::PlateStock* stock) {
    SetPlateStockObject(stock);
    m_stockTag = OM_ask_object_tag(stock);
}

Ship::PlateStock* PlateStockBuilder::LiveStock() const {
    if (!m_plateStockObject || m_stockTag == NULL_TAG) return nullptr;
    // Only the pointer's value is compared and the stock is not read, so the test also works after
    // the stock has been deleted.
    return TAG_ask_pointer_of_tag(m_stockTag) == m_plateStockObject ? m_plateStockObject : nullptr;
}

void PlateStockBuilder::InitCreate(PART_part* part, Ship::PlateStock* stock) {
    init_builder(part);
    Remember(stock);
    // A given stock supplies the expressions, so the zero ones below are made only for a builder
    // without a stock.
    if (stock) {
        ConvertObjectToBuilder(stock);
        return;
    }
    // The work part stands in when the builder has no owning part.
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    SetThickness(EXP_create_sys_exp_with_units_all_errors(ownerTag, "0", length));
    SetOppositeThickness(EXP_create_sys_exp_with_units_all_errors(ownerTag, "0", length));
    SetMassDensity(
        EXP_create_sys_exp_with_units_all_errors(ownerTag, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_DENSITY)));
}

char* PlateStockBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PlateStockBuilder");
}

// Writes into the stock it was given and has no object of its own to return; when the stock is
// gone nothing happens.
tag_t PlateStockBuilder::commit() {
    if (Ship::PlateStock* stock = LiveStock()) ConvertBuilderToObject(stock);
    return NULL_TAG;
}

bool PlateStockBuilder::needs_defaults() const { return !m_bEdit; }

void PlateStockBuilder::ask_objects_made_for_itself(std::vector<tag_t>& objects) const {
    Ship::PlateStock* stock = LiveStock();
    // The same condition, alive and without an owner, decides in implement_destroy whether the
    // stock is deleted; keep the two in step.
    if (stock && !OM::OM_ask_owner(stock)) objects.push_back(m_stockTag);
}

int PlateStockBuilder::validate_nothrow() { return ValidateValues(nullptr); }

int PlateStockBuilder::ValidateThickness(double minimum) { return ValidateValues(&minimum); }

// The first fault found decides the code. A null minimum leaves out the lower bound on the
// thickness.
int PlateStockBuilder::ValidateValues(const double* minimum) {
    const int host = JAX_BUILDER::validate_nothrow();
    // The host's answer that it has no validation does not count as a fault; any other nonzero
    // code ends the checks.
    if (host != 0 && host != kStockHostNotValidated) return host;
    try {
        // Only a two-sided stock thickens by its opposite thickness.
        const bool twoSided = m_thickenOption == JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided;
        const double thickness = StockBuilderValueOf(m_thickness);
        const double opposite = StockBuilderValueOf(m_oppositeThickness);
        PART_part* owner = ask_owning_part();
        if (!Ship::Units::FitsModel(thickness, owner)) return kThicknessBeyondModel;
        if (twoSided && !Ship::Units::FitsModel(opposite, owner)) return kOppositeThicknessBeyondModel;
        // The thickness must be strictly greater: with a minimum of 0.01, a thickness of 0.01
        // fails.
        if (minimum && !(thickness > *minimum)) return kThicknessBelowMinimum;
        // Equal thicknesses fail too: for 10 and 10, 10 - 1e-10 is less than 10. An opposite
        // thickness of 9 passes.
        if (twoSided && thickness - kStockBuilderTolerance < opposite) return kOppositeThicknessTooLarge;
    } catch (Error::Exception& e) {
        // The exception is reported and turned into its code, because callers of the validation
        // expect a return value.
        e.SetLocation(kPlateStockBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

void PlateStockBuilder::ConvertObjectToBuilder(Ship::PlateStock* stock) {
    if (!stock) return;
    Remember(stock);
    CPD::ICPDUtils* utils = Vemo::Ship::CpdUtils(__FILE__);
    // Each row ties the stock's getter to the builder's field and setter, so one loop serves the
    // three expressions.
    struct Role {
        EXP_expression* (Ship::PlateStock::*stockExp)() const;
        EXP_expression* PlateStockBuilder::*mine;
        void (PlateStockBuilder::*set)(EXP_expression*);
    } roles[] = {
        {&Ship::PlateStock::GetThickness, &PlateStockBuilder::m_thickness, &PlateStockBuilder::SetThickness},
        {&Ship::PlateStock::GetOppositeThickness, &PlateStockBuilder::m_oppositeThickness,
         &PlateStockBuilder::SetOppositeThickness},
        {&Ship::PlateStock::GetMassDensity, &PlateStockBuilder::m_massDensity, &PlateStockBuilder::SetMassDensity},
    };
    for (const Role& r : roles) {
        EXP_expression* source = (stock->*r.stockExp)();
        EXP_expression* own = this->*r.mine;
        // An expression the builder already has is kept and takes the source's content; without
        // one the builder takes the stock's own expression, and the two then share it.
        if (own) {
            utils->CopyExpression(source, own);
            // Should the copy leave another expression in own, it is recorded through the setter.
            if (own != this->*r.mine) (this->*r.set)(own);
        } else {
            (this->*r.set)(source);
        }
    }
    SetMaterialOption(stock->GetMaterialOption());
    SetMaterialGradeOption(stock->GetMaterialGradeOption());
    SetThicknessOption(stock->GetThicknessOption());
    SetThickenOption(stock->GetThickenOption());
    SetFlagRestrictThicknessToMaterial(stock->GetFlagRestrictThicknessToMaterial());
    SetThicknessSourceOption(stock->GetThicknessSourceOption());
    SetMaterialName(stock->GetMaterialName());
    SetMaterialGradeName(stock->GetMaterialGradeName());
}

void PlateStockBuilder::ConvertBuilderToObject(Ship::PlateStock* stock) {
    if (!stock) return;
    // A stock of a material the table knows, given no density of its own,
    // weighs what the table says the material weighs.
    if (m_massDensity && std::fabs(StockBuilderValueOf(m_massDensity)) <= kStockBuilderTolerance)
        if (const double density = TableMassDensity(GetMaterialName(), GetMaterialGradeName())) {
            // The edit is made in the part that holds the expression, which need not be the work
            // part.
            PART_part* owner = PART_ask_part_of_object(OM_ask_object_tag(m_massDensity));
            EXP_edit_exp(owner ? OM_ask_object_tag(owner) : NULL_TAG, m_massDensity, EXP_format_value(density).utf8_str());
        }
    // The density has to be settled before this point, because the expressions are handed over as
    // they now stand.
    stock->SetThickness(m_thickness);
    stock->SetOppositeThickness(m_oppositeThickness);
    stock->SetMassDensity(m_massDensity);
    stock->SetMaterialOption(m_materialOption);
    stock->SetMaterialGradeOption(m_materialGradeOption);
    stock->SetThicknessOption(m_thicknessOption);
    stock->SetThickenOption(GetThickenOption());
    stock->SetFlagRestrictThicknessToMaterial(m_restrictThicknessToMaterial);
    stock->SetThicknessSourceOption(GetThicknessSourceOption());
    stock->SetMaterialName(GetMaterialName());
    stock->SetMaterialGradeName(GetMaterialGradeName());
}

bool PlateStockBuilder::IsEqual(const PlateStockBuilder* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (GetMaterialName().str() != other->GetMaterialName().str()) return false;
    if (GetMaterialGradeName().str() != other->GetMaterialGradeName().str()) return false;
    if (!Near(m_thickness, other->m_thickness)) return false;
    if (m_thickenOption != other->m_thickenOption) return false;
    // The opposite thickness matters only for two-sided stocks: two others with opposite
    // thicknesses 0 and 5 still count as equal.
    if (m_thickenOption == JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided &&
        !Near(m_oppositeThickness, other->m_oppositeThickness))
        return false;
    return Near(m_massDensity, other->m_massDensity);
}

// A stock that never got an owner would stay in the part with nobody to
// delete it: it goes with the builder, its expressions with the next update,
// but for those another stock took over (a builder copied for a design
// element shares them, and its stock lives on in the feature).
void PlateStockBuilder::implement_destroy() {
    Ship::PlateStock* stock = LiveStock();
    // A stock with an owner lives on in it, so neither it nor its expressions are touched.
    if (!stock || OM::OM_ask_owner(stock)) return;
    static const int expressionTable = OM::OM_ask_class_id("Vemo::EXP_table");
    for (EXP_expression* e : {stock->GetMassDensity(), stock->GetThickness(), stock->GetOppositeThickness()}) {
        if (!e) continue;
        bool shared = false;
        // The stock, this builder and the expression table do not count as holders; any other
        // holder keeps the expression alive.
        for (OM::Object* holder : OM::OM_ask_holders(OM_ask_object_tag(e)))
            shared = shared || (holder != stock && holder != this && holder->GetClassId() != expressionTable);
        // This only logs the expression; the update at the end carries out the deletion.
        if (!shared) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    }
    // Pointer and tag are cleared before the stock is deleted, so LiveStock answers null from here
    // on.
    SetPlateStockObject(nullptr);
    m_stockTag = NULL_TAG;
    OM_delete_object(stock);
    UPDATE_do_update();
}

}  // namespace ShipJA
}  // namespace Vemo
