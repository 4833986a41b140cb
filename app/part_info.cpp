/*
 * Opens a part and writes a plain-text report about it to standard output, section by section,
 * with errors going to standard error. PrintPartInfo drives the work: it gathers a section's
 * entries before printing the heading, which carries their count, and leaves the wording of tags
 * and values to small helpers that return strings. Kernel measures and boxes are divided by the
 * part's kernel scale, so the figures come out in part units. Component parts are loaded before
 * the components and parameter objects are listed, because the descriptions follow references into
 * those parts.
 */
#include "part_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_check.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"

namespace keelform_app {

namespace {

// The order of the tests decides when several flags are set: suppression hides the rest, and a
// record that is both built and out of date reads "out of date".
std::string stateOf(const Vemo::FEATURE_RECORD* record) {
    using namespace Vemo;
    int state = record->GetState();
    if (FREC_is_suppressed(record)) return "suppressed";
    if (state & FREC_STATE_FAILED) return "failed";
    if (state & FREC_STATE_OUT_OF_DATE) return "out of date";
    if (state & FREC_STATE_BUILT) return "built";
    return "not built";
}

// Strings are quoted so that the text "5" can be told from the integer 5; dates stay unquoted. A
// real has six decimals and its unit only when it has one, so 2.5 gives "2.500000 mm" or plain
// "2.500000".
std::string valueText(const Vemo::Attr::Value& v) {
    using namespace Vemo::Attr;
    switch (v.GetType()) {
        case TYPE_INTEGER: return std::to_string(v.GetInteger());
        case TYPE_REAL: {
            std::string unit = v.GetUnit().str();
            return Vemo::FormatC("%.6f", v.GetReal()) + (unit.empty() ? "" : " " + unit);
        }
        case TYPE_BOOLEAN: return v.GetLogical() ? "true" : "false";
        case TYPE_DATE: return v.GetString().str();
        case TYPE_STRING: return "\"" + v.GetString().str() + "\"";
    }
    // Reached only for a type the switch does not list; the attribute then prints with nothing
    // after its equals sign.
    return std::string();
}

// The body's measure in part units: the volume of a solid, the area of a
// sheet, the length of a wire.
std::string measureOf(tag_t body, double scale, const char* unit) {
    int type = 0;
    QG_BODY_ask_type(body, &type);
    double amount = 0.0;
    QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    // The scale is the number of kernel units in one part unit, so it is divided out once for each
    // dimension of the measure. With a scale of 0.001, a cube of side 10 has the kernel volume
    // 1e-6, and 1e-6 / 1e-9 prints as 1000.000.
    switch (type) {
        case QG_BODY_type_solid: return Vemo::FormatC("solid, volume %.3f %s^3", amount / std::pow(scale, 3), unit);
        case QG_BODY_type_sheet: return Vemo::FormatC("sheet, area %.3f %s^2", amount / std::pow(scale, 2), unit);
        case QG_BODY_type_wire: return Vemo::FormatC("wire, length %.3f %s", amount / scale, unit);
    }
    return "body";
}

std::string point(const double p[3]) { return Vemo::FormatC("(%.3f, %.3f, %.3f)", p[0], p[1], p[2]); }

// Where the entity lies, in part units of the assembly that shows it: its
// kernel box, moved by the placement of its occurrence (every corner, so a
// turned component gives the box around the turned entity). Empty when the
// entity has no kernel geometry.
std::string boxOf(tag_t object) {
    using namespace Vemo;
    const bool occurrence = OCC_is_occurrence(object);
    // An occurrence only shows geometry held elsewhere, so the kernel entity, the part and its
    // scale are all taken from the prototype; the occurrence itself supplies the placement alone.
    const tag_t prototype = occurrence ? OCC_ask_prototype(object) : object;
    const tag_t kernel = TOPOL_ask_kernel_entity(prototype);
    PART_part* part = PART_ask_part_of_object(prototype);
    QG_BOX_t box{};
    if (!kernel || !part || QG_TOPOL_find_box(kernel, &box) != 0) return std::string();
    // Row-major 4 by 4 matrix, with the offset in elements 3, 7 and 11. The identity stays in
    // force for an object that is not an occurrence, so its box is given in its own part's
    // coordinates.
    double placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (occurrence) OCC_ask_placement(object, placement);
    const double scale = PART_ask_kernel_scale(part);
    // The limits start inverted, so the first corner replaces both of them.
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number pick the low (0 to 2) or high (3 to 5) coordinate on
        // each axis: corner 5, binary 101, takes high x, low y and high z. Dividing by the scale
        // comes before the placement, so that the offset is added to lengths in part units.
        const double p[3] = {box.coord[(corner & 1) ? 3 : 0] / scale, box.coord[(corner & 2) ? 4 : 1] / scale,
                             box.coord[(corner & 4) ? 5 : 2] / scale};
        for (int r = 0; r < 3; ++r) {
            // Row r of the matrix gives coordinate r of the moved corner. A box from (0, 0, 0) to
            // (10, 2, 1) turned a quarter about z, where (x, y) becomes (-y, x), ends as (-2, 0,
            // 0) to (0, 10, 1); moving only the two extreme corners would not do for every turn.
            const double q = placement[4 * r] * p[0] + placement[4 * r + 1] * p[1] + placement[4 * r + 2] * p[2] +
                             placement[4 * r + 3];
            low[r] = std::min(low[r], q);
            high[r] = std::max(high[r], q);
        }
    }
    return "box " + point(low) + " to " + point(high);
}

// The components from the root down to the occurrence, by their instance
// names (the part's name for a component without one).
std::string componentPath(tag_t occurrence) {
    using namespace Vemo;
    std::string path;
    // A part occurrence counts as the first step of its own path; a face or body occurrence starts
    // at the part occurrence that holds it. Each further step goes one level up.
    for (tag_t partOcc = OCC_is_part_occurrence(occurrence) ? occurrence : OCC_ask_part_occ(occurrence); partOcc;
         partOcc = OCC_ask_part_occ(partOcc)) {
        const tag_t component = OCC_ask_component(partOcc);
        // A part occurrence without a component adds no name and ends the climb.
        if (!component) break;
        std::string name = ASSY_ask_component_instance_name(component).str();
        if (name.empty()) name = ASSY_ask_component_part_name(component).str();
        // The climb runs from the inside out, so each name goes in front: "bolt" becomes
        // "frame/bolt" at the next level.
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

// What a parameter object refers to, as a user finds it again: its kind and
// name, its part, the components it is seen through and where it lies.
std::string describeObject(tag_t object) {
    using namespace Vemo;
    // A null tag is answered with words rather than an empty string, so callers that pass unset
    // references on still print something readable.
    if (!object) return "none (not set, or its part is not loaded)";
    const bool occurrence = OCC_is_occurrence(object);
    const tag_t prototype = occurrence ? OCC_ask_prototype(object) : object;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(prototype, &type, &subtype);
    std::string kind = "object";
    // Bodies, faces and edges share one object type and are told apart by subtype; a subtype that
    // is neither face nor edge reads "body".
    if (type == OBJ_TYPE_SOLID_BODY)
        kind = subtype == OBJ_SUBTYPE_FACE ? "face" : subtype == OBJ_SUBTYPE_EDGE ? "edge" : "body";
    else if (type == OBJ_TYPE_DATUM_PLANE)
        kind = "datum plane";
    std::string name;
    // A feature's name comes from its record, not from the object. When the object is no feature,
    // or no record is found for it, the object's own name is used.
    if (FEATURE_RECORD* record = type == OBJ_TYPE_FEATURE ? FREC_ask_frec_of_object(prototype) : nullptr) {
        kind = "feature";
        name = FREC_ask_name(record).str();
    } else {
        name = OBJ_ask_name(prototype).str();
    }
    std::string text = kind + (name.empty() ? "" : " \"" + name + "\"");
    // The part named here is the one that holds the prototype, while the path after "through"
    // tells which use of it is meant: face "top" of bracket through frame/bracket.
    if (PART_part* part = PART_ask_part_of_object(prototype)) text += " of " + PART_ask_name(part).str();
    if (occurrence) text += " through " + componentPath(object);
    if (type == OBJ_TYPE_SOLID_BODY) {
        const std::string box = boxOf(object);
        if (!box.empty()) text += ", " + box;
    }
    return text;
}

// Takes over a buffer that must be released with SM_free: the text is copied first, then the
// buffer is freed, so the caller must not use the pointer again. Null gives an empty string.
std::string takeText(char* text) {
    std::string s = text ? text : "";
    SM_free(text);
    return s;
}

// A standard part's parameter object: its classification and what it was
// placed on, its links and its named parameters.
void printParameterObject(tag_t apo, const Vemo::PART_part* part) {
    using namespace Vemo;
    Tooling::AssoParamObj* view = Tooling::APO_ask_object(apo);
    if (!view) return;
    std::string classification;
    // All three levels are fetched before the loop starts, and each is freed in its own turn by
    // takeText. Empty levels are left out along with their separator, so "Screw", "" and "Hex"
    // give "Screw / Hex".
    for (char* level : {Tooling::APO_GetPartTypeParam(apo), Tooling::APO_GetPartSubtypeParam(apo),
                         Tooling::APO_GetPartSubSubtypeParam(apo)}) {
        const std::string text = takeText(level);
        if (!text.empty()) classification += (classification.empty() ? "" : " / ") + text;
    }
    std::printf("  \"%s\" in %s: %s", view->ClassName().utf8_str(), PART_ask_name(part).utf8_str(),
                classification.empty() ? "no classification" : classification.c_str());
    const std::string config = takeText(Tooling::APO_GetConfigAttribute1(apo));
    if (!config.empty()) std::printf(", configuration \"%s\"", config.c_str());
    std::printf("\n");
    const std::vector<tag_t> selections = Tooling::APO_GetSelectionParam(apo);
    // The number is the place in the full list, so skipped null entries leave gaps: with the
    // second of three unset, selections 1 and 3 are printed. The planes below are numbered the
    // same way.
    for (std::size_t i = 0; i < selections.size(); ++i)
        if (selections[i]) std::printf("    selection %zu: %s\n", i + 1, describeObject(selections[i]).c_str());
    const std::vector<tag_t> planes = Tooling::APO_GetSelectionPlaneParam(apo);
    for (std::size_t i = 0; i < planes.size(); ++i)
        if (planes[i]) std::printf("    plane %zu: %s\n", i + 1, describeObject(planes[i]).c_str());
    const std::vector<tag_t> links = Tooling::APO_GetLinkRefParam(apo);
    // Unlike selections and planes, a null link is printed too, with describeObject's "none" text.
    for (std::size_t i = 0; i < links.size(); ++i)
        std::printf("    link %zu: %s\n", i + 1, describeObject(links[i]).c_str());
    for (const UString& name : view->GetParamNames()) {
        std::unique_ptr<Tooling::AssoParam> param = view->GetParamByName(name.utf8_str());
        if (!param) continue;
        // Strings, integers and objects go into one list in that order. Quotes mark the strings
        // and square brackets the objects, so the kinds stay apart on the joined line; a parameter
        // without values prints its name alone.
        std::vector<std::string> values;
        for (const UString& v : param->strings) values.push_back("\"" + v.str() + "\"");
        for (int v : param->integers) values.push_back(std::to_string(v));
        for (tag_t v : param->objects) values.push_back("[" + describeObject(v) + "]");
        std::string joined;
        for (const std::string& v : values) joined += (joined.empty() ? "" : ", ") + v;
        std::printf("    %s: %s\n", name.utf8_str(), joined.c_str());
    }
}

// Where a user finds the object: its layer, its own colour and the
// reference sets that hold it.
std::string displayOf(tag_t object) {
    using namespace Vemo;
    std::string text = "layer " + std::to_string(PART_ask_layer(object));
    // A colour of 0 is reported as the object having none of its own.
    const int colour = DISPLAY_ask_color(object);
    text += colour ? ", colour " + std::to_string(colour) : ", no colour of its own";
    std::string sets;
    for (tag_t set : REFSET_ask_sets_of_object(object))
        sets += (sets.empty() ? "\"" : ", \"") + REFSET_ask_name(set).str() + "\"";
    return text + (sets.empty() ? ", in no reference set" : ", reference sets " + sets);
}

void printAttributes(tag_t object, const char* indent) {
    for (const Vemo::Attr::UserAttribute& a : Vemo::Attr::GetUserAttributes(object))
        std::printf("%s%s = %s\n", indent, a.title.utf8_str(), valueText(a.value).c_str());
}

// The full view of a body: where it lies, where a user finds it and what
// it carries.
void printBodyDetails(tag_t body) {
    const std::string box = boxOf(body);
    if (!box.empty()) std::printf("    %s\n", box.c_str());
    std::printf("    %s\n", displayOf(body).c_str());
    printAttributes(body, "    ");
}

// The user layers of a category's mask, runs of neighbours joined
// ("200-206").
std::string layersOf(const unsigned int mask[LAYER_MASK_WORDS]) {
    std::string text;
    for (int layer = PART_LAYER_FIRST; layer <= PART_LAYER_LAST_USER; ++layer) {
        // Layer numbers start at 1 and bits at 0, hence the l - 1: layer 200 is bit 7 of word 6,
        // as 199 = 6 * 32 + 7. The range test comes first because the run search below asks about
        // last + 1, which may lie beyond the last user layer; there it answers no and ends the
        // run.
        auto in = [&](int l) { return l <= PART_LAYER_LAST_USER && (mask[(l - 1) / 32] >> ((l - 1) % 32)) & 1u; };
        if (!in(layer)) continue;
        int last = layer;
        while (in(last + 1)) ++last;
        text += (text.empty() ? "" : ", ") + std::to_string(layer) + (last > layer ? "-" + std::to_string(last) : "");
        // Skips the run just written; the loop's own increment then moves on to the layer after
        // it.
        layer = last;
    }
    return text.empty() ? "no layers" : "layers " + text;
}

}  // namespace

void PrintWrapped(const std::vector<std::string>& words) {
    std::string line = " ";
    for (const std::string& word : words) {
        // The added 1 is the space before the word. A line of 90 characters still takes a word of
        // 9, making exactly 100, while a word of 10 starts a new line.
        if (line.size() + word.size() + 1 > 100) {
            std::printf("%s\n", line.c_str());
            line = " ";
        }
        line += " " + word;
    }
    // A line still holding only its starting space has no words, so an empty list prints nothing.
    if (line.size() > 1) std::printf("%s\n", line.c_str());
}

int PrintPartInfo(const std::string& path, bool full) {
    using namespace Vemo;
    // Opening has a try block of its own, so a part that cannot be opened ends the run before any
    // of the report is printed.
    PART_part* part = nullptr;
    try {
        part = PART_open(path);
    } catch (const Error::Exception& e) {
        std::fprintf(stderr, "keelform: error %d: %s\n", e.askCode(), e.askText().c_str());
        return 1;
    }
    try {
        const bool metric = PART_ask_units(part) == PART_UNITS_METRIC;
        const char* unit = metric ? "mm" : "in";
        const double scale = PART_ask_kernel_scale(part);
        std::printf("part: %s (%s)\n", PART_ask_filename_of_part(part), metric ? "millimetres" : "inches");

        std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
        std::printf("features: %zu\n", records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            std::printf("  %zu %s: %s\n", i + 1, FREC_ask_name(records[i]).utf8_str(), stateOf(records[i]).c_str());

        std::vector<std::pair<std::string, tag_t>> bodies;  // the line, the body object
        for (FEATURE_RECORD* record : records) {
            // A feature without a kernel body is left out here, so this count can be lower than
            // the count of features.
            tag_t body = FREC_ask_kernel_body(record);
            if (!body) continue;
            logical valid = 0;
            QG_BODY_check(body, &valid);
            // The text is made from the kernel body, but the pair keeps the part's body object,
            // because layer, colour, reference sets and attributes are asked of that object.
            bodies.emplace_back(FREC_ask_name(record).str() + ": " + measureOf(body, scale, unit) + ", " +
                                    (valid ? "valid" : "NOT VALID"),
                                FREC_ask_body(record));
        }
        std::printf("bodies: %zu\n", bodies.size());
        for (const auto& [line, body] : bodies) {
            std::printf("  %s\n", line.c_str());
            // A row whose body object is null still prints its measure and validity; only the
            // details are left out.
            if (full && body) printBodyDetails(body);
        }

        // Bodies no feature builds (copies a builder adopted, tool bodies).
        std::vector<std::pair<std::string, tag_t>> freeBodies;
        for (tag_t body : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY)) {
            int type = 0, subtype = 0;
            OBJ_ask_type_and_subtype(body, &type, &subtype);
            // The type asked for also covers faces and edges, so only the body subtype is looked
            // up in the kernel; the others get a null tag and drop out in the next test.
            const tag_t kernel = subtype == OBJ_SUBTYPE_BODY ? SOLID_ask_kernel_body(body) : NULL_TAG;
            // Bodies that belong to a feature are skipped, which keeps the two body lists apart.
            if (!kernel || FREC_ask_frec_of_object(body)) continue;
            const std::string name = OBJ_ask_name(body).str();
            // The box is part of the line with or without full, which is why the full view below
            // prints the display line and attributes itself: printBodyDetails would give the box a
            // second time.
            freeBodies.emplace_back((name.empty() ? "" : name + ": ") + measureOf(kernel, scale, unit) + ", " + boxOf(body),
                                    body);
        }
        std::printf("free bodies: %zu\n", freeBodies.size());
        for (const auto& [line, body] : freeBodies) {
            std::printf("  %s\n", line.c_str());
            if (full) {
                std::printf("    %s\n", displayOf(body).c_str());
                printAttributes(body, "    ");
            }
        }

        std::vector<std::pair<std::string, tag_t>> planes;
        for (tag_t plane : OBJ_ask_objects_of_type(part, OBJ_TYPE_DATUM_PLANE)) {
            std::string name = OBJ_ask_name(plane).str();
            // Planes without a name are dropped before counting, so the heading counts the named
            // ones only.
            if (!name.empty()) planes.emplace_back(name, plane);
        }
        std::printf("named datum planes: %zu\n", planes.size());
        if (full) {
            for (const auto& [name, plane] : planes) {
                double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
                DPLANE_ask(plane, origin, normal);
                std::printf("  %s: origin %s, normal %s\n", name.c_str(), point(origin).c_str(), point(normal).c_str());
                std::printf("    %s\n", displayOf(plane).c_str());
                printAttributes(plane, "    ");
            }
        } else {
            std::vector<std::string> names;
            // The short view needs only the names, and wraps them to keep a long list compact.
            for (const auto& plane : planes) names.push_back(plane.first);
            PrintWrapped(names);
        }
        if (full) {
            const std::vector<tag_t> categories = LAYER_ask_categories(part);
            std::printf("layer categories: %zu\n", categories.size());
            for (tag_t category : categories) {
                std::string name, description;
                // The mask starts cleared, so layersOf reads only bits that the category query has
                // set.
                unsigned int mask[LAYER_MASK_WORDS] = {};
                LAYER_ask_category_info(category, &name, mask, &description);
                std::printf("  %s: %s%s\n", name.c_str(), layersOf(mask).c_str(),
                            description.empty() ? "" : (", \"" + description + "\"").c_str());
            }
            const std::vector<tag_t> sets = PART_ask_ref_sets(part);
            std::printf("reference sets: %zu\n", sets.size());
            for (tag_t set : sets)
                std::printf("  %s: %zu members\n", REFSET_ask_name(set).utf8_str(), REFSET_ask_members(set).size());
        }

        std::vector<Attr::UserAttribute> attributes = Attr::GetUserAttributes(part->ask_tag());
        std::printf("attributes: %zu\n", attributes.size());
        for (const Attr::UserAttribute& a : attributes)
            std::printf("  %s = %s\n", a.title.utf8_str(), valueText(a.value).c_str());

        // Expressions a user keyed in or a standard part's data set (the
        // host's own system expressions left out), with their formulas.
        std::vector<std::string> expressions;
        for (EXP_expression* exp : EXP_ask_exps_of_part(part->ask_tag())) {
            if (EXP_is_system(exp)) continue;
            std::string value;
            if (EXP_is_string(exp)) {
                value = "\"" + EXP_ask_string_of_exp(exp).str() + "\"";
            } else {
                const std::string unitName = EXP_ask_unit_display_name(exp);
                // Numbers carry their unit only when there is one. The line then shows the formula
                // first and the result in brackets, as in "width = 2 * d (20 mm)"; string results
                // are quoted instead.
                value = EXP_format_value(EXP_ask_value_of_exp(exp)).str() + (unitName.empty() ? "" : " " + unitName);
            }
            expressions.push_back(std::string(EXP_ask_name(exp)) + " = " + EXP_ask_rhs(exp) + " (" + value + ")");
        }
        std::printf("expressions: %zu\n", expressions.size());
        for (const std::string& e : expressions) std::printf("  %s\n", e.c_str());

        // The components, their parts loaded (read only) so that what the
        // parts' parameter objects refer to through them can be told.
        ASSY_load_component_parts(part, nullptr);
        const std::vector<tag_t> components = ASSY_ask_components(part);
        std::printf("components: %zu\n", components.size());
        for (tag_t component : components) {
            double m[16];
            ASSY_ask_component_placement(component, m);
            // The fourth column of the row-major placement is where the component's origin lies in
            // the assembly.
            const double origin[3] = {m[3], m[7], m[11]};
            bool turned = false;
            // The component counts as turned when any element of the upper 3 by 3 block is more
            // than 1e-12 away from the identity; the tolerance lets rounding noise pass as
            // unturned.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) turned = turned || std::fabs(m[4 * r + c] - (r == c ? 1.0 : 0.0)) > 1e-12;
            std::string name = ASSY_ask_component_instance_name(component).str();
            const std::string partName = ASSY_ask_component_part_name(component).str();
            std::printf("  %s: part %s, reference set \"%s\", origin %s", name.empty() ? partName.c_str() : name.c_str(),
                        partName.c_str(), ASSY_ask_component_ref_set_name(component).utf8_str(), point(origin).c_str());
            if (turned) {
                // The columns of the matrix are the directions of the component's own axes in the
                // assembly. A quarter turn about z prints x axis (0.000, 1.000, 0.000) and y axis
                // (-1.000, 0.000, 0.000); for a pure rotation the z axis follows from these two.
                const double x[3] = {m[0], m[4], m[8]}, y[3] = {m[1], m[5], m[9]};
                std::printf(", x axis %s, y axis %s", point(x).c_str(), point(y).c_str());
            }
            // A component whose part could not be reached keeps its row, marked as such; the
            // search for parameter objects below passes over it.
            std::printf("%s\n", OCC_ask_child_part_of_instance(component) ? "" : " (part not loaded)");
        }

        // Parameter objects of the part and of the parts its components show.
        std::vector<PART_part*> holders{part};
        // The list grows while it is walked, so parts at every depth are reached level by level;
        // an index is used because push_back may move the elements. The find keeps each part once:
        // if A shows B twice and B shows C, the list ends as A, B, C. Without it, a part used many
        // times would have its parameter objects printed again for each use.
        for (std::size_t i = 0; i < holders.size(); ++i)
            for (tag_t component : ASSY_ask_components(holders[i]))
                if (PART_part* child = OCC_ask_child_part_of_instance(component))
                    if (std::find(holders.begin(), holders.end(), child) == holders.end()) holders.push_back(child);
        // The holder is kept with each object because the printed line names the part that the
        // object was found in.
        std::vector<std::pair<tag_t, PART_part*>> apos;
        for (PART_part* holder : holders)
            for (tag_t apo : Tooling::APO_ask_objects_in_part(holder)) apos.emplace_back(apo, holder);
        std::printf("standard-part parameter objects: %zu\n", apos.size());
        for (const auto& [apo, holder] : apos) printParameterObject(apo, holder);
    } catch (const Error::Exception& e) {
        // Sections printed before the error stay on standard output, so the exit code of 1 is what
        // tells a caller that the report is incomplete.
        std::fprintf(stderr, "keelform: %s: error %d: %s\n", path.c_str(), e.askCode(), e.askText().c_str());
        return 1;
    }
    return 0;
}

}  // namespace keelform_app
