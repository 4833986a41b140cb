// Sketch extents and section curve order.
#include "ship/no/ind/rules/ship_library_sketch.h"

#include <algorithm>
#include <string>
#include <strings.h>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/part.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/update.h"
#include "vemo/sketch.h"
#include "vemo/commit_services.h"
#include "vemo/smart_object.h"

namespace K = Vemo::Ship::Kernel;

namespace {
// Returned when no member of a sketch could be measured, in place of 0.
const int kUnhandledSketchCurve = 3685058;

// Drops the midpoint, which the chain building has no use for.
void LibraryCurveEnds(tag_t curve, double start[3], double end[3]) {
    double mid[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curve, start, end, mid);
}
}  // namespace

// Measures in the sketch's own coordinates. The outputs are set to zero first, so they hold
// defined values even when an error code is returned.
int SHIP_LIBRARY_get_sketch_dimensions(tag_t sketch, double* minX, double* maxX, double* minY, double* maxY) {
    *minX = *maxX = *minY = *maxY = 0.0;
    const double tol = MODL_ask_distance_tolerance();
    bool first = true;
    // The first point sets all four extremes, so a sketch lying away from the origin does not get
    // 0 into its box. Later points count only when they pass an extreme by more than the
    // tolerance.
    auto extend = [&](double x, double y) {
        if (first) {
            *minX = *maxX = x;
            *minY = *maxY = y;
            first = false;
            return;
        }
        if (x < *minX - tol) *minX = x;
        if (x > *maxX + tol) *maxX = x;
        if (y < *minY - tol) *minY = y;
        if (y > *maxY + tol) *maxY = y;
    };
    std::vector<tag_t> members = SKETCH_ask_geometry(sketch);
    std::size_t unhandled = 0;
    for (tag_t member : members) {
        // Reference curves neither widen the box nor count as unhandled.
        if (SKETCH_is_reference(member)) continue;
        switch (SKETCH_ask_curve_kind(member)) {
            case SKETCH_CURVE_LINE: {
                double s[3], e[3];
                SKETCH_ask_line(member, s, e);
                extend(s[0], s[1]);
                extend(e[0], e[1]);
                break;
            }
            case SKETCH_CURVE_ARC: {
                // The box of the whole circle, whatever part of it the arc spans.
                double c[3], r = 0, a0 = 0, a1 = 0;
                SKETCH_ask_arc(member, c, &r, &a0, &a1);
                extend(c[0] - r, c[1] - r);
                extend(c[0] + r, c[1] + r);
                break;
            }
            default:
                ++unhandled;
        }
    }
    // The two counts are equal when every member is a non-reference curve of another kind, and
    // also for an empty sketch, where both are 0. A single line or arc is enough for a result of
    // 0.
    return unhandled == members.size() ? kUnhandledSketchCurve : 0;
}

// Chains the curves end to end from the start curve, with the second curve next to it where the
// chain allows. Curves are only reordered, so the list keeps its length.
void SHIP_LIBRARY_sortSectionCurves(std::vector<tag_t>& curves, tag_t startCurve, tag_t secondCurve) {
    if (curves.empty()) return;
    const double tol = MODL_ask_distance_tolerance();
    std::vector<tag_t> rest = curves, chain;
    // The curve must still be in the pool, because erasing a missing one is undefined. Erasing
    // also invalidates a running loop over the pool, which is why the search below breaks right
    // after it.
    auto take = [&](tag_t c) { rest.erase(std::find(rest.begin(), rest.end(), c)); };
    // If the start curve is not in the list, the first one given takes its place.
    tag_t first = std::find(rest.begin(), rest.end(), startCurve) != rest.end() ? startCurve : rest.front();
    take(first);
    chain.push_back(first);
    double head[3], tail[3];
    LibraryCurveEnds(first, head, tail);
    // Grow the chain at its tail, then at its head, while a curve meets it.
    for (bool atTail : {true, false}) {
        // Each curve added moves the free end, so the search starts over from the whole pool until
        // a pass adds nothing.
        for (bool grew = true; grew;) {
            grew = false;
            for (tag_t c : rest) {
                double s[3], e[3];
                LibraryCurveEnds(c, s, e);
                double* free = atTail ? tail : head;
                // The end of the candidate that does not touch becomes the new free end. Either
                // end may touch, so curves drawn in opposite directions still chain.
                const double* other = nullptr;
                if (K::Distance(s, free) <= tol) other = e;
                else if (K::Distance(e, free) <= tol) other = s;
                if (!other) continue;
                for (int i = 0; i < 3; ++i) free[i] = other[i];
                if (atTail) chain.push_back(c);
                else chain.insert(chain.begin(), c);
                take(c);
                grew = true;
                break;
            }
        }
    }
    // A chain that had to grow at its head is turned to begin with the start.
    auto at = std::find(chain.begin(), chain.end(), first);
    // A chain of x, y, start, b becomes start, b, x, y.
    std::rotate(chain.begin(), at, chain.end());
    // Turns the rest round when the wrong neighbour follows. For a closed loop of start, a, b,
    // second, this gives start, second, b, a.
    if (chain.size() > 1 && chain[1] != secondCurve) std::reverse(chain.begin() + 1, chain.end());
    // Curves that never met the chain are kept and follow in their given order.
    chain.insert(chain.end(), rest.begin(), rest.end());
    curves = chain;
}

