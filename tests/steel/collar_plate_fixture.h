// A millimetre part holding a profile library of collar plates for the flat
// bar "FB100x10" (its size text): "FB100x10__10" a 40 x 30 plate 10 thick
// with the part identifier "CP-01", "FB100x10__12" a 40 x 20 plate 12 thick
// without one, a repeat of "__10", and entries the bar must not be offered
// ("FB100x10" alone, "FB100x10x__14"); a marked flat bar passing through a
// plate square to it; and the collar plate builder's steps.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_SteelCollarPlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelCollarPlate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "steel_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"

namespace CollarFx {

using Vemo::FEATURE_RECORD;
using Vemo::Ship::SteelCollarPlate;
using Vemo::ShipJA::SteelCollarPlateBuilder;

// One library record: a w x h rectangle in the sketch's x and y from the
// origin, its size and part identifier when given.
inline std::string CollarRecord(const char* id, double w, double h, const char* size, const char* partId) {
    auto line = [](double x0, double y0, double x1, double y1) {
        return "{zan_line, {" + std::to_string(x0) + "," + std::to_string(y0) + ",0}, {" + std::to_string(x1) + "," +
               std::to_string(y1) + ",0},101,257,\"\"}";
    };
    std::string r = std::string("{\"") + id + "\", {" + line(-w / 2, 0, w / 2, 0) + ", " + line(w / 2, 0, w / 2, h) +
                    ", " + line(w / 2, h, -w / 2, h) + ", " + line(-w / 2, h, -w / 2, 0) + "}";
    if (size) r += std::string(", {\"MK_SIZE\", ") + size + "}";
    if (partId) r += std::string(", {\"MK_PART_ID\", \"") + partId + "\"}";
    return r + "}";
}

inline std::string CollarLibrary() {
    return "{" + CollarRecord("FB100x10__10", 40, 30, "10", "CP-01") + ", " +
           CollarRecord("FB100x10", 40, 30, "10", nullptr) + ", " + CollarRecord("FB100x10__12", 40, 20, "12", nullptr) +
           ", " + CollarRecord("FB100x10x__14", 40, 20, "14", nullptr) + ", " +
           CollarRecord("FB100x10__10", 40, 30, "10", "CP-01") + "}";
}

constexpr double kCollar10Volume = 40.0 * 30.0 * 10.0;
constexpr double kCollar12Volume = 40.0 * 20.0 * 12.0;

// A plate 10 thick square to y between y0 and y0 + 10, x -200..200, z
// -100..300: the bar (x 0..12, z 0..200, y 0..1000) passes through it.
inline tag_t CollarCrossPlate(double y0) {
    QG_AXIS2_sf_t frame = {{0, y0 / 1000, 0.1}, {0, 1, 0}, {1, 0, 0}};
    tag_t body = 0;
    QG_BODY_create_solid_block(0.4, 0.4, 0.01, &frame, &body);
    return body;
}

class CollarPlateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        PlateFx::NewPart("collar_plate");
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
        m_cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        UseLibrary(CollarLibrary());
        m_bar = SteelFx::MarkedFlatBar();
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(m_bar, "VUZ_SIZE", Vemo::UString("FB100x10"));
        m_plate = PlateFx::MakeBody([] { return CollarCrossPlate(500); }, true);
        m_face = PlateFx::FaceFacing(m_plate, 0, 1, 0);
    }
    void TearDown() override { PART_close_all(); }

    void UseLibrary(const std::string& list) {
        TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
        std::vector<TEXT_p_t> names = {TEXT_create("newProfiles"), TEXT_create("newProfiles?")};
        std::vector<TEXT_p_t> values = {TEXT_create(list.c_str()), TEXT_create("true")};
        ASSERT_EQ(0, KBL_create_child_rule(m_part, parent, name, name, 2, names.data(), values.data(), nullptr));
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(name);
    }

    SteelFx::BuilderPtr<SteelCollarPlateBuilder> NewBuilder(FEATURE_RECORD* record = nullptr) {
        return SteelFx::BuilderPtr<SteelCollarPlateBuilder>(
            Vemo::ShipJA::SteelCollarPlateBuilderFactory::Create(m_cm, record));
    }
    // A builder on the bar and the plate face with the size at the index.
    SteelFx::BuilderPtr<SteelCollarPlateBuilder> Placed(int size, bool internal = false) {
        auto b = NewBuilder();
        b->GetSelectProfileBody()->SetValue(m_bar);
        b->GetSelectFace()->SetValue(m_face);
        b->SetPlateSize(size);
        b->SetIsInternal(internal);
        return b;
    }
    // The host's commit: validation first, then the builder's commit.
    FEATURE_RECORD* Commit(SteelCollarPlateBuilder& b, int expected = 0) {
        FEATURE_RECORD* record = nullptr;
        const int code = b.validate_nothrow() ? b.validate_nothrow() : b.commit_feature(&record);
        EXPECT_EQ(code, expected) << ERROR_decode(code);
        return record;
    }
    static SteelCollarPlate* Parms(FEATURE_RECORD* r) { return static_cast<SteelCollarPlate*>(r->GetParms()); }

    std::vector<FEATURE_RECORD*> SaveAndReopen() {
        const std::string file = (std::filesystem::path(::testing::TempDir()) / "collar_plate.prt").string();
        PART_save_as(CONTEXT_ask_work_part(), file);
        PART_close_all();
        EXPECT_NE(PART_open(file), nullptr);
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
        m_cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        return SteelFx::RecordsOfClass(Vemo::Ship::SteelCollarPlateClassId);
    }

    tag_t m_part = NULL_TAG;
    Vemo::CM_part* m_cm = nullptr;
    tag_t m_bar = NULL_TAG, m_plate = NULL_TAG, m_face = NULL_TAG;
};

}  // namespace CollarFx
