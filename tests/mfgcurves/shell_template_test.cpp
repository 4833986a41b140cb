// Shell templates: the stored planes of the feature (their copies of a
// plane's point and normal, which outlive the plane), the templates made
// through the builder on a cylindrical plate, and refused inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ShellTemplateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/mfgcurves/Ship_AttributeToText.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/body_tracking.h"
#include "vemo/builder.h"
#include "vemo/csys.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling_measure.h"
#include "vemo/property.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/curve_plane.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/occurrence.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"

using namespace Vemo;

namespace shell_template_test {

class ShellTemplatePlaneFx : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_path = ::testing::TempDir() + "shell_template_plane_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path, PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }

    // A datum plane through the point whose normal is the third row.
    static tag_t Plane(const double origin[3], const double normal[3]) { return DPLANE_create(origin, normal); }
    // A plane object owned by an object of the part (the plane's own datum
    // stands in for the owning feature here).
    Ship::ShellTemplatePlane* NewPlaneObject(tag_t owner, bool checked) {
        Ship::ShellTemplatePlane* p = Ship::ShellTemplatePlaneFactory::Create(OM::TAG_ask_pointer_of_tag(owner));
        p->SetCheckDirection(checked);
        return p;
    }
    std::vector<Ship::ShellTemplatePlane*> PlaneObjects() const {
        std::vector<Ship::ShellTemplatePlane*> out;
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(m_part)))
            if (auto* p = dynamic_cast<Ship::ShellTemplatePlane*>(o)) out.push_back(p);
        return out;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
};

void stpExpectPlane(const PLN3_s& d, const double point[3], const double normal[3]) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(point[i], d.point[i]) << i;
        EXPECT_DOUBLE_EQ(normal[i], d.normal[i]) << i;
    }
}

// The grid direction text reverses the stored normal only for plane objects
// that check it (reference lines), never for shell template planes; the
// reversal holds when the plane is read again and after a save and reopen.
TEST_F(ShellTemplatePlaneFx, GridDirectionReversesOnlyCheckedPlanes) {
    struct Case {
        const char* name;
        const char* gsddir;  // null: no attribute
        bool checked;
        double nx;
    };
    const Case cases[] = {
        {"checked, -X", "-X", true, -1},   {"checked, X", "X", true, 1},  {"checked, +X", "+X", true, 1},
        {"checked, none", nullptr, true, 1}, {"unchecked, -X", "-X", false, 1},
    };
    const double origin[3] = {1500, 0, 0}, normal[3] = {1, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const tag_t plane = Plane(origin, normal);
        if (c.gsddir) Ship::SHIP_UTILS_SetAttributeValue(plane, "GSDDIR", UString(c.gsddir));
        Ship::ShellTemplatePlane* p = NewPlaneObject(plane, c.checked);
        p->UpdateObjectData(plane);
        const double expected[3] = {c.nx, 0, 0};
        PLN3_s d;
        EXPECT_EQ(plane, p->GetPlaneData(&d));
        stpExpectPlane(d, origin, expected);

        PART_save(m_part);
        PART_close_all();
        m_part = PART_open(m_path);
        const std::vector<Ship::ShellTemplatePlane*> reopened = PlaneObjects();
        ASSERT_EQ(1u, reopened.size());
        EXPECT_EQ(c.checked, reopened[0]->GetCheckDirection());
        PLN3_s again;
        const tag_t reopenedPlane = reopened[0]->GetPlaneData(&again);
        EXPECT_TRUE(OBJ_is_alive(reopenedPlane));
        stpExpectPlane(again, origin, expected);
    }
}