// Gives -1 for a null tag or a curve without the attribute. Otherwise the stored text is read as a
// number and cut to an integer.
int library_legacy_curve_index(tag_t curve) {
    Vemo::UString value;
    if (!curve || !Vemo::Ship::SHIP_UTILS_GetAttributeValue(curve, "SA_LEGACY_CURVE_INDEX", &value)) return -1;
    return static_cast<int>(Vemo::StrtodC(value.str().c_str(), nullptr));
}

// Compares without regard to order: A, B matches B, A. The counts must be equal, and every output
// needs an identical curve in the list.
bool SHIP_LIBRARY_section_is_identical(tag_t section, const std::vector<tag_t>& curves) {
    std::vector<tag_t> outputs = SC_section_ask_all_members(section);
    if (outputs.size() != curves.size()) return false;
    std::size_t matched = 0;
    for (tag_t output : outputs)
        for (tag_t c : curves)
            if (SHIP_UTILS_curves_are_identical(output, c)) {
                ++matched;
                break;
            }
    return matched == curves.size();
}

// Carries new geometry over to the curves the section already has, so that these stay in place,
// and replaces members only where the counts differ. The new curves that are not taken into the
// section are marked for deletion.
void SHIP_LIBRARY_edit_dumb_section(tag_t section, const std::vector<tag_t>& curves, tag_t keyCurve,
                                    const double helpPoint[3]) {
    // Nothing has changed, so the freshly made curves are surplus and the section is not touched.
    if (SHIP_LIBRARY_section_is_identical(section, curves)) {
        for (tag_t c : curves) UPDATE_log_object_to_delete(c);
        return;
    }
    // Only a section with exactly one element is edited; any other is left as it is.
    if (SC_section_ask_element_count(section) != 1) return;
    std::vector<tag_t> existing = SC_section_ask_members(section, 0);
    if (existing.empty()) return;
    for (tag_t e : existing)
        if (!CURVE_is_curve(e)) return;  // only curves can take new geometry in place
    const std::size_t shared = std::min(curves.size(), existing.size());
    std::vector<tag_t> result;
    for (std::size_t i = 0; i < shared; ++i) {
        // Brings the existing curve with legacy index i to position i before pairing. Indices 2,
        // 0, 1 become 0, 2, 1 after the first swap and 0, 1, 2 after the second. Without indices
        // the pairing is simply by position.
        for (std::size_t j = i; j < shared; ++j)
            if (library_legacy_curve_index(existing[j]) == static_cast<int>(i)) {
                std::swap(existing[i], existing[j]);
                break;
            }
        CURVE_edit_geometry(existing[i], curves[i]);
        result.push_back(existing[i]);
        // The new curve is about to be deleted, so the key has to move to the existing curve that
        // took its geometry.
        if (keyCurve == curves[i]) keyCurve = existing[i];
        UPDATE_log_object_to_delete(curves[i]);
    }
    // New curves beyond the old count join the section themselves; old curves beyond the new count
    // are marked for deletion.
    for (std::size_t i = shared; i < curves.size(); ++i) result.push_back(curves[i]);
    for (std::size_t i = shared; i < existing.size(); ++i) UPDATE_log_object_to_delete(existing[i]);
    SC_section_replace_members(section, 0, result);
    // The start is set last, once the key curve is a member. A null key leaves the start alone.
    if (keyCurve) SC_section_set_start(section, keyCurve, helpPoint);
}

