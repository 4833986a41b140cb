// The sketch expression modifier: the commented expressions of a library
// sketch shown as the builder's own twelve expressions, written back into the
// library sketch, the sketch copied for a feature with measurements moved
// onto the copy, and the angle measurement a reference expression follows.
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_formula.h"
#include "vemo/exp_zr.h"
#include "vemo/measure.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

std::string upperCased(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string commentOf(const EXP_expression* e) { return ExpZr::ExtractComment(e).str(); }

bool isReference(const EXP_expression* e) { return upperCased(commentOf(e)) == "REF"; }

// The formula without its comment and without the blanks that end it.
std::string formulaOf(const EXP_expression* e) {
    std::string rhs = EXP_ask_rhs(e);
    const int at = EXP_find_comment_position(rhs.c_str());
    if (at >= 0) rhs.resize(static_cast<std::size_t>(at));
    while (!rhs.empty() && std::isspace(static_cast<unsigned char>(rhs.back()))) rhs.pop_back();
    return rhs;
}

tag_t workPart() {
    PART_part* work = CONTEXT_ask_work_part();
    return work ? OM_ask_object_tag(work) : NULL_TAG;
}

// Edits a formula the builder drives: the two flags that keep formulas from
// being edited are cleared first.
void driveExp(EXP_expression* e, const std::string& formula) {
    EXP_set_locked(e, false);
    EXP_set_owned(e, false);
    EXP_edit_exp(workPart(), e, formula.c_str());
}

// Restores the work occurrence it found.
struct WorkOccurrence {
    tag_t previous;
    WorkOccurrence() : previous(SHIP_LIBRARY_set_lib_template_as_work_occ()) {}
    ~WorkOccurrence() { CONTEXT_set_work_occ_quiet(previous); }
    WorkOccurrence(const WorkOccurrence&) = delete;
    WorkOccurrence& operator=(const WorkOccurrence&) = delete;
};

// The library part refuses a formula it cannot hold: one naming what only the
// design part has is refused as an unknown name by this host.
bool refused(int code) { return code == Exp::EXP_ERR_REFUSED || code == Exp::EXP_ERR_UNKNOWN_NAME; }

}  // namespace

char* SketchExpressionModifierBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

void SketchExpressionModifierBuilder::InitCreate(PART_part* part) {
    init_base_builder(part ? part : CONTEXT_ask_work_part());
    const tag_t owning = ask_owning_part_tag();
    // Measure -1: no unit until a sketch expression gives one.
    const UNIT_unit* none = UNIT_ask_default_unit_obj_for_measure(-1);
    for (int slot = 1; slot <= kSlots; ++slot)
        OM::SetReferencedObject(this, SlotAttId(slot), EXP_create_sys_exp_with_units_all_errors(owning, "0", none));
    SetHasTaper(true);
}

void SketchExpressionModifierBuilder::implement_destroy() {
    for (int slot = 1; slot <= kSlots; ++slot) {
        EXP_expression* e = GetExp(slot);
        OM::SetReferencedObject(this, SlotAttId(slot), static_cast<OM::Object*>(nullptr));
        if (!e) continue;
        // A formula that names the slot keeps it as a plain expression.
        try {
            EXP_delete_exp(e);
        } catch (Error::Exception&) {
        }
    }
}

const OM::AttributeId& SketchExpressionModifierBuilder::SlotAttId(int slot) const {
    const OM::AttributeId* ids[kSlots] = {&m_exp1AttId, &m_exp2AttId, &m_exp3AttId,  &m_exp4AttId,
                                          &m_exp5AttId, &m_exp6AttId, &m_exp7AttId,  &m_exp8AttId,
                                          &m_exp9AttId, &m_exp10AttId, &m_exp11AttId, &m_exp12AttId};
    if (slot < 1 || slot > kSlots)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The builder has expressions 1 to 12, not %d.", slot);
    return *ids[slot - 1];
}

EXP_expression* SketchExpressionModifierBuilder::GetExp(int slot) const {
    EXP_expression* const slots[kSlots] = {m_exp1, m_exp2, m_exp3, m_exp4,  m_exp5,  m_exp6,
                                           m_exp7, m_exp8, m_exp9, m_exp10, m_exp11, m_exp12};
    SlotAttId(slot);
    return slots[slot - 1];
}