// A moved plane is read again; a deleted one leaves the last point and normal
// read; a tag of 0 and a tag that is no plane change nothing (the second is
// refused).
TEST_F(ShellTemplatePlaneFx, StoredCopyOutlivesThePlane) {
    const double origin[3] = {0, 0, 0}, normal[3] = {1, 0, 0};
    const tag_t plane = Plane(origin, normal);
    Ship::ShellTemplatePlane* p = NewPlaneObject(plane, false);
    p->UpdateObjectData(plane);

    const double moved[3] = {300, 10, 20}, turned[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    DPLANE_edit(plane, moved, turned);
    const double newNormal[3] = {0, 1, 0};
    PLN3_s d;
    EXPECT_EQ(plane, p->GetPlaneData(&d));
    stpExpectPlane(d, moved, newNormal);

    p->UpdateObjectData(NULL_TAG);
    EXPECT_EQ(plane, p->GetPlaneData(&d));

    const double point[3] = {0, 0, 0};
    const tag_t notAPlane = POINT_create(point);
    try {
        p->UpdateObjectData(notAPlane);
        ADD_FAILURE() << "a point taken as a plane";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(MODL_ERR_BAD_INPUT, e.askCode());
    }
    EXPECT_EQ(plane, p->GetPlaneData(&d));
    stpExpectPlane(d, moved, newNormal);

    // The plane reference is two-way: deleting the plane clears it, which is
    // how the owning feature learns that its plane is gone.
    OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(plane));
    ASSERT_FALSE(OBJ_is_alive(plane));
    EXPECT_EQ(NULL_TAG, p->GetPlaneData(&d));
    stpExpectPlane(d, moved, newNormal);
    Math::Point3 o;
    Math::Vector3 n;
    p->GetPlaneOrigin(o);
    p->GetPlaneNormal(n);
    EXPECT_DOUBLE_EQ(300, o.x);
    EXPECT_DOUBLE_EQ(1, n.y);
}

// --- templates on a cylindrical plate ----------------------------------------------

const double kStPi = 3.14159265358979323846;
const double kStX[3] = {1, 0, 0};
const double kStRadius = 2000;
const double kStDepth = kStRadius * (1 - std::cos(kStPi / 6));  // 267.949
const char kStClass[] = "Features.ShipDesign.ShellTemplateBuilder";

std::string stText(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : std::string("-");
}

OM::Object* stSubobject(ShipJA::ShellTemplateBuilder* b, const char* property) {
    std::unique_ptr<Property::Value> v(Property::GetPropertyOf(static_cast<OM::Object*>(b), kStClass, property));
    return v ? static_cast<OM::Object*>(v->GetSubobject()) : nullptr;
}

struct StInputs {
    JA_SHELL_TEMPLATE_BUILDER_Types type = JA_SHELL_TEMPLATE_BUILDER_Types_InferCoordinateSystem;
    JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes method = JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes_Offset;
    double xOffset = 300, yOffset = 0, thickness = 0;
    bool xPlane = true;  // the X base plane at x 0
    std::vector<tag_t> planes;
    tag_t csys = NULL_TAG;
};

// How the boards and their curves are shown, none of them the host's own
// defaults.
const std::pair<const char*, const char*> kStDisplayDefaults[] = {
    {"PMAN_Ship_Shell_Template_Body_Layer", "7"},   {"PMAN_Ship_Shell_Template_Body_Color", "36"},
    {"PMAN_Ship_Shell_Template_Body_Font", "2"},    {"PMAN_Ship_Shell_Template_Body_Width", "1"},
    {"PMAN_Ship_Shell_Template_Curve_Layer", "8"},  {"PMAN_Ship_Shell_Template_Curve_Color", "120"},
    {"PMAN_Ship_Shell_Template_Curve_Font", "3"},   {"PMAN_Ship_Shell_Template_Curve_Width", "2"},
};

