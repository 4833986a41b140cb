// The fixture of the older marking-line feature's tests: a ship assembly
// built in code, a plate in the assembly with its cutting side below and bar
// components standing on it, and the feature on it.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/link_curve.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace OlderFx {

using namespace Vemo;
using Ship::MarkingLine;
using Ship::MarkingLineData;


inline std::string KernelMark(tag_t hostFace, const char* definition) {
    char* v = SHIP_UTILS_get_qg_attr_value(TOPOL_ask_kernel_entity(hostFace), definition, 0);
    std::string s = v ? v : "";
    SM_free(v);
    return s;
}

// A curve's line: its ends (part units) and length.
struct StraightLine {
    double a[3], b[3], length;
};
inline bool LineOf(tag_t curve, StraightLine* line) {
    EVC_p_t e = nullptr;
    if (EVC_initialize(curve, &e)) return false;
    const bool ok = EVC_ask_line_data(e, line->a, line->b, &line->length) == 0;
    EVC_free(e);
    return ok;
}

// The cross-part references a part holds, in the order they were made.
inline std::vector<tag_t> CrossPartReferencesOf(const PART_part* part) {
    std::vector<tag_t> out;
    for (OM::Object* o :
         OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), OM::OM_ask_class_id("Vemo::XREF_reference")))
        out.push_back(OM_ask_object_tag(o));
    return out;
}

class OlderMarkingLine : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "PROFILE");
        static int parts = 0;
        m_prefix = MarkFx::ScratchPath("older_marking_line_" + std::to_string(++parts));
        m_part = PlateFx::NewPart(m_prefix + "_assembly.prt");
        Error::ClearReportedErrors();
    }
    void TearDown() override {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "");
    }

    MarkFx::Component Add(const char* name, const char* type, const std::function<tag_t()>& make, double dx = 0,
                          double dy = 0) {
        MarkFx::Component c = MarkFx::AddComponent(m_prefix + "_" + name + ".prt", name, type, make, dx, dy);
        EXPECT_NE(c.occurrence, NULL_TAG) << name;
        m_components[name] = c;
        return c;
    }

    // The plate x 0..2000, y 0..1000, z 0..12 in the assembly, its cutting
    // side below, and a flat bar component standing on its top at x 1000,
    // y 0..800, placed where its part has it.
    void BuildShip(bool barRoles = true) {
        CONTEXT_set_work_part(m_part);
        m_plate = MarkFx::MarkedPlate();
        Add("BAR", "Profile", [barRoles] {
            tag_t bar = MarkFx::Bar(MarkFx::Pose::Standing, 1000);
            Ship::SHIP_UTILS_SetAttributeValue(bar, "SA_TYPE", UString("PROFILE"));
            if (!barRoles)
                for (tag_t face : BODY_ask_faces(bar)) Attr::DeleteUserAttribute(face, "MK_TYPE", Attr::TYPE_STRING);
            return bar;
        });
        CONTEXT_set_work_part(m_part);
    }

    // The plate of BuildShip in the assembly part, or in a component "PLATE"
    // placed y along y, and the flat bar component standing on it at
    // x 1000, 100 further along y than the plate's rim.
    void BuildPlacedShip(bool plateComponent, double y) {
        CONTEXT_set_work_part(m_part);
        m_plate = plateComponent ? Add("PLATE", "PLATE", [] { return MarkFx::MarkedPlate(); }, 0, y).occurrence
                                 : MarkFx::MarkedPlate();
        Add("BAR", "Profile", [] {
            tag_t bar = MarkFx::Bar(MarkFx::Pose::Standing, 1000);
            Ship::SHIP_UTILS_SetAttributeValue(bar, "SA_TYPE", UString("PROFILE"));
            return bar;
        }, 0, y + 100);
        CONTEXT_set_work_part(m_part);
    }

    // The feature's own cutting-side faces: the plate face facing (0, 0, z).
    SC_collector* CuttingSide(double z) const {
        const tag_t collector = SC_create_face_collector();
        SC_add_faces_rule(collector, {PlateFx::FaceFacing(m_plate, 0, 0, z)});
        return static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector));
    }

    // Without faces of its own, the feature marks on the cutting sides of
    // the plate components it finds.
    int NewFeature(bool hideOriginal = false, bool ownFaces = true) {
        CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
        EXPECT_EQ(CM_create_frec(cm, Ship::MarkingLineClassId, &m_record), 0);
        m_parms = static_cast<MarkingLine*>(m_record->GetParms());
        m_parms->SetTolerance(0.5);
        m_parms->SetAngleTolerance(1.0);
        m_parms->SetHideOriginal(hideOriginal);
        if (ownFaces) m_parms->SetCuttingSideFaces(CuttingSide(-1));
        EXPECT_EQ(CM_include_frec(m_record, true), 0);
        return CM_apply_frec(m_record, true);
    }

    int Update() { return CM_apply_frec(m_record, true); }

    // Saves the components and the assembly and opens the assembly again
    // with its components; the feature, the components (their bodies, when
    // they still have one) and the assembly's plate found anew.
    void SaveAndReopen() {
        for (const auto& c : m_components) PART_save(c.second.part);
        PART_save(m_part);
        const std::string path = m_prefix + "_assembly.prt";
        PART_close_all();
        PART_load_status_s status{};
        m_part = PART_open_assembly(path.c_str(), PART_COMPONENTS_FULLY_LOADED, &status);
        PART_free_load_status(&status);
        ASSERT_TRUE(m_part);
        CONTEXT_set_work_part(m_part);
        m_record = nullptr;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (auto* p = dynamic_cast<MarkingLine*>(FREC_ask_parms_of_frec(r))) m_parms = p, m_record = r;
        ASSERT_TRUE(m_record);
        for (auto& c : m_components) {
            c.second.occurrence = NULL_TAG;
            for (PART_part* part : PART_ask_loaded_parts()) {
                UString name;
                if (!Ship::SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(part), "BREL_I_NAME", &name) ||
                    name.str() != c.first)
                    continue;
                c.second.part = part;
                for (tag_t partOcc : OCC_ask_occs_of_part_in_assy(m_part, part))
                    for (tag_t body : REFSET_ask_members(OCC_find_ref_set_by_name(part, "BODY")))
                        c.second.occurrence = OCC_find_occurrence(partOcc, body), c.second.body = body;
            }
        }
        m_plate = NULL_TAG;
        for (tag_t body : OBJ_ask_objects_of_type(m_part, OBJ_TYPE_SOLID_BODY)) {
            int type = 0, subtype = 0;
            OBJ_ask_type_and_subtype(body, &type, &subtype);
            if (subtype == OBJ_SUBTYPE_BODY) m_plate = body;
        }
    }

    MarkingLineData* RecordOf(const char* name) const {
        for (MarkingLineData* d : m_parms->DataRecords())
            if (d->MarkedBody() == m_components.at(name).occurrence) return d;
        return nullptr;
    }

    // The marking curves (those with "MK_TYPE") of the record.
    static std::vector<tag_t> Marks(const MarkingLineData* d) {
        std::vector<tag_t> out;
        for (tag_t c : d->MarkingCurves())
            if (c && PlateFx::HostString(c, "MK_TYPE") == "MARKING_LINE") out.push_back(c);
        return out;
    }

    std::string m_prefix;
    PART_part* m_part = nullptr;
    tag_t m_plate = NULL_TAG;
    FEATURE_RECORD* m_record = nullptr;
    MarkingLine* m_parms = nullptr;
    std::map<std::string, MarkFx::Component> m_components;
};

}  // namespace OlderFx
