// A millimetre part holding the template library of the steel-support tests
// (tests/fixtures/steel/support_library.txt: supports HEB_100, HEB_120 and
// SHS_80, caps PL_20 and PL_30), a configuration folder with manufacturing
// materials, and the steps the support tests share: a builder placed by a
// coordinate system, by two planes and two lines or along a guide line, its
// commit, and the part saved and opened again.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelSupport_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "steel_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"

namespace SupportFx {

using Vemo::FEATURE_RECORD;
using Vemo::Ship::SteelSupport;
using Vemo::ShipJA::SteelSupportBuilder;

// The library lists of the fixture file: supports, then caps.
inline std::vector<std::string> SupportLibraryLists() {
    std::ifstream in(std::string(KEELFORM_FIXTURES) + "/steel/support_library.txt");
    std::vector<std::string> lists;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') lists.push_back(line);
    return lists;
}

// The extent along z (millimetres) and the volume of an extrusion's body.
struct SupportBody {
    bool present = false;
    double z0 = 0, z1 = 0, volume = 0;
    std::array<double, 6> box{};
};

class SteelSupportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The module reads the folder variable once per process: the tests of
        // the program share one folder (the insulation tests' too) and each
        // rewrites what it reads.
        m_config = (std::filesystem::path(::testing::TempDir()) / "insulation_config").string();
        std::filesystem::create_directories(m_config);
        std::filesystem::remove(m_config + "/SupportExclusions.dat");
        setenv("RAREVIRE_CONFIG_DIR", m_config.c_str(), 1);
        // The key alone offers nothing; the rest of a line is one material.
        std::ofstream(m_config + "/rarevire_manufacturing_config.dat")
            << "MANUFACTURING_MATERIAL\nMANUFACTURING_MATERIAL steel grade a\n# MANUFACTURING_MATERIAL x\n"
               "MANUFACTURING_MATERIAL\ts355\n";
        KEELFORM_init_zanqkun();
        FreshPart();
    }
    // Every part closed; a new work part holding the library.
    void FreshPart() {
        PART_close_all();
        PlateFx::NewPart("steel_support");
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
        m_cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        UseLibrary();
    }
    void TearDown() override {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Support_Layer", "0");
        PMAN_set_builtin("PMAN_Ship_Support_Color", "42");
        std::filesystem::remove(m_config + "/SupportExclusions.dat");
        std::filesystem::remove(m_config + "/support.prt");
    }

    void UseLibrary() {
        // A part saved with the library keeps it.
        if (SHIPZR_instance_of_class_exists("orvo_ship_template_lib")) return;
        const std::vector<std::string> lists = SupportLibraryLists();
        ASSERT_EQ(lists.size(), 2u);
        TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
        std::vector<TEXT_p_t> names = {TEXT_create("newSupports"), TEXT_create("newSupports?"),
                                       TEXT_create("newSupportCaps"), TEXT_create("newSupportCaps?")};
        std::vector<TEXT_p_t> values = {TEXT_create(lists[0].c_str()), TEXT_create("true"),
                                        TEXT_create(lists[1].c_str()), TEXT_create("true")};
        ASSERT_EQ(0, KBL_create_child_rule(m_part, parent, name, name, 4, names.data(), values.data(), nullptr));
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(name);
    }

    SteelFx::BuilderPtr<SteelSupportBuilder> NewBuilder(FEATURE_RECORD* record = nullptr) {
        return SteelFx::BuilderPtr<SteelSupportBuilder>(Vemo::ShipJA::SteelSupportBuilderFactory::Create(m_cm, record));
    }
    void Edit(Vemo::EXP_expression* e, const std::string& rhs) { ASSERT_EQ(0, EXP_edit_exp(m_part, e, rhs.c_str())); }

    // The coordinate system of the part's axes at the origin.
    static tag_t AxesCsys() {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
        return CSYS_create_from_matrix(ES_create_matrix_in_part(CONTEXT_ask_work_part(), identity), origin);
    }
    static tag_t Line(double x0, double y0, double z0, double x1, double y1, double z1) {
        const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        return CURVE_create_line(a, b);
    }
    // A builder of HEB_100 along the axes' z from `start` to `end`.
    SteelFx::BuilderPtr<SteelSupportBuilder> ByCsys(const std::string& start, const std::string& end) {
        auto b = NewBuilder();
        b->SetPlacementMethod(JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyCsys);
        b->SetCoordSystem(AxesCsys());
        Edit(b->GetStartOffset(), start);
        Edit(b->GetEndOffset(), end);
        return b;
    }
    // Caps on a builder: the option, the start cap PL_20 and the end cap
    // PL_30, their thicknesses.
    void Caps(SteelSupportBuilder& b, JA_STEEL_SUPPORT_BUILDER_CapOptions caps, const std::string& t1,
              const std::string& t2) {
        b.SetSupportCapOptions(caps);
        b.SetStartCapType(0);
        b.SetStartCapSize(0);
        b.SetEndCapType(0);
        b.SetEndCapSize(1);
        Edit(b.GetStartCapThickness(), t1);
        Edit(b.GetEndCapThickness(), t2);
    }
    FEATURE_RECORD* Commit(SteelSupportBuilder& b) {
        FEATURE_RECORD* record = nullptr;
        const int code = b.commit_feature(&record);
        EXPECT_EQ(code, 0) << ERROR_decode(code);
        return record;
    }
    static SteelSupport* Parms(FEATURE_RECORD* r) { return static_cast<SteelSupport*>(r->GetParms()); }

    // The part saved, closed and opened again; its supports.
    std::vector<FEATURE_RECORD*> SaveAndReopen() {
        const std::string file = m_config + "/support.prt";
        PART_save_as(CONTEXT_ask_work_part(), file);
        PART_close_all();
        EXPECT_NE(PART_open(file), nullptr);
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
        m_cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        return SteelFx::RecordsOfClass(Vemo::Ship::SteelSupportClassId);
    }
    // The first body of the extrusion of the tag.
    static tag_t BodyOf(tag_t extrude) {
        FEATURE_RECORD* r = extrude ? FREC_ask_frec_of_object(extrude) : nullptr;
        if (!r) return NULL_TAG;
        const std::vector<tag_t> bodies = EXTRUDE_SHEET_ask_bodies(r);
        return bodies.empty() ? NULL_TAG : bodies.front();
    }
    static SupportBody Measure(tag_t extrude) {
        SupportBody m;
        const tag_t body = BodyOf(extrude);
        if (!body) return m;
        m.present = true;
        m.box = PlateFx::BoxMm(SOLID_ask_kernel_body(body));
        m.z0 = m.box[2];
        m.z1 = m.box[5];
        m.volume = PlateFx::VolumeMm3(SOLID_ask_kernel_body(body));
        return m;
    }

    std::string m_config;
    tag_t m_part = NULL_TAG;
    Vemo::CM_part* m_cm = nullptr;
};

// Relative closeness for measured values.
inline bool SupportNear(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); }

// Areas of the fixture sections (square millimetres).
constexpr double kHeb100Area = 2 * 100 * 10 + 6 * 80;
constexpr double kPl20Area = 150.0 * 150.0;
constexpr double kPl30Area = 180.0 * 180.0;

}  // namespace SupportFx