// The plate: radius 2000, 30 degrees to each side of its lowest line (the x
// axis), x from -100 to 1300, its face normal up.
class ShellTemplateFx : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Shell_Template_Minimum_Height_MU", "100");
        PMAN_set_builtin("PMAN_Ship_Shell_Template_Centerline_Plane", "0");
        // Body display is read once per run: set before any template is made.
        for (const auto& d : kStDisplayDefaults) PMAN_set_builtin(d.first, d.second);
        m_path = ::testing::TempDir() + "shell_template_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path, PART_UNITS_METRIC);
        m_face = PlateFace(m_part);
        const double origin[3] = {0, 0, 0}, xNormal[3] = {1, 0, 0};
        m_xPlane = DPLANE_create(origin, xNormal);
    }
    void TearDown() override { PART_close_all(); }

    // The plate's face, made in the part.
    static tag_t PlateFace(PART_part* part) {
        const double s = PART_ask_kernel_scale(part), a = kStPi / 6;
        QG_AXIS2_sf_t c = {{-100 * s, 0, kStRadius * s}, {1, 0, 0}, {0, -std::sin(a), -std::cos(a)}};
        tag_t arc = NULL_TAG, body = NULL_TAG;
        QG_CIRCLE_create(&c, kStRadius * s, &arc);
        QG_INTERVAL_t interval = {{0, kStPi / 3}};
        const double path[3] = {1400 * s, 0, 0};
        QG_BODY_create_prism(1, &arc, &interval, path, &body);
        QG_ENTITY_delete(1, &arc);
        tag_t face = NULL_TAG;
        {
            int n = 0;
            tag_t* faces = nullptr;
            QG_BODY_ask_faces(body, &n, &faces);
            face = faces[0];
            SM_free(faces);
        }
        double p[3], n[3];
        if (MODL_ask_face_point_and_normal(face, p, n) && n[2] < 0) QG_BODY_reverse_orientation(body);
        return BODY_ask_faces(SOLID_create_free_body(part, body)).front();
    }

    ShipJA::ShellTemplateBuilder* NewBuilder(FEATURE_RECORD* record = nullptr) {
        return ShipJA::ShellTemplateBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    }
    void SetExpression(ShipJA::ShellTemplateBuilder* b, const char* property, double value) {
        auto* e = static_cast<EXP_expression*>(stSubobject(b, property));
        ASSERT_NE(nullptr, e) << property;
        char text[64];
        std::snprintf(text, sizeof text, "%.12g", value);
        ASSERT_EQ(0, EXP_edit_exp(OM_ask_object_tag(m_part), e, text));
    }
    void Fill(ShipJA::ShellTemplateBuilder* b, const StInputs& in) {
        const tag_t surface = OM_ask_object_tag(stSubobject(b, "Surface"));
        SC_collector_reset(surface);
        SC_add_faces_rule(surface, {m_face});
        b->SetType(in.type);
        b->SetPlaneMethod(in.method);
        SetExpression(b, "XOffset", in.xOffset);
        SetExpression(b, "YOffset", in.yOffset);
        SetExpression(b, "Thickness", in.thickness);
        if (in.xPlane) {
            b->SetSpecifyXPlane(m_xPlane);
            b->SetXPlaneUserDefined(true);
        }
        auto* list = static_cast<SELECT_OBJECT_list*>(stSubobject(b, "PlaneAutomatic"));
        for (tag_t plane : in.planes) list->Add(plane);
        if (in.csys) b->SetCoordinateSystem(in.csys);
    }
    int Commit(const StInputs& in, FEATURE_RECORD** made) {
        ShipJA::ShellTemplateBuilder* b = NewBuilder();
        Fill(b, in);
        *made = nullptr;
        const int code = b->commit_feature(made);
        JAX_destroy_builder(b);
        return code;
    }
    std::vector<FEATURE_RECORD*> Templates() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (f && dynamic_cast<Ship::ShellTemplate*>(f->GetParms())) out.push_back(f);
        return out;
    }
    FEATURE_RECORD* SaveAndReopen() {
        PART_save(m_part);
        PART_close_all();
        m_part = PART_open(m_path);
        const std::vector<FEATURE_RECORD*> records = Templates();
        EXPECT_EQ(1u, records.size());
        return records.empty() ? nullptr : records.front();
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    tag_t m_face = NULL_TAG, m_xPlane = NULL_TAG;
};

struct StBody {
    std::string name;
    double box[6];  // part units
    double area;    // of a sheet, or volume of a solid (part units)
};

