// The module library offers every rule-callable function under its plain
// name: the rule engine finds them there by name, so a name that is
// decorated, hidden or missing cannot be called from a rule file. The test
// reads the library's dynamic symbol table itself.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "vemo/rule.h"

namespace {

// The defined, global or weak function symbols of an ELF64 shared library.
std::set<std::string> ExportedFunctions(const std::string& path) {
    // The library is tens of megabytes: read in one block, not a character
    // at a time through stream iterators, which in this unoptimised test
    // took seconds.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> data;
    if (in) {
        data.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) data.clear();
    }
    std::set<std::string> out;
    if (data.size() < sizeof(Elf64_Ehdr)) return out;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(data.data());
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return out;
    const auto* sh = reinterpret_cast<const Elf64_Shdr*>(data.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sh[i].sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr& strings = sh[sh[i].sh_link];
        const auto* syms = reinterpret_cast<const Elf64_Sym*>(data.data() + sh[i].sh_offset);
        std::size_t n = sh[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t k = 0; k < n; ++k) {
            const Elf64_Sym& s = syms[k];
            int bind = ELF64_ST_BIND(s.st_info);
            if (s.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(s.st_info) != STT_FUNC) continue;
            if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
            if (ELF64_ST_VISIBILITY(s.st_other) != STV_DEFAULT) continue;
            out.insert(data.data() + strings.sh_offset + s.st_name);
        }
    }
    return out;
}

// The functions rules call, with the rule frame.
const char* const kRuleFunctions[] = {
        // geometry queries
        "SHIPZR_get_datum_params", "SHIPZR_ask_face_uvbox", "SHIPZR_get_face_point_and_tangent",
        "SHIPZR_ask_hp_body_faces", "SHIPZR_get_feature_faces", "SHIPZR_ask_face_edges", "SHIPZR_ask_edge_faces",
        "SHIPZR_body_has_holes", "SHIPZR_ask_nonaligned_bounding_box",
        "SHIPZR_ask_nonaligned_bounding_box_from_csys", "SHIPZR_ask_split_edges", "SHIPZR_ask_split_edge_length",
        "SHIPZR_ask_curve_points", "SHIPZR_ask_section_is_linear", "SHIPZR_ask_bodies_clash",
        "SHIPZR_vectors_are_parallel", "SHIPZR_get_plate_thickness", "SHIPZR_get_bracket_heel_point",
        "SHIPZR_order_feature_curves",
        // reference sets, links, names, display and attributes
        "SHIPZR_add_dlist_to_refset", "SHIPZR_remove_dlist_from_refset", "SHIPZR_get_refset_hostpointer_from_name",
        "SHIPZR_get_refset_name_from_hostpointer", "SHIPZR_get_refset_members",
        "SHIPZR_get_refset_members_from_name", "SHIPZR_rename_broken_link_features", "SHIPZR_is_datum_link_broken",
        "SHIPZR_is_ferrel_datum_suppressed", "SHIPZR_get_object_type_subtype", "SHIPZR_get_instance_string",
        "SHIPZR_hide_displayable_object", "SHIPZR_set_feature_body_name_layer_and_color",
        "SHIPZR_remove_hp_part_dependancy", "SHIPZR_get_attr_string_value", "SHIPZR_set_attr_string_value",
        "SHIPZR_delete_string_attr", "SHIPZR_set_profile_size_qgAttr", "SHIPZR_get_profile_size_qgAttr",
        // parts, files and product-data management
        "SHIPZR_get_pman_int", "SHIPZR_get_pman_string", "SHIPZR_get_file_string", "SHIPZR_get_work_part_path",
        "SHIPZR_is_part_loaded", "SHIPZR_is_part_open", "SHIPZR_get_object_part_name", "SHIPZR_get_jv_part_number",
        "SHIPZR_get_jv_part_rev", "SHIPZR_get_jv_open_version", "SHIPZR_set_jv_part_desc",
        "SHIPZR_set_jv_default_folder", "SHIPZR_get_proto_and_part_name",
        // offset curves
        "SHIPZR_get_offset_extended_curve_points", "SHIPZR_get_points_and_frames",
        // sketches
        "SHIPZR_get_sketch_exp_values", "SHIPZR_get_sketch_curves_from_sketchName",
        "SHIPZR_get_sketch_reference_dir", "SHIPZR_translate_sketch",
        // assembly
        "SHIPZR_get_component_master_body", "SHIPZR_add_part_to_assy", "SHIPZR_remove_part_from_assy",
        "SHIPZR_create_linked_part", "SHIPZR_create_linked_components", "SHIPZR_delete_linked_components",
};

// Exported undecorated as well, with signatures of their own: no rule may
// call them.
const char* const kOtherExports[] = {
        // the resolution steps the rule functions share
        "SHIPZR_ask_face_of_face_reference", "SHIPZR_zr_list_to_objects", "SHIPZR_zr_list_to_tags",
        "SHIPZR_ask_zr_object_tag",
        // dialog accessors (their overloads keep C++ linkage)
        "SHIPZR_get_linear_dim_string", "SHIPZR_get_angular_dim_string", "SHIPZR_get_on_path_dim_string",
        "SHIPZR_get_linear_dim_value", "SHIPZR_get_angular_dim_value", "SHIPZR_get_on_path_dim_value",
        "SHIPZR_set_linear_dim_value", "SHIPZR_set_on_path_dim_value", "SHIPZR_set_on_path_dim_string",
        "SHIPZR_reverse_linear_dim_orientation", "SHIPZR_normalize_wq_bcurve",
};

TEST(RuleFunctionExports, EveryRuleCallableFunctionIsExportedUndecorated) {
    const std::set<std::string> exported = ExportedFunctions(KEELFORM_MODULE);
    ASSERT_FALSE(exported.empty()) << KEELFORM_MODULE;
    for (const char* f : kRuleFunctions) EXPECT_TRUE(exported.count(f)) << f << " is not exported undecorated";
    for (const char* f : kOtherExports) EXPECT_TRUE(exported.count(f)) << f << " is not exported undecorated";
    // The frame's helpers stay inside the library.
    for (const std::string& name : exported) EXPECT_EQ(name.find("ZrCall"), std::string::npos) << name;
}

// The library's table of rule functions, through which the rule engine
// decides what a rule may call, names exactly the functions with the rule
// frame.
TEST(RuleFunctionExports, TheTableOfRuleFunctionsListsExactlyTheRuleFunctions) {
    void* module = dlopen(KEELFORM_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto table = reinterpret_cast<ZRK_rule_function_table_t>(dlsym(module, ZRK_RULE_FUNCTION_TABLE));
    ASSERT_NE(table, nullptr) << "the library exports no " << ZRK_RULE_FUNCTION_TABLE;
    std::multiset<std::string> listed;
    for (const char* const* name = table(); name && *name; ++name) listed.insert(*name);
    EXPECT_EQ(listed, std::multiset<std::string>(std::begin(kRuleFunctions), std::end(kRuleFunctions)));
    dlclose(module);
}

}  // namespace
