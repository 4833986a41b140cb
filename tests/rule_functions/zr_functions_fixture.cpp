/*
 * Turns a function name and argument texts into a rule evaluation and hands the result back as
 * text, so that tests can compare plain strings. The table below is written out once per process
 * as a rules file with one class per entry. SetUp points the engine at that file, registers the
 * module and makes a work part. Call then creates a uniquely named instance under root, and Eval
 * reads its rule r from the part's instance manager. Error codes become text and the pending error
 * is cleared, so one failing call does not colour the next.
 */
#include "zr_functions_fixture.h"


#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "text_pattern.h"

namespace ZrFx {

namespace {

// The arity must match the argument list a test passes: it sets how many parameters a1..aN the
// class gets, and Call numbers its argument names the same way. A function without an entry here
// has no call_ class in the file.
struct Declared {
    const char* name;
    int arity;
};

// Every function the tests call, with the number of its arguments.
const Declared kFunctions[] = {
    {"SHIPZR_get_datum_params", 1}, {"SHIPZR_ask_face_uvbox", 1}, {"SHIPZR_get_face_point_and_tangent", 3},
    {"SHIPZR_ask_hp_body_faces", 1}, {"SHIPZR_get_feature_faces", 1}, {"SHIPZR_ask_face_edges", 1},
    {"SHIPZR_ask_edge_faces", 1}, {"SHIPZR_body_has_holes", 1}, {"SHIPZR_ask_nonaligned_bounding_box", 1},
    {"SHIPZR_ask_nonaligned_bounding_box_from_csys", 4}, {"SHIPZR_ask_split_edges", 1},
    {"SHIPZR_ask_split_edge_length", 3}, {"SHIPZR_ask_curve_points", 3}, {"SHIPZR_ask_section_is_linear", 1},
    {"SHIPZR_ask_bodies_clash", 2}, {"SHIPZR_vectors_are_parallel", 2}, {"SHIPZR_get_plate_thickness", 1},
    {"SHIPZR_get_bracket_heel_point", 3},
    {"SHIPZR_add_dlist_to_refset", 2}, {"SHIPZR_remove_dlist_from_refset", 2},
    {"SHIPZR_get_refset_hostpointer_from_name", 1}, {"SHIPZR_get_refset_name_from_hostpointer", 1},
    {"SHIPZR_get_refset_members", 1}, {"SHIPZR_get_refset_members_from_name", 1},
    {"SHIPZR_rename_broken_link_features", 1}, {"SHIPZR_is_datum_link_broken", 1},
    {"SHIPZR_is_ferrel_datum_suppressed", 1}, {"SHIPZR_get_object_type_subtype", 1},
    {"SHIPZR_get_instance_string", 1}, {"SHIPZR_hide_displayable_object", 3},
    {"SHIPZR_set_feature_body_name_layer_and_color", 4}, {"SHIPZR_remove_hp_part_dependancy", 1},
    {"SHIPZR_get_attr_string_value", 2}, {"SHIPZR_set_attr_string_value", 3}, {"SHIPZR_delete_string_attr", 2},
    {"SHIPZR_set_profile_size_qgAttr", 2}, {"SHIPZR_get_profile_size_qgAttr", 1},
    {"SHIPZR_get_pman_int", 1}, {"SHIPZR_get_pman_string", 1}, {"SHIPZR_get_file_string", 2},
    {"SHIPZR_get_work_part_path", 0}, {"SHIPZR_is_part_loaded", 1}, {"SHIPZR_is_part_open", 1},
    {"SHIPZR_get_object_part_name", 1}, {"SHIPZR_get_jv_part_number", 1}, {"SHIPZR_get_jv_part_rev", 1},
    {"SHIPZR_get_jv_open_version", 1}, {"SHIPZR_set_jv_part_desc", 2}, {"SHIPZR_set_jv_default_folder", 1},
    {"SHIPZR_get_sketch_exp_values", 1}, {"SHIPZR_get_sketch_curves_from_sketchName", 1},
    {"SHIPZR_get_component_master_body", 2},
    {"SHIPZR_get_offset_extended_curve_points", 8}, {"SHIPZR_get_points_and_frames", 13},
    {"SHIPZR_get_sketch_reference_dir", 1}, {"SHIPZR_translate_sketch", 4}, {"SHIPZR_order_feature_curves", 1},
    {"SHIPZR_get_proto_and_part_name", 2},
    {"SHIPZR_add_part_to_assy", 4}, {"SHIPZR_remove_part_from_assy", 2}, {"SHIPZR_create_linked_part", 5},
    {"SHIPZR_create_linked_components", 5}, {"SHIPZR_delete_linked_components", 2},
    // Exports of the module that are no rule functions: a rule that names one
    // must not reach it.
    {"SHIPZR_normalize_wq_bcurve", 2}, {"LookupBendRadiusAndNeutralFactor", 3},
    {"SHIPZR_get_linear_dim_string", 1}, {"SHIPZR_ask_zr_object_tag", 2}, {"KEELFORM_init_zanqkun", 0},
    {"ZRK_rule_functions", 0},
};

// The static initialiser runs once per process, so later SetUps reuse the same file. For arity 2,
// SHIPZR_ask_bodies_clash becomes a class call_SHIPZR_ask_bodies_clash with parameters a1 and a2
// and the rule r = call SHIPZR_ask_bodies_clash(rule a1, rule a2).
std::string rulesFolder() {
    static std::string folder = [] {
        std::string f = ::testing::TempDir() + "zr_functions_rules";
        std::string cmd = "mkdir -p '" + f + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        // The stream's destructor flushes and closes the file when the lambda ends, so it is
        // complete before a caller gets the folder.
        std::ofstream out(f + "/calls.rules");
        for (const Declared& d : kFunctions) {
            out << "class call_" << d.name << "\n";
            for (int i = 1; i <= d.arity; ++i) out << "parameter a" << i << "\n";
            out << "rule r = call " << d.name << "(";
            for (int i = 1; i <= d.arity; ++i) out << (i > 1 ? ", " : "") << "rule a" << i;
            out << ")\nend\n";
        }
        return f;
    }();
    return folder;
}

// Seventeen significant digits carry a double through text unchanged. A number takes at most 24
// characters, so three of them with the separators and the kind stay well below 160.
std::string fmt(const char* kind, double x, double y, double z) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s(%.17g, %.17g, %.17g)", kind, x, y, z);
    std::string s = buffer;
    return s;
}

}  // namespace