std::vector<StBody> stBodies(PART_part* part, FEATURE_RECORD* record, bool solid) {
    const double s = PART_ask_kernel_scale(part);
    std::vector<StBody> out;
    for (tag_t body : FREC_ask_tool_bodies(record)) {
        const tag_t k = SOLID_ask_kernel_body(body);
        StBody b;
        b.name = stText(body, "DF_NAME");
        QG_BOX_t box{};
        QG_TOPOL_find_box(k, &box);
        for (int i = 0; i < 6; ++i) b.box[i] = box.coord[i] / s;
        double amount = 0, mass = 0, cg[3], inertia[9], periphery = 0;
        QG_TOPOL_eval_mass_props(1, &k, 0.99, nullptr, &amount, &mass, cg, inertia, &periphery);
        b.area = amount / (solid ? s * s * s : s * s);
        out.push_back(b);
    }
    std::sort(out.begin(), out.end(), [](const StBody& a, const StBody& b) { return a.name < b.name; });
    return out;
}

// Offset templates inferred from the X base plane: five X boards at the
// spacing from x 0 and one Y board, named in order; each X board the
// circular segment plus the 100 above the plate, the Y board the length of
// the plate by the height of the tops; with a thickness, solids of that
// thickness centred on their planes. Read back from the saved part.
TEST_F(ShellTemplateFx, OffsetTemplatesFromTheXPlaneAfterReopen) {
    const double segment = kStRadius * kStRadius / 2 * (kStPi / 3 - std::sin(kStPi / 3));
    const double xArea = segment + 2000 * 100, yArea = 1400 * (kStDepth + 100);
    for (double thickness : {0.0, 10.0}) {
        SCOPED_TRACE(thickness);
        TearDown();
        SetUp();
        PMAN_set_builtin("PMAN_Ship_Shell_Template_Marking_Line_Name", "ShellTemplate");
        Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(m_part), "MK_SOURCE", UString("FR3-P7"));
        StInputs in;
        in.thickness = thickness;
        FEATURE_RECORD* made = nullptr;
        ASSERT_EQ(0, Commit(in, &made));
        ASSERT_NE(nullptr, made);
        FEATURE_RECORD* record = SaveAndReopen();
        ASSERT_NE(nullptr, record);
        const std::vector<StBody> bodies = stBodies(m_part, record, thickness > 0);
        ASSERT_EQ(6u, bodies.size());
        const char* names[] = {"001", "002", "003", "004", "005", "006"};
        for (int i = 0; i < 6; ++i) {
            const StBody& b = bodies[static_cast<std::size_t>(i)];
            EXPECT_EQ(names[i], b.name);
            EXPECT_EQ("Template", stText(FREC_ask_tool_bodies(record)[0], "DF_TYPE"));
            const double expected = (i < 5 ? xArea : yArea) * (thickness > 0 ? thickness : 1);
            EXPECT_NEAR(expected, b.area, expected * 1e-3) << names[i];
            if (i < 5) {
                const double x = 300.0 * i;
                EXPECT_NEAR(x - thickness / 2, b.box[0], 1e-3) << names[i];
                EXPECT_NEAR(x + thickness / 2, b.box[3], 1e-3) << names[i];
                EXPECT_NEAR(kStDepth + 100, b.box[5], 1e-2) << names[i];
            } else {
                EXPECT_NEAR(-thickness / 2, b.box[1], 1e-3);
                EXPECT_NEAR(thickness / 2, b.box[4], 1e-3);
            }
        }
        for (tag_t body : FREC_ask_tool_bodies(record)) {
            EXPECT_EQ("Template", stText(body, "DF_TYPE"));
            EXPECT_EQ("Planar", stText(body, "SA_FORM"));
            EXPECT_EQ("FR3-P7", stText(body, "MK_SOURCE"));
            EXPECT_EQ(7, PART_ask_layer(body));
            EXPECT_EQ(36, DISPLAY_ask_color(body));
            EXPECT_EQ(2, DISPLAY_ask_line_font(body));
            EXPECT_EQ(1, DISPLAY_ask_line_width(body));
        }
        std::vector<tag_t> curves;
        dynamic_cast<Ship::ShellTemplate*>(record->GetParms())->GetOutputCurves(curves);
        EXPECT_EQ(6u, curves.size());
        for (tag_t curve : curves) {
            EXPECT_EQ("ShellTemplate", stText(curve, "MK_TYPE"));
            EXPECT_EQ("MarkingLine", stText(curve, "DF_NAME"));
            EXPECT_EQ("MainAxisType", stText(curve, "DF_TYPE"));
            EXPECT_EQ(8, PART_ask_layer(curve));
            EXPECT_EQ(120, DISPLAY_ask_color(curve));
            EXPECT_EQ(3, DISPLAY_ask_line_font(curve));
            EXPECT_EQ(2, DISPLAY_ask_line_width(curve));
        }
    }
}

