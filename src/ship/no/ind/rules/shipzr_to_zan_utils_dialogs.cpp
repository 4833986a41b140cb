/*
 * Reads and sets dimension components for the dialogs, turns end-cut options into rule
 * expressions, and rebuilds kernel B-curves over a unit knot range. The dimension accessors share
 * two helpers that accept a null component, while the setters skip one. For end cuts, the type
 * number selects a list of fields, and each field supplies an expression name and a unit for the
 * edit call. The curve routine stands apart: it reports failure through its result argument
 * instead of letting a host error out.
 */
#include "ship/no/ind/rules/shipzr_to_zan_utils_dialogs.h"

#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/kernel.h"
#include "vemo/sm.h"

using Vemo::UICOMP_SHIP_endcut_options;

namespace {

// The pointer is either a constant empty text or the component's own text, so a caller must not
// free it.
const char* dimString(Vemo::UICOMP_dimension* d) { return d ? d->GetValueText() : ""; }
double dimValue(Vemo::UICOMP_dimension* d) { return d ? d->GetValue() : 0.0; }

// The expressions an end-cut type sets, in order.
std::vector<UICOMP_SHIP_endcut_options::Field> fieldsOfType(int type) {
    using F = UICOMP_SHIP_endcut_options;
    switch (type) {
        case 1: return {F::ANGLE};
        case 2: return {F::RADIUS, F::ANGLE};
        case 3: return {F::SETBACK, F::ANGLE};
        case 4: return {F::RADIUS, F::LENGTH};
        case 5: return {F::RADIUS, F::LENGTH, F::ANGLE};
        case 6: return {F::HEIGHT, F::ANGLE};
        case 7: return {F::RADIUS, F::HEIGHT, F::ANGLE};
        // A type outside 1 to 7 has no fields, so writeEnd then leaves the instance's expressions
        // as they are.
        default: return {};
    }
}

const char* dialogExpressionOf(UICOMP_SHIP_endcut_options::Field field) {
    switch (field) {
        case UICOMP_SHIP_endcut_options::RADIUS: return "endcut_radius";
        case UICOMP_SHIP_endcut_options::SETBACK: return "endcut_setback";
        case UICOMP_SHIP_endcut_options::LENGTH: return "endcut_length";
        case UICOMP_SHIP_endcut_options::HEIGHT: return "endcut_height";
        // ANGLE arrives here, as would a field with no case of its own.
        default: return "endcut_angle";
    }
}

// Loops over the fields of the component's type and edits one expression for each. With type 3 and
// suffix "2" it writes endcut_setback2, then endcut_angle2.
void writeEnd(UICOMP_SHIP_endcut_options* options, const char* suffix, const char* instance) {
    if (!options) return;
    for (UICOMP_SHIP_endcut_options::Field f : fieldsOfType(options->GetEndcutType())) {
        std::string name = std::string(dialogExpressionOf(f)) + suffix;
        // The text is passed on unevaluated, so the measure has to state whether it is an angle or
        // a length.
        auto measure = f == UICOMP_SHIP_endcut_options::ANGLE ? Vemo::Exp::UNIT_ANGLE : Vemo::Exp::UNIT_LENGTH;
        SHIPZR_edit_zr_expression_value(instance, name.c_str(), options->GetFieldText(f), measure);
    }
}

}  // namespace

const char* SHIPZR_get_linear_dim_string(Vemo::UICOMP_linear_dim* d) { return dimString(d); }
const char* SHIPZR_get_angular_dim_string(Vemo::UICOMP_angular_dim* d) { return dimString(d); }
const char* SHIPZR_get_on_path_dim_string(Vemo::UICOMP_on_path_dim* d) { return dimString(d); }
double SHIPZR_get_linear_dim_value(Vemo::UICOMP_linear_dim* d) { return dimValue(d); }
double SHIPZR_get_angular_dim_value(Vemo::UICOMP_angular_dim* d) { return dimValue(d); }
double SHIPZR_get_on_path_dim_value(Vemo::UICOMP_on_path_dim* d) { return dimValue(d); }

void SHIPZR_set_linear_dim_value(Vemo::UICOMP_linear_dim* d, double value) {
    if (d) d->SetValue(value, 2);
}

void SHIPZR_set_on_path_dim_value(Vemo::UICOMP_on_path_dim* d, double value) {
    if (d) d->SetValue(value, 0);
}

void SHIPZR_set_on_path_dim_string(Vemo::UICOMP_on_path_dim* d, const char* text) {
    if (d) d->SetValueText(text, 2);
}

void SHIPZR_reverse_linear_dim_orientation(Vemo::UICOMP_linear_dim* d) {
    if (!d) return;
    double v[3];
    d->GetDirection(v);
    // Flips the sign of each component in a local copy, so (1, 2, -3) becomes (-1, -2, 3); the
    // dimension changes only at SetDirection.
    for (double& c : v) c = -c;
    d->SetDirection(v);
}

Vemo::UString SHIPZR_get_linear_dimension_string(Vemo::UICOMP_linear_dim* d) { return Vemo::UString(dimString(d)); }

void SHIPZR_edit_endcut_ZR_exps(UICOMP_SHIP_endcut_options* first, UICOMP_SHIP_endcut_options* second,
                                bool firstOnly, const char* instance) {
    writeEnd(first, "", instance);
    if (!firstOnly) writeEnd(second, "2", instance);
}

void SHIPZR_edit_endcut_ZR_exps(UICOMP_SHIP_endcut_options* first, UICOMP_SHIP_endcut_options* second,
                                bool firstOnly, const Vemo::UString& instance) {
    // The text pointer is used only within this call, while the caller's string is still alive.
    SHIPZR_edit_endcut_ZR_exps(first, second, firstOnly, instance.utf8_str());
}

void SHIPZR_normalize_wq_bcurve(int curve, int* result) {
    if (!result) return;
    *result = 0;
    try {
        QG_BCURVE_sf_t sf{};
        QG_BCURVE_ask(curve, &sf);
        // Holds a reference to sf and frees its three arrays when the block is left, be it by the
        // early return, normally or by an exception.
        struct Free {
            QG_BCURVE_sf_t& sf;
            ~Free() {
                SM_free(sf.vertex);
                SM_free(sf.knot_mult);
                SM_free(sf.knots);
            }
        } release{sf};
        tag_t made = 0;
        if (sf.is_periodic) {
            QG_ENTITY_copy(curve, &made);
        } else {
            // Both ends are copied first because the loop below overwrites them while it still
            // needs their values.
            double first = sf.knots[0], last = sf.knots[sf.n_knots - 1];
            // Equal end knots span nothing: there is no curve to give.
            if (!(last > first)) return;
            // Shifts and scales linearly, which keeps the knot spacing in proportion: 2, 2, 3, 6,
            // 6 becomes 0, 0, 0.25, 1, 1.
            for (int i = 0; i < sf.n_knots; ++i) sf.knots[i] = (sf.knots[i] - first) / (last - first);
            QG_BCURVE_create(&sf, &made);
        }
        *result = made;
    } catch (Vemo::Error::Exception& e) {
        // The result was set to 0 at the start and is assigned only after a successful copy or
        // create, so it is still 0 here.
        e.Acknowledge();
    }
}
