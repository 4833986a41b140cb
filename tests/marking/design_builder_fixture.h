// The fixture of the marking-line design builder's tests: ship assemblies
// built in code, plates and bars in components of their own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_design_marking_line_design_builder_jam.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/marking/MarkingLineUtils_intersection.h"
#include "vemo/abort.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/curve_eval.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/progress.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace DesignFx {

using namespace Vemo;
using ShipJA::MarkingLineDesignBuilder;
using Data = Ship::MarkingLineDesignData;


inline tag_t FlatPlate12() { return PlateFx::MakeBody([] { return PlateFx::FlatPlate(2000, 1000, 12); }, true); }

class DesignBuilder : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "PROFILE");
        // Read once per process by the feature and the builder: the same in
        // every test of a program.
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Reference_Set_Name", "MARKING_LINES");
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Marked_Reference_Set_Name", MarkedSetName());
        static int parts = 0;
        m_prefix = MarkFx::ScratchPath("design_builder_" + std::to_string(++parts));
        m_part = PlateFx::NewPart(m_prefix + "_assembly.prt");
        CONTEXT_set_user_root_part(m_part);
        m_components.clear();
    }
    void TearDown() override {
        ABORT_clear_request();
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "");
    }

    // The marked reference set's name the program's tests run with.
    virtual const char* MarkedSetName() const { return "MARKED_PLATES"; }

    MarkFx::Component Add(const std::string& name, const char* type, const std::function<tag_t()>& make,
                          double dx = 0, double dy = 0) {
        MarkFx::Component c = MarkFx::AddComponent(m_prefix + "_" + name + ".prt", name.c_str(), type, make, dx, dy);
        EXPECT_NE(c.occurrence, NULL_TAG) << name;
        m_components[name] = c;
        return c;
    }

    // Two plates side by side in y, a bar standing on each at x = 1000, and
    // a plate of the assembly part itself (no component) high above them.
    void BuildShip(bool bars = true, bool plates = true) {
        if (plates) {
            Add("PLATE_A", "PLATE", FlatPlate12);
            Add("PLATE_B", "PLATE", FlatPlate12, 0, 3000);
        }
        if (bars) {
            Add("BAR_A", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
            Add("BAR_B", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000, 3000);
        }
        if (plates) {
            CONTEXT_set_work_part(m_part);
            m_rootPlate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(2000, 1000, 12, 5000); }, true);
            Ship::SHIP_UTILS_SetAttributeValue(m_rootPlate, "VUZ_TYPE", UString("PLATE"));
        }
    }

    MarkingLineDesignBuilder* NewBuilder(FEATURE_RECORD* record = nullptr) {
        return ShipJA::MarkingLineDesignBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    }

    // The marking-line design features of the part.
    static std::vector<FEATURE_RECORD*> FeaturesOf(PART_part* part) {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
            if (MarkingLineDesignBuilder::IsMarkingLineFeature(r)) out.push_back(r);
        return out;
    }
    int AllFeatures() {
        int n = static_cast<int>(FeaturesOf(m_part).size());
        for (const auto& [name, c] : m_components) n += static_cast<int>(FeaturesOf(c.part).size());
        return n;
    }
    static Ship::MarkingLineDesign* ParmsOf(FEATURE_RECORD* r) {
        return static_cast<Ship::MarkingLineDesign*>(r->GetParms());
    }
    // Every data entry of the feature with its curves, by tag.
    static std::map<tag_t, std::vector<tag_t>> Entries(FEATURE_RECORD* r) {
        std::map<tag_t, std::vector<tag_t>> out;
        Ship::MarkingLineDesign* parms = ParmsOf(r);
        for (int i = 0; i < parms->GetNumMarkingLineData(); ++i)
            if (Data* d = parms->GetMarkingLineData(i)) out[OM_ask_object_tag(d)] = d->MarkingCurves();
        return out;
    }
    // The ends of the "MARKING_LINE" curves among the curves, in their part.
    static std::vector<std::array<double, 6>> MarkingLinesOf(const std::vector<tag_t>& curves) {
        std::vector<std::array<double, 6>> out;
        for (tag_t curve : curves) {
            if (PlateFx::HostString(curve, "MK_TYPE") != "MARKING_LINE") continue;
            EVC_p_t e = nullptr;
            if (EVC_initialize(curve, &e)) continue;
            double a[3], b[3], length = 0;
            if (EVC_ask_line_data(e, a, b, &length) == 0) out.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
            EVC_free(e);
        }
        return out;
    }
    // Those of the feature's curves.
    static std::vector<std::array<double, 6>> MarkingLines(FEATURE_RECORD* r) {
        std::vector<tag_t> all;
        for (const auto& [entry, curves] : Entries(r)) all.insert(all.end(), curves.begin(), curves.end());
        return MarkingLinesOf(all);
    }
    // Faces of the plates carrying a side mark.
    int SideMarks() {
        int n = 0;
        for (const auto& [name, c] : m_components)
            for (tag_t face : BODY_ask_faces(c.body))
                if (PlateFx::HostString(face, "MK_SIDE") != "<none>") ++n;
        return n;
    }

    std::string m_prefix;
    PART_part* m_part = nullptr;
    tag_t m_rootPlate = NULL_TAG;
    std::map<std::string, MarkFx::Component> m_components;
};

}  // namespace DesignFx