// The stepping rules: a point between the corners (or on one within the
// tolerance) is inside; a box wholly ahead is reached by jumping to the
// first multiple of the spacing inside it; a box behind is not; a spacing
// at the tolerance adds nothing.
TEST(ShellTemplateStepping, LocationsBetweenTheBoxCorners) {
    const double lower[3] = {-100, -1000, 0}, upper[3] = {1300, 1000, 300}, n[3] = {1, 0, 0};
    struct Case {
        const char* name;
        double base, step;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"forward from inside", 0, 300, {300, 600, 900, 1200}},
        {"backward from inside", 0, -300, {}},
        {"box wholly ahead", -1000, 400, {200, 600, 1000}},
        {"box wholly behind", 2000, 300, {}},
        {"spacing at the tolerance", 0, 0.01, {}},
        {"ending on the corner", 100, 600, {700, 1300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ShipShellTemplateOutput_s> out;
        const double p[3] = {c.base, 0, 0};
        Ship::ShellTemplate::AddSteppedTemplateLocations(p, n, c.step, false, 0, lower, upper, 0.01,
                                                         Math::Vector3{0, 1, 0}, nullptr, nullptr, out);
        ASSERT_EQ(c.xs.size(), out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(c.xs[i], out[i].origin.x, 1e-9);
            EXPECT_EQ(NULL_TAG, out[i].plane);
        }
    }
    const double on[3] = {1300, 0, 0};
    EXPECT_TRUE(Ship::ShellTemplate::IsBetweenBoxCorners(on, n, lower, upper, 0.01));
    const double off[3] = {1301, 0, 0};
    EXPECT_FALSE(Ship::ShellTemplate::IsBetweenBoxCorners(off, n, lower, upper, 0.01));
}

// Existing planes, a manual orientation and refused inputs, each a commit:
// how many templates result, or the code and what is left in the part.
TEST_F(ShellTemplateFx, ExistingPlanesOrientationAndRefusedInputs) {
    struct Case {
        const char* name;
        int code;             // of the commit
        std::size_t bodies;  // templates of the committed feature
        bool warned = false;  // "Not all template information created bodies."
        int warning = 0;      // the code the builder warns with when the commit fails
    };
    const Case cases[] = {
        {"two planes under 45 degrees apart: Y from the normal", 0, 1},
        {"a plane parallel to neither axis is left out", 0, 1},
        {"manual without orientation", FEATURE_ERR_NOT_OF_CLASS, 0},
        {"manual with a low origin", 0, 1},
        {"manual with a high origin", 0, 1},
        {"empty surface", FEATURE_ERR_NOT_OF_CLASS, 0},
        {"the plate's part is not loaded", FEATURE_ERR_NOT_OF_CLASS, 0, false, MODL_ERR_PARENT_NOT_LOADED},
        {"a plane beyond the plate gives no board", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StInputs in;
        in.method = JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes_Existing;
        in.xPlane = false;
        const double o300[3] = {300, 0, 0}, o600[3] = {600, 0, 0}, tilted[3] = {1, 0.6, 0}, slanted[3] = {1, 1, 1};
        const std::string name = c.name;
        if (name.rfind("two planes", 0) == 0) {
            in.planes = {DPLANE_create(o300, kStX), DPLANE_create(o600, tilted)};
        } else if (name.rfind("a plane parallel", 0) == 0) {
            in.planes = {DPLANE_create(o300, kStX), DPLANE_create(o600, slanted)};
        } else if (name.rfind("a plane beyond", 0) == 0) {
            const double o2000[3] = {2000, 0, 0};
            in.planes = {DPLANE_create(o300, kStX), DPLANE_create(o2000, kStX)};
        } else if (name.rfind("manual without", 0) == 0) {
            in.type = JA_SHELL_TEMPLATE_BUILDER_Types_Manual;
            in.planes = {DPLANE_create(o300, kStX)};
        } else if (name.rfind("manual with", 0) == 0) {
            in.type = JA_SHELL_TEMPLATE_BUILDER_Types_Manual;
            const double origin[3] = {0, 0, name == "manual with a high origin" ? 1000.0 : -500.0},
                         x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
            in.csys = CSYS_create(origin, x, y);
            in.planes = {DPLANE_create(o300, kStX)};
        }
        ShipJA::ShellTemplateBuilder* b = NewBuilder();
        Fill(b, in);
        const tag_t surface = OM_ask_object_tag(stSubobject(b, "Surface"));
        if (name == "empty surface") SC_collector_reset(surface);
        if (name == "the plate's part is not loaded") {
            // The plate lies in a part of its own, closed before the commit.
            std::remove((m_path + ".plates.prt").c_str());
            PART_part* plates = PART_create_part(m_path + ".plates.prt", PART_UNITS_METRIC);
            const tag_t face = PlateFace(plates);
            CONTEXT_set_work_part(m_part);
            SC_collector_reset(surface);
            SC_add_references_rule(surface, {FACEREF_create(face)});
            PART_close(plates);
            CONTEXT_set_work_part(m_part);
        }
        FEATURE_RECORD* made = nullptr;
        const int code = b->commit_feature(&made);
        int warning = 0;
        for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(b)))
            if (d.type == Diagnostic::TYPE_WARNING) warning = d.code;
        JAX_destroy_builder(b);
        EXPECT_EQ(c.code, code);
        if (c.warning) {
            EXPECT_EQ(c.warning, warning);
        }
        if (c.code) {
            EXPECT_EQ(nullptr, made);
            EXPECT_TRUE(Templates().empty());
            continue;
        }
        ASSERT_NE(nullptr, made);
        const std::vector<StBody> bodies = stBodies(m_part, made, false);
        ASSERT_EQ(c.bodies, bodies.size());
        int warnings = 0;
        for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(made)))
            if (d.code == 671385 && d.text == "Not all template information created bodies.") ++warnings;
        EXPECT_EQ(c.warned ? 1 : 0, warnings);
        if (name == "manual with a low origin") {
            // The origin below the plate is lifted to the template tops.
            EXPECT_NEAR(kStDepth + 100, bodies[0].box[5], 1e-2);
        }
        if (name == "manual with a high origin") {
            EXPECT_NEAR(1000, bodies[0].box[5], 1e-2);
        }
        if (name.rfind("two planes", 0) == 0) {
            EXPECT_NEAR(300, bodies[0].box[0], 1e-3);
            EXPECT_NEAR(kStDepth + 100, bodies[0].box[5], 1e-2);
        }
    }
}

