// A plate on a curved mould face: the twisted four-point surface through
// (0, 0, 0), (2000, 0, 0), (2000, 1000, 300) and (0, 1000, 0), which is the
// graph z = 300 x y / (2000 * 1000) and spans its whole surface, bounded by
// the planes x = 200, 1800 and y = 100, 900 and 10 thick. Made through the
// builder and through a journal, the saved part reopens with the plate the
// user asked for: the solid between the face and its offset by the
// thickness, side walls in the planes, faces and attributes as a flat
// plate's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/four_point_surface.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;

namespace plate_curved_mould_test {

const double kCmSlope = 300.0 / (2000.0 * 1000.0);  // z = kCmSlope x y
const double kCmThickness = 10;

// The surface's point over (x, y) moved by s along its unit normal (up).
void cmOffsetPoint(double x, double y, double s, double q[3]) {
    const double zx = kCmSlope * y, zy = kCmSlope * x, l = std::sqrt(1 + zx * zx + zy * zy);
    q[0] = x - s * zx / l;
    q[1] = y - s * zy / l;
    q[2] = kCmSlope * x * y + s / l;
}

// The height of the surface's offset by the thickness over (X, Y): the
// offset point found by Newton's method on the point of the surface it
// comes from.
double cmTopOver(double X, double Y) {
    double x = X, y = Y, q[3];
    for (int i = 0; i < 50; ++i) {
        cmOffsetPoint(x, y, kCmThickness, q);
        const double rx = q[0] - X, ry = q[1] - Y;
        if (std::fabs(rx) + std::fabs(ry) < 1e-12) break;
        const double e = 1e-4;
        double qx[3], qy[3];
        cmOffsetPoint(x + e, y, kCmThickness, qx);
        cmOffsetPoint(x, y + e, kCmThickness, qy);
        const double a = (qx[0] - q[0]) / e, b = (qy[0] - q[0]) / e, c = (qx[1] - q[1]) / e, d = (qy[1] - q[1]) / e;
        const double det = a * d - b * c;
        x -= (d * rx - b * ry) / det;
        y -= (a * ry - c * rx) / det;
    }
    return q[2];
}

// The volume (mm3) between the surface and its offset over the rectangle the
// planes cut, and the area of the surface there (Simpson's rule in x and y).
void cmExpected(double* volume, double* area) {
    const int n = 160;  // even
    const double x0 = 200, x1 = 1800, y0 = 100, y1 = 900, hx = (x1 - x0) / n, hy = (y1 - y0) / n;
    double v = 0, a = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double wi = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2), wj = (j == 0 || j == n) ? 1 : (j % 2 ? 4 : 2);
            const double x = x0 + i * hx, y = y0 + j * hy;
            v += wi * wj * (cmTopOver(x, y) - kCmSlope * x * y);
            a += wi * wj * std::sqrt(1 + kCmSlope * kCmSlope * (x * x + y * y));
        }
    *volume = v * hx * hy / 9;
    *area = a * hx * hy / 9;
}

std::string cmText(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : "<none>";
}

const char kCmSurfaceJournal[] =
    "$p1 = PointCollection(@work).CreatePoint(coordinates=(0, 0, 0))\n"
    "$p2 = PointCollection(@work).CreatePoint(coordinates=(2000, 0, 0))\n"
    "$p3 = PointCollection(@work).CreatePoint(coordinates=(2000, 1000, 300))\n"
    "$p4 = PointCollection(@work).CreatePoint(coordinates=(0, 1000, 0))\n"
    "$fps = Features.BodyCollection(@work).CreateFourPointSurfaceBuilder(feature=null)\n"
    "$fps.Point1 = $p1\n"
    "$fps.Point2 = $p2\n"
    "$fps.Point3 = $p3\n"
    "$fps.Point4 = $p4\n"
    "$shell = $fps.Commit()\n"
    "$fps.Destroy()\n";