namespace {

// The comment of an expression, the label of a dimension; "REF" (any case)
// marks a reference dimension that is never shown or listed.
bool IsLabelled(const Vemo::EXP_expression* exp, std::string* label) {
    const std::string comment = Vemo::ExpZr::ExtractComment(exp).str();
    if (comment.empty() || strcasecmp(comment.c_str(), "REF") == 0) return false;
    // Callers that only need the yes or no pass null.
    if (label) *label = comment;
    return true;
}

// A feature without a sketch gives an empty list, so callers can loop without a check.
std::vector<Vemo::EXP_expression*> ExpressionsOfFeature(tag_t feature) {
    tag_t sketch = SKETCH_ask_sketch_of_feature(feature);
    return sketch ? SKET_ask_exps_of_sketch(sketch) : std::vector<Vemo::EXP_expression*>{};
}

}  // namespace

// Builds one braced, comma separated list, or {} when no curve gives an item. The text is a fresh
// copy that is handed to the caller.
void SHIP_LIBRARY_get_sketch_curves(tag_t sketch, char** text) {
    std::string out = "{";
    bool first = true;
    for (tag_t member : SKETCH_ask_geometry(sketch)) {
        if (SKETCH_is_reference(member)) continue;
        const std::string item = Vemo::Ship::Library::CurveItem(member, false);
        if (item.empty()) continue;
        out += (first ? "" : ",") + item;
        first = false;
    }
    *text = SM_string_copy((out + "}").c_str());
}

// Each entry is a label and a value with six decimals, so 10 is written as 10.000000, and a blank
// follows its closing brace. Unlabelled and REF expressions are left out.
Vemo::UString SHIP_LIBRARY_get_sketch_exps(tag_t sketch) {
    std::string out = "{";
    bool first = true;
    for (Vemo::EXP_expression* exp : SKET_ask_exps_of_sketch(sketch)) {
        std::string label;
        if (!IsLabelled(exp, &label)) continue;
        out += (first ? "{" : ",{") + Vemo::Ship::Library::Quote(label.c_str()) +
               Vemo::FormatC(",%f} ", EXP_ask_value_of_exp(exp));
        first = false;
    }
    return out + "}";
}

Vemo::UString SHIP_LIBRARY_get_sketch_attrib_string(const Vemo::FEATURE_RECORD* record) {
    if (!record || !SKETCH_ask_sketch_of_feature(record->ask_tag())) return "";
    std::string out;
    for (Vemo::EXP_expression* exp : ExpressionsOfFeature(record->ask_tag())) {
        std::string label;
        if (!IsLabelled(exp, &label)) continue;
        if (!out.empty()) out += ", ";
        // Values have two decimals and are padded to five characters: 100 gives "H = 100.00",
        // while 7.5 gives "H =  7.50" with an extra blank.
        out += Vemo::FormatC("%s = %5.2f", label.c_str(), EXP_ask_value_of_exp(exp));
    }
    return out;
}

// Hides unlabelled expressions too, whereas the matching show call brings back only the labelled
// ones. Null records are skipped.
void SHIP_LIBRARY_hide_sketch_expressions(int count, Vemo::FEATURE_RECORD* const* records) {
    for (int i = 0; i < count; ++i) {
        if (!records[i]) continue;
        // The host keeps no constant expressions: every one of the sketch is hidden.
        for (Vemo::EXP_expression* exp : ExpressionsOfFeature(records[i]->ask_tag()))
            EXP_set_exp_visibility(exp, false);
    }
}

void SHIP_LIBRARY_show_sketch_expressions(const Vemo::FEATURE_RECORD* record) {
    if (!record) return;
    for (Vemo::EXP_expression* exp : ExpressionsOfFeature(record->ask_tag()))
        if (IsLabelled(exp, nullptr)) EXP_set_exp_visibility(exp, true);
}