// After an update the body of the same plane is the same body object, found
// by its plane; a preview makes the bodies and curves but no feature.
TEST_F(ShellTemplateFx, UpdateKeepsBodiesAndPreviewMakesNoFeature) {
    StInputs in;
    FEATURE_RECORD* made = nullptr;
    ASSERT_EQ(0, Commit(in, &made));
    ASSERT_NE(nullptr, made);
    const tag_t first = FREC_ask_tracked_body(made, m_xPlane);
    ASSERT_NE(NULL_TAG, first);
    FREC_mark_out_of_date(made);
    ASSERT_EQ(0, UPDATE_do_update());
    EXPECT_EQ(first, FREC_ask_tracked_body(made, m_xPlane));
    EXPECT_EQ(6u, FREC_ask_tool_bodies(made).size());

    ShipJA::ShellTemplateBuilder* b = NewBuilder();
    Fill(b, in);
    std::vector<ShipShellTemplateOutput_s> locations;
    std::vector<tag_t> curves;
    EXPECT_EQ(0, b->CreateBodies(locations, curves));
    JAX_destroy_builder(b);
    EXPECT_EQ(6u, locations.size());
    EXPECT_EQ(6u, curves.size());
    for (const ShipShellTemplateOutput_s& l : locations) EXPECT_NE(NULL_TAG, l.body);
    EXPECT_EQ(1u, Templates().size());
    Ship::ShellTemplate::DeleteBodies(locations);
}