// The plate through the builder, its mould the surface's face and each plane
// a boundary item of its own.
void cmPlateByBuilder(PART_part* part) {
    tag_t face = NULL_TAG;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (dynamic_cast<FOUR_POINT_SURFACE_parms*>(r->GetParms())) face = BODY_ask_faces(FREC_ask_body(r)).front();
    ASSERT_NE(NULL_TAG, face);
    ShipJA::PlateBuilder* b = ShipJA::PlateBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    SC_add_references_rule(OM_ask_object_tag(b->GetMoldFace()), {FACEREF_create(face)});
    const double planes[4][6] = {{200, 0, 0, 1, 0, 0}, {1800, 0, 0, 1, 0, 0}, {0, 100, 0, 0, 1, 0}, {0, 900, 0, 0, 1, 0}};
    for (const auto& p : planes) {
        const tag_t plane = PlateFx::DatumPlane(p[0], p[1], p[2], p[3], p[4], p[5]);
        UICOMPJA_expression_collector_set* item = UICOMPJA_expression_collector_set_create(part);
        SC_add_references_rule(OM_ask_object_tag(item->GetCollector()), {DATUM_create_fref(plane)});
        b->GetFacePlaneBoundary()->Append(OM_ask_object_tag(item));
    }
    b->GetPlateStockBuilder()->SetMaterialName("S235");
    b->SetDistanceTolerance(0.01);
    EXP_edit_exp(OM_ask_object_tag(part), b->GetPlateStockBuilder()->GetThickness(), "10");
    try {
        JAX_commit_builder(b);
    } catch (Error::Exception& e) {
        ADD_FAILURE() << e.askCode() << " " << e.what();
        e.Acknowledge();
    }
    JAX_destroy_builder(b);
}

// The same plate through a journal.
void cmPlateByJournal(PART_part*) {
    std::string journal = "$a = DatumCollection(@work).CreateFixedDatumPlane(origin=(200, 0, 0), normal=(1, 0, 0))\n"
                          "$b = DatumCollection(@work).CreateFixedDatumPlane(origin=(1800, 0, 0), normal=(1, 0, 0))\n"
                          "$c = DatumCollection(@work).CreateFixedDatumPlane(origin=(0, 100, 0), normal=(0, 1, 0))\n"
                          "$d = DatumCollection(@work).CreateFixedDatumPlane(origin=(0, 900, 0), normal=(0, 1, 0))\n"
                          "$pb = Features.ShipCollection(@work).CreatePlateBuilder(plate=null)\n"
                          "$mould = $pb.MoldFace\n"
                          "$mould.AddObjects(objects=[@face($shell, 1)])\n"
                          "$bounds = $pb.FacePlaneBoundary\n";
    for (const char* p : {"a", "b", "c", "d"}) {
        const std::string n(p);
        journal += "$i" + n + " = $bounds.CreateItem()\n$c" + n + " = $i" + n + ".Collector\n$c" + n +
                   ".AddObjects(objects=[$" + n + "])\n$bounds.Append(object=$i" + n + ")\n";
    }
    journal += "$stock = $pb.PlateStock\n"
               "$stock.MaterialName = \"S235\"\n"
               "$thickness = $stock.Thickness\n"
               "$thickness.Value = 10\n"
               "$plate = $pb.Commit()\n"
               "$pb.Destroy()\n";
    Journal::ReplayResult r = Journal::ReplayText(std::string(kCmSurfaceJournal) + journal, "curved_plate.jou");
    ASSERT_EQ(0, r.code) << r.message;
}