void Functions::SetUp() {
    // The path must be in the environment before the reload, which is what makes the engine look
    // for the rules.
    setenv("KEELFORM_RULE_PATH", rulesFolder().c_str(), 1);
    KBL_reload_rule_files();
    m_self = RuleFx::ModuleLibrary();
    ASSERT_NE(nullptr, m_self);
    ZRK_register_function_library(m_self);
    // GoogleTest builds a new fixture object per test, so the counter starts from 0 and the part
    // is zr_functions_1 each time; TearDown closes the parts in between.
    m_part = PlateFx::NewPart("zr_functions_" + std::to_string(++m_serial));
    KBL_clear_error();
}

// Parts are closed while the function library is still registered, and the library goes
// afterwards.
void Functions::TearDown() {
    PART_close_all();
    ZRK_unregister_function_library(m_self);
    unsetenv("KEELFORM_RULE_PATH");
    KBL_clear_error();
}

std::string Functions::Pt(double x, double y, double z) { return fmt("point", x, y, z); }
std::string Functions::Vec(double x, double y, double z) { return fmt("vector", x, y, z); }

std::string Functions::Call(const std::string& function, const std::vector<std::string>& args) {
    // Static, unlike m_serial, so instance names c1, c2, ... do not repeat across the tests of one
    // process.
    static int serial = 0;
    m_last = "c" + std::to_string(++serial);
    std::vector<TEXT_p_t> names, values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        names.push_back(TEXT_create(("a" + std::to_string(i + 1)).c_str()));
        values.push_back(TEXT_create(args[i].c_str()));
    }
    TEXT_p_t p = TEXT_create("root:"), n = TEXT_create(m_last.c_str()),
             c = TEXT_create(("call_" + function).c_str());
    int code = KBL_create_child_rule(OM_ask_object_tag(m_part), p, n, c, static_cast<int>(args.size()),
                                     names.data(), values.data(), nullptr);
    // The texts belong to this function and are freed before the code is looked at, so the failure
    // path needs no clean-up of its own.
    for (TEXT_p_t t : names) TEXT_free(t);
    for (TEXT_p_t t : values) TEXT_free(t);
    TEXT_free(p);
    TEXT_free(n);
    TEXT_free(c);
    if (code) {
        KBL_clear_error();
        // The different wording separates an instance that could not be made from a rule that
        // failed, which Eval reports as "error N".
        return "create error " + std::to_string(code);
    }
    return Eval("root:" + m_last + ":r:");
}

std::string Functions::Eval(const std::string& chain) {
    Vemo::IM::InstanceManager* m = IM_ask_instance_manager(OM_ask_object_tag(m_part));
    if (!m) return "no manager";
    TEXT_p_t t = TEXT_create(chain.c_str());
    TEXT_s* out = nullptr;
    int code = KBL_evaluate_rule(m, t, &out);
    TEXT_free(t);
    if (code) {
        KBL_clear_error();
        return "error " + std::to_string(code);
    }
    // A zero code with no output means the rule ran and gave no value. The text is copied into the
    // string before the engine's object is freed.
    std::string s = out ? TEXT_ask_utf8(out) : "(none)";
    TEXT_free(out);
    return s;
}

// Tests compare this sum before and after a call to see that temporary bodies and geometry were
// deleted. Being a sum, it would not show one kind traded for the other.
int Functions::KernelEntities() {
    int bodies = 0, geoms = 0;
    QG_SESSION_ask_bodies(&bodies, nullptr);
    QG_SESSION_ask_geoms(&geoms, nullptr);
    return bodies + geoms;
}

// For example "{hostpointer(57), point(1, -2.5, 3e2)}" gives 1, -2.5 and 300. Digits inside
// strings or names would be picked up too.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    static const TestText::Pattern number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
    // Numbers inside hostpointer(...) are tags, not values.
    std::string cleaned = TestText::Pattern(R"(hostpointer\([^)]*\))").replacedIn(text, "obj");
    for (const auto& found : number.allIn(cleaned)) out.push_back(std::stod(found[0]));
    return out;
}

}  // namespace ZrFx