// With collaborative design the template is made in the ship's design
// element of templates, a component of the work part: the seven inputs are
// cloned into the element once each, still naming each other there, the
// builder's own stay as they were, and the element's component shows the
// templates' reference set.
TEST_F(ShellTemplateFx, InADesignElementInputsAreClonedOnceAndTheComponentShowsTheSet) {
    Ship::Context* context = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot())->GetShipContext();
    const UString system = context->GetSystemName();
    context->SetContainerPart(nullptr);
    context->SetSystemName(UString("Hull"));
    CPD::ClearDesignElements();
    CPD::SetCollaborativeMode(true);
    PMAN_set_builtin("PMAN_Ship_Shell_Template_Reference_Set_Name", "TEMPLATES");
    struct Restore {
        Ship::Context* context;
        UString system;
        ~Restore() {
            CPD::SetCollaborativeMode(false);
            CPD::ClearDesignElements();
            context->SetSystemName(system);
        }
    } restore{context, system};

    const tag_t elementTag = System::LibraryCallbackRegistrant::GetInterface<CPD::ICPDUtils>()->FindDesignElement(
        "Hull", "Shell Template", OM_ask_object_tag(m_part), true);
    auto* element = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(elementTag));
    ASSERT_NE(nullptr, element);
    ASSERT_NE(m_part, element);
    const double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    PART_create_ref_set(element, "TEMPLATES", origin, axes);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(0, ASSY_add_part_to_assembly(m_part, element, "TEMPLATES", nullptr, -1, identity, &component));
    CONTEXT_set_work_part(m_part);

    ShipJA::ShellTemplateBuilder* b = NewBuilder();
    StInputs in;
    Fill(b, in);
    auto* xOffset = static_cast<EXP_expression*>(stSubobject(b, "XOffset"));
    auto* thickness = static_cast<EXP_expression*>(stSubobject(b, "Thickness"));
    const std::string thicknessRule = std::string(EXP_ask_name(xOffset)) + "/30";
    ASSERT_EQ(0, EXP_edit_exp(OM_ask_object_tag(m_part), thickness, thicknessRule.c_str()));
    const std::size_t ownExpressions = EXP_ask_exps_of_part(OM_ask_object_tag(m_part)).size();
    FEATURE_RECORD* made = nullptr;
    ASSERT_EQ(0, b->commit_feature(&made));
    JAX_destroy_builder(b);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(m_part, CONTEXT_ask_work_part());
    EXPECT_EQ(element, CM_ask_part(made->GetPart()));

    auto* t = dynamic_cast<Ship::ShellTemplate*>(made->GetParms());
    ASSERT_NE(nullptr, t);
    const std::vector<EXP_expression*> used = {t->GetXOffset(),           t->GetYOffset(),
                                               t->GetStartXTemplateOffset(), t->GetEndXTemplateOffset(),
                                               t->GetStartYTemplateOffset(), t->GetEndYTemplateOffset(),
                                               t->GetThickness()};
    const std::vector<EXP_expression*> inElement = EXP_ask_exps_of_part(elementTag);
    for (EXP_expression* e : used) {
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(element, PART_ask_part_of_object(OM_ask_object_tag(e)));
        EXPECT_EQ(1, std::count(inElement.begin(), inElement.end(), e));
    }
    EXPECT_EQ(used.size(), inElement.size()) << "one clone of each input, nothing more";
    EXPECT_EQ(ownExpressions, EXP_ask_exps_of_part(OM_ask_object_tag(m_part)).size());
    EXPECT_EQ(std::string(EXP_ask_name(t->GetXOffset())) + "/30", EXP_ask_rhs(t->GetThickness()));
    EXPECT_DOUBLE_EQ(10, EXP_ask_value_of_exp(t->GetThickness()));
    EXPECT_EQ(6u, FREC_ask_tool_bodies(made).size());

    EXPECT_EQ("TEMPLATES", ASSY_ask_component_ref_set_name(component).str());
}