TEST(PlateCurvedMould, SavedPlateIsTheOffsetSlabWithAFlatPlatesFacesAndAttributes) {
    double volume = 0, area = 0;
    cmExpected(&volume, &area);
    struct Case {
        const char* name;
        bool surfaceFirst;  // the journal makes its own surface
        std::function<void(PART_part*)> make;
    };
    const Case cases[] = {{"builder", true, cmPlateByBuilder}, {"journal", false, cmPlateByJournal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KEELFORM_init_zanqkun();
        PART_close_all();
        const std::string path = ::testing::TempDir() + "plate_curved_mould.prt";
        std::remove(path.c_str());
        PART_part* part = PlateFx::NewPart(path);
        if (c.surfaceFirst) {
            ASSERT_EQ(0, Journal::ReplayText(kCmSurfaceJournal, "surface.jou").code);
        }
        c.make(part);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(0, UPDATE_do_update());
        PART_save(part);
        PART_close_all();

        part = PART_open(path);
        ASSERT_NE(nullptr, part);
        std::vector<FEATURE_RECORD*> plates;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
            if (dynamic_cast<Ship::PlateParms*>(r->GetParms())) plates.push_back(r);
        ASSERT_EQ(1u, plates.size());
        EXPECT_EQ(0, FREC_ask_state(plates[0]) & FREC_STATE_FAILED);
        const tag_t body = FREC_ask_body(plates[0]), kernel = FREC_ask_kernel_body(plates[0]);
        double measured = 0, centre[3] = {0, 0, 0};
        QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &measured, nullptr, centre, nullptr, nullptr);
        measured *= 1e9;
        // The kernel places the walls to the plate's distance tolerance,
        // 0.01: the volume holds to the walls' area times it.
        const double slack = 2 * (1600 + 800) * kCmThickness * 0.01;
        EXPECT_NEAR(volume, measured, slack) << "area x thickness " << area * kCmThickness;
        // Walls in the planes; the mould side on the surface (lowest at
        // x 200, y 100), the other side the offset (highest over x 1800, y 900).
        const std::array<double, 6> box = PlateFx::BoxMm(kernel);
        const double want[6] = {200, 100, kCmSlope * 200 * 100, 1800, 900, cmTopOver(1800, 900)};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(want[i], box[i], 1e-3) << "box " << i;

        // Faces as a flat plate's: the mould face 1 and the opposite 200000
        // with their moulding-line marks, four unmarked walls past 300000.
        std::map<int, std::string> faces;
        for (tag_t f : BODY_ask_faces(body))
            faces[FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(f), nullptr, nullptr)] = cmText(f, "MK_TYPE");
        ASSERT_EQ(6u, faces.size());
        EXPECT_EQ("MOLDINGLINE", faces[1]);
        EXPECT_EQ("OPPOSINGMOLDINGLINE", faces[200000]);
        int walls = 0;
        for (const auto& [label, mark] : faces)
            if (label >= 300000) {
                ++walls;
                EXPECT_EQ("<none>", mark) << label;
            }
        EXPECT_EQ(4, walls);
        std::map<std::string, int> edgeRoles;
        for (tag_t e : BODY_ask_edges(body)) ++edgeRoles[cmText(e, "MK_TYPE")];
        EXPECT_EQ(4, edgeRoles["MOLDINGLINE"]);
        EXPECT_EQ(4, edgeRoles["OPPOSINGMOLDINGLINE"]);
        EXPECT_EQ(4, edgeRoles["<none>"]);
        EXPECT_EQ("10.000000", cmText(body, "VUZ_THICKNESS"));
        EXPECT_EQ("S235", cmText(body, "VUZ_MATERIAL"));
        EXPECT_NEAR(measured, std::atof(cmText(body, "VUZ_VOLUME").c_str()), 1e-5);
        const double density = std::atof(cmText(body, "VUZ_MATERIAL_DENSITY").c_str());
        EXPECT_NEAR(density * measured, std::atof(cmText(body, "VUZ_MASS").c_str()), 1e-5);
        char cog[128];
        std::snprintf(cog, sizeof cog, "%f,%f,%f", centre[0] * 1e3, centre[1] * 1e3, centre[2] * 1e3);
        EXPECT_EQ(cog, cmText(body, "VUZ_COG"));
        PART_close_all();
    }
}

}  // namespace plate_curved_mould_test