std::vector<EXP_expression*> SketchExpressionModifierBuilder::ListedExps() const {
    std::vector<EXP_expression*> out;
    for (int i = 0; i < GetNumSketchExps(); ++i) {
        OM::Object* o = TAG_ask_pointer_of_tag(GetSketchExp(i));
        out.push_back(o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o)
                                                                                  : nullptr);
    }
    return out;
}

int SketchExpressionModifierBuilder::GetSketches() const { return m_sketches; }

void SketchExpressionModifierBuilder::SetSketches(int endCut) { OM::OM_set_int(this, m_sketchesAttId, endCut); }

void SketchExpressionModifierBuilder::SetExpressions() {
    std::vector<EXP_expression*> all = GetSketchTag() ? SKET_ask_exps_of_sketch(GetSketchTag())
                                                      : std::vector<EXP_expression*>();
    // The reference expressions first, then the other commented ones by their
    // comments, then the uncommented ones; each group keeps the sketch's order.
    std::vector<EXP_expression*> reference, commented, plain;
    for (EXP_expression* e : all) {
        if (isReference(e))
            reference.push_back(e);
        else if (!commentOf(e).empty())
            commented.push_back(e);
        else
            plain.push_back(e);
    }
    std::stable_sort(commented.begin(), commented.end(), [](const EXP_expression* a, const EXP_expression* b) {
        return std::strcmp(commentOf(a).c_str(), commentOf(b).c_str()) < 0;
    });
    std::vector<EXP_expression*> ordered = reference;
    ordered.insert(ordered.end(), commented.begin(), commented.end());
    const int editable = std::min(kSlots, static_cast<int>(ordered.size()));
    ordered.insert(ordered.end(), plain.begin(), plain.end());
    SetNumEditableSketchExps(editable);
    SetNumSketchExps(static_cast<int>(ordered.size()));
    for (std::size_t i = 0; i < ordered.size(); ++i)
        SetSketchExp(static_cast<int>(i), OM_ask_object_tag(ordered[i]));

    PART_part* owning = ask_owning_part();
    for (int i = 0; i < editable; ++i) {
        EXP_expression* sketchExp = ordered[static_cast<std::size_t>(i)];
        EXP_expression* slot = GetExp(i + 1);
        if (EXP_ask_unit_type(sketchExp) >= 0) EXP_set_unit_type(slot, EXP_ask_unit_type(sketchExp));
        const std::string text = formulaOf(sketchExp);
        const std::string comment = commentOf(sketchExp);
        if (MEASURE_get_so_of_name(owning, text.c_str())) {
            // The sketch keeps the measurement's value; the slot follows the
            // measurement itself.
            driveExp(sketchExp, EXP_format_value(EXP_ask_value_of_exp(sketchExp)).str());
            EXP_set_comment(sketchExp, comment.c_str());
        }
        try {
            driveExp(slot, text);
        } catch (Error::Exception& e) {
            // A formula naming what only the library part has: the slot
            // shows its value.
            if (!refused(e.askCode())) throw;
            driveExp(slot, EXP_format_value(EXP_ask_value_of_exp(sketchExp)).str());
        }
        EXP_set_comment(slot, comment.c_str());
    }
    tag_t taper = NULL_TAG;
    SetHasTaper(GetSketchTag() ? SHIP_UTILS_get_sketch_taper_curve(GetSketchTag(), &taper) : true);
}