// The marking source text: tokens replaced by the object's texts, unknown
// ones shown as "<?TITLE?>", the part's file name without "@DB/".
TEST(ShellTemplateMarkingSource, TokensFilledFromThePart) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PART_create_part("@DB/P1/A", PART_UNITS_METRIC);
    ASSERT_NE(nullptr, part);
    const tag_t t = OM_ask_object_tag(part);
    EXPECT_EQ("<?FRAME?>-P1/A", Ship::FillMarkingSourceTemplate("<FRAME>-<PART_NAME>", t));
    Ship::SHIP_UTILS_SetAttributeValue(t, "FRAME", UString("FR7"));
    EXPECT_EQ("FR7-P1/A x<", Ship::FillMarkingSourceTemplate("<FRAME>-<PART_NAME> x<", t));
    PART_close_all();
}

// The example journal on a new part: the saved part reopens with one shell
// template whose boards, 10 thick, stand centred on the frames FR1 to FR4
// (x 700 apart) and are named in frame order.
TEST(ShellTemplateExample, TheSavedPartReopensWithBoardsOnTheFrames) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PMAN_set_builtin("PMAN_Ship_Shell_Template_Centerline_Plane", "0");
    const std::string path = ::testing::TempDir() + "shell_templates_example.prt";
    std::remove(path.c_str());
    PART_create_part(path, PART_UNITS_METRIC);
    Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/shell_templates.jou");
    ASSERT_EQ(0, r.code) << r.message;
    PART_close_all();
    PART_part* part = PART_open(path);
    ASSERT_NE(nullptr, part);
    FEATURE_RECORD* record = nullptr;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (f && dynamic_cast<Ship::ShellTemplate*>(f->GetParms())) record = f;
    ASSERT_NE(nullptr, record);
    const std::vector<StBody> bodies = stBodies(part, record, true);
    ASSERT_EQ(4u, bodies.size());
    for (int i = 0; i < 4; ++i) {
        const StBody& b = bodies[static_cast<std::size_t>(i)];
        char name[8];
        std::snprintf(name, sizeof name, "%03d", i + 1);
        EXPECT_EQ(name, b.name);
        EXPECT_NEAR(700.0 * (i + 1) - 5, b.box[0], 1e-3) << name;
        EXPECT_NEAR(700.0 * (i + 1) + 5, b.box[3], 1e-3) << name;
        EXPECT_GT(b.area, 0) << name;
    }
    PART_close_all();
}

// Records the builder cannot take: none, or of another class, with the texts
// a user reads.
TEST_F(ShellTemplateFx, WrongRecordsAreRefused) {
    ShipJA::ShellTemplateBuilder* b = NewBuilder();
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* text;
    };
    const Case cases[] = {
        {"no parameters", [&] { b->ConvertBuilderToParmsData(nullptr); }, "Feature has no database parameters."},
        {"no record", [&] { b->ConvertFrecToBuilderData(nullptr); }, "Feature has no database parameters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "taken";
        } catch (const Error::Exception& e) {
            EXPECT_EQ(670156, e.askCode());
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.text)) << e.what();
        }
    }
    JAX_destroy_builder(b);
}

}  // namespace shell_template_test