// Looks at lines only. The result starts at 0, so it is never negative, and xMin is only ever
// lowered, so the caller must set it to a starting value first.
double SHIP_LIBRARY_get_sketch_yMaz_and_xMin(tag_t sketch, double* xMin) {
    const double tol = MODL_ask_distance_tolerance();
    double yMax = 0.0;
    for (tag_t member : SKETCH_ask_geometry(sketch)) {
        if (SKETCH_is_reference(member) || SKETCH_ask_curve_kind(member) != SKETCH_CURVE_LINE) continue;
        double ends[2][3], model[3];
        SKETCH_ask_line(member, ends[0], ends[1]);
        for (const auto& p : ends) {
            // The ends are compared in model coordinates, so the sketch's position counts here,
            // unlike in the sketch dimensions.
            SKETCH_map_to_model(sketch, p, model);
            if (model[1] > yMax + tol) yMax = model[1];
            if (model[0] < *xMin - tol) *xMin = model[0];
        }
    }
    return yMax;
}

namespace {

// A section of the work part made from the sketch's non-reference members as
// one curves rule; NULL_TAG when the rule cannot be added (the section is
// deleted then).
tag_t SectionOfSketch(tag_t sketch) {
    std::vector<tag_t> members;
    for (tag_t m : SKETCH_ask_geometry(sketch))
        if (!SKETCH_is_reference(m)) members.push_back(m);
    const tag_t section = SC_create_section();
    // The section exists before the rule is added, so a failure has to delete it here or it would
    // remain in the part.
    try {
        SC_section_add_curves_rule(section, members, 1e-8, 1e-8, 1e-10, nullptr);
    } catch (const Vemo::Error::Exception&) {
        OM_delete_object(Vemo::OM::TAG_ask_pointer_of_tag(section));
        return NULL_TAG;
    }
    return section;
}

}  // namespace

// Builds a temporary section from the sketch and judges its loops. Curves that cannot form a
// section make the sketch unusable.
bool SHIP_LIBRARY_validate_sketch(tag_t sketch, bool allowSeveralLoops, bool skipClosedTest) {
    const tag_t section = SectionOfSketch(sketch);
    if (!section) return false;
    bool usable = true;
    try {
        const std::vector<SC_section_loop_s> loops = SC_section_ask_loops(section);
        // The closed test looks at every loop, but only if the number of loops has passed.
        if (!allowSeveralLoops && loops.size() > 1) usable = false;
        if (usable && !skipClosedTest)
            for (const SC_section_loop_s& loop : loops)
                if (!loop.closed) usable = false;
    } catch (const Vemo::Error::Exception&) {
        usable = false;
    }
    // Placed after the catch, so the temporary section goes away whether or not reading the loops
    // failed.
    OM_delete_object(Vemo::OM::TAG_ask_pointer_of_tag(section));
    return usable;
}

// The section is not deleted here and stays with the caller. NULL_TAG covers a null record, a
// feature without a sketch and a failed rule.
tag_t SHIP_LIBRARY_get_section_from_sketch(const Vemo::FEATURE_RECORD* record) {
    const tag_t sketch = record ? SKETCH_ask_sketch_of_feature(record->ask_tag()) : NULL_TAG;
    return sketch ? SectionOfSketch(sketch) : NULL_TAG;
}

void SHIP_LIBRARY_update_sketch(tag_t sketchFeature) {
    const tag_t sketch = SHIP_UTILS_get_sketch_rm_tag(sketchFeature);
    const Vemo::PART_part* work = CONTEXT_ask_work_part();
    for (Vemo::EXP_expression* exp : SKET_ask_exps_of_sketch(sketch)) {
        // The right-hand side serves as the name of a smart object, so a trailing comment and the
        // blanks before it must go: "W1 // Width" becomes "W1". A null right-hand side becomes an
        // empty name.
        std::string name = EXP_ask_rhs(exp) ? EXP_ask_rhs(exp) : "";
        const std::size_t comment = name.find("//");
        if (comment != std::string::npos) name.erase(comment);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        const tag_t smart = SO_ask_object_of_name(work, name.c_str());
        if (!smart) continue;
        // Parents are evaluated before the object itself, so that it is worked out from their
        // current values.
        for (tag_t parent : SO_ask_parents(smart))
            if (SO_is_smart_object(parent)) SO_evaluate(parent);
        SO_evaluate(smart);
    }
    // Runs once, after all the smart objects are evaluated, so the sketch picks up the new values
    // together.
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS | SKETCH_UPDATE_FEATURE);
}