void SketchExpressionModifierBuilder::UpdateSketch() {
    WorkOccurrence library;
    if (!GetSketchTag()) return;
    const std::vector<EXP_expression*> listed = ListedExps();
    for (EXP_expression* e : listed)
        if (e) EXP_set_exp_visibility(e, true);
    bool written = false;
    for (int i = 0; i < GetNumEditableSketchExps() && i < static_cast<int>(listed.size()); ++i) {
        EXP_expression* sketchExp = listed[static_cast<std::size_t>(i)];
        EXP_expression* slot = GetExp(i + 1);
        if (!sketchExp || !slot) continue;
        written = true;
        const std::string comment = commentOf(sketchExp);
        if (comment.empty()) {
            try {
                driveExp(sketchExp, EXP_ask_rhs(slot));
            } catch (Error::Exception&) {
            }
            continue;
        }
        const std::string formula = Exp::RemoveBlankAndComment(EXP_ask_rhs(slot));
        try {
            driveExp(sketchExp, formula);
        } catch (Error::Exception& e) {
            if (refused(e.askCode())) {
                // The library sketch takes the formula's value in the work part.
                double value = 0;
                EXP_ask_value_of_exp_str(OM_ask_object_tag(ask_owning_part()), formula.c_str(), &value);
                driveExp(sketchExp, EXP_format_value(value).str());
                EXP_set_comment(slot, comment.c_str());
            }
        }
        EXP_set_comment(sketchExp, comment.c_str());
    }
    for (EXP_expression* e : listed)
        if (e) EXP_set_exp_visibility(e, false);
    // The library sketch's feature is built again, and with it what names
    // the feature, when the sketch may have changed: an expression was
    // written or the drawing took new sizes. An unchanged library sketch is
    // left as it is: built again, it would have the update ask every later
    // record of the part whether it hangs on it, at every commit.
    const tag_t sketch = GetSketchTag();
    bool moved = true;
    try {
        moved = SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS);
    } catch (...) {
        // A drawing that cannot take its sizes is left for the update to report.
        SKETCH_update(sketch, SKETCH_UPDATE_FEATURE);
        throw;
    }
    if (written || moved) SKETCH_update(sketch, SKETCH_UPDATE_FEATURE);
}

tag_t SketchExpressionModifierBuilder::CopySketch() {
    if (!GetSketchTag()) return NULL_TAG;
    UpdateSketch();
    tag_t copy = Ship::CopySketchForConversion(GetSketchTag());
    UpdateMeasureObjects(copy);
    return copy;
}

tag_t SketchExpressionModifierBuilder::GetReferenceExp() {
    if (!GetSketchTag()) return NULL_TAG;
    const std::vector<EXP_expression*> listed = ListedExps();
    for (int i = 0; i < GetNumEditableSketchExps() && i < static_cast<int>(listed.size()); ++i)
        if (listed[static_cast<std::size_t>(i)] && isReference(listed[static_cast<std::size_t>(i)]))
            return OM_ask_object_tag(GetExp(i + 1));
    return NULL_TAG;
}

void SketchExpressionModifierBuilder::SetReferenceExp(const char* text) {
    if (!text) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    tag_t reference = GetReferenceExp();
    OM::Object* o = reference ? TAG_ask_pointer_of_tag(reference) : nullptr;
    if (o) driveExp(static_cast<EXP_expression*>(o), text);
}

tag_t SketchExpressionModifierBuilder::CreateGeomAngleFeat(const tag_t* objects) {
    if (!GetSketchTag()) return NULL_TAG;
    const std::vector<EXP_expression*> listed = ListedExps();
    if (std::none_of(listed.begin(), listed.end(), [](const EXP_expression* e) { return e && isReference(e); }))
        return NULL_TAG;
    if (!objects) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    return MEASURE_create_angle_feature(CONTEXT_ask_work_part(), objects[0], objects[1], Exp::UNIT_ANGLE);
}

void SketchExpressionModifierBuilder::UpdateMeasureObjects(tag_t copy) {
    tag_t sketch = copy ? SKETCH_ask_sketch_of_feature(copy) : NULL_TAG;
    if (!sketch) return;
    const std::vector<EXP_expression*> copied = SKET_ask_exps_of_sketch(sketch);
    PART_part* owning = ask_owning_part();
    for (int slot = 1; slot <= kSlots; ++slot) {
        EXP_expression* e = GetExp(slot);
        if (!e) continue;
        const std::string text = formulaOf(e);
        const std::string comment = commentOf(e);
        if (comment.empty() || !MEASURE_get_so_of_name(owning, text.c_str())) continue;
        auto match = std::find_if(copied.begin(), copied.end(),
                                  [&](const EXP_expression* c) { return commentOf(c) == comment; });
        if (match == copied.end()) continue;
        EXP_set_exp_visibility(*match, true);
        driveExp(*match, text);
        driveExp(e, "0");
        EXP_set_comment(*match, comment.c_str());
    }
}

}  // namespace ShipJA
}  // namespace Vemo
