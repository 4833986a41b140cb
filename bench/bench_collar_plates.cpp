// Collar plates at the scale of a ship's part: one plate 10 thick standing
// across y is crossed by 64, 256 and 1024 flat bars "FB100x10" 60 apart, and
// each bar gets its collar plate (the library's "FB100x10__10", 40 x 30,
// 10 thick) on the plate's face towards +y through the collar-plate
// builder's commit, as a journal commits it (each commit updates the part).
// Then the plate's feature is edited (marked out of date) and the part
// updated: every collar plate finds its placement again and re-aims its
// extrusion, which rebuilds.
//
// The direct path does the same kernel work with Open CASCADE alone: for
// each bar the placement's measurements (the distance from the plate's face
// to the bar's moulding face, to its base face and to the edge they share,
// which pick them among the bar's faces, and from the face's plane to that
// edge's line, which gives the point where the bar passes the plate), then
// the 40 x 30 rectangle at that point extruded 10 along +y into a prism. It
// is timed against the update (the ratio); the commits' time per collar
// plate must stay flat (linear in collar plates). Every collar plate's
// volume is checked after the commits and after the update.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../tests/steel/collar_plate_fixture.h"
#include "bench_ratio.h"
#include "vemo/update.h"

namespace {

using Vemo::FEATURE_RECORD;

const double kBarSpacing = 60, kPlateY = 500;  // millimetres

double CollarSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The plate square to y between kPlateY and kPlateY + 10, x from -100 to
// 100 beyond the last bar, z -100..300: every bar (z 0..200) passes it.
tag_t CollarBenchPlate(int bars) {
    const double width = (bars - 1) * kBarSpacing + 200;
    return PlateFx::MakeBody(
        [=] {
            QG_AXIS2_sf_t frame = {{(width / 2 - 100) / 1000, kPlateY / 1000, 0.1}, {0, 1, 0}, {1, 0, 0}};
            tag_t body = 0;
            QG_BODY_create_solid_block(width / 1000, 0.4, 0.01, &frame, &body);
            return body;
        },
        true);
}

// The collar plates of the work part, made by the builder's commit.
struct CollarScene {
    Vemo::CM_part* cm = nullptr;
    tag_t plate = NULL_TAG, face = NULL_TAG;
    std::vector<tag_t> bars;
    std::vector<FEATURE_RECORD*> collars;
};

CollarScene CollarBuildScene(int bars) {
    static bool loaded = false;
    if (!loaded) KEELFORM_init_zanqkun();
    loaded = true;
    PART_close_all();
    CollarScene s;
    PlateFx::NewPart("bench_collar_plates_" + std::to_string(bars));
    s.cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
    TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
    std::vector<TEXT_p_t> names = {TEXT_create("newProfiles"), TEXT_create("newProfiles?")};
    std::vector<TEXT_p_t> values = {TEXT_create(CollarFx::CollarLibrary().c_str()), TEXT_create("true")};
    KBL_create_child_rule(part, parent, name, name, 2, names.data(), values.data(), nullptr);
    for (TEXT_p_t t : names) TEXT_free(t);
    for (TEXT_p_t t : values) TEXT_free(t);
    TEXT_free(parent);
    TEXT_free(name);
    for (int i = 0; i < bars; ++i) {
        s.bars.push_back(SteelFx::MarkedFlatBar(i * kBarSpacing));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(s.bars.back(), "VUZ_SIZE", Vemo::UString("FB100x10"));
    }
    s.plate = CollarBenchPlate(bars);
    s.face = PlateFx::FaceFacing(s.plate, 0, 1, 0);
    return s;
}

// Whether every collar plate is the library's 40 x 30 x 10.
bool CollarVolumesRight(const CollarScene& s) {
    for (FEATURE_RECORD* r : s.collars) {
        const tag_t body = static_cast<CollarFx::SteelCollarPlate*>(r->GetParms())->AskOwningBody();
        if (!body || std::fabs(PlateFx::VolumeMm3(SOLID_ask_kernel_body(body)) - CollarFx::kCollar10Volume) > 1e-6)
            return false;
    }
    return true;
}

TopoDS_Face CollarRectangle(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, const gp_Pnt& d) {
    return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(a, b, c, d, Standard_True).Wire()).Face();
}

double CollarDistance(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepExtrema_DistShapeShape d;
    d.SetDeflection(Precision::Confusion());
    d.LoadS1(a);
    d.LoadS2(b);
    return d.Perform() && d.NbSolution() > 0 ? d.Value() : -1;
}

// The same placements and prisms made directly (metres): the bar's moulding
// face is at x = x0, its base at z = 0; the rectangle is 40 across the bar's
// moulding face and 30 up it from the base, on the plate's face at y = 510.
// -1 when a measurement finds nothing or the bar misses the plate.
double CollarDirectVolume(int bars) {
    const double y = (kPlateY + 10) / 1000, width = ((bars - 1) * kBarSpacing + 200) / 1000;
    const TopoDS_Face plate = CollarRectangle(gp_Pnt(-0.1, y, -0.1), gp_Pnt(width - 0.1, y, -0.1),
                                              gp_Pnt(width - 0.1, y, 0.3), gp_Pnt(-0.1, y, 0.3));
    double volume = 0;
    for (int i = 0; i < bars; ++i) {
        const double x = i * kBarSpacing / 1000;
        const TopoDS_Face mould = CollarRectangle(gp_Pnt(x, 0, 0), gp_Pnt(x, 0, 0.2), gp_Pnt(x, 1, 0.2), gp_Pnt(x, 1, 0));
        const TopoDS_Face base =
            CollarRectangle(gp_Pnt(x, 0, 0), gp_Pnt(x, 1, 0), gp_Pnt(x + 0.012, 1, 0), gp_Pnt(x + 0.012, 0, 0));
        const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(x, 0, 0), gp_Pnt(x, 1, 0)).Edge();
        for (const TopoDS_Shape* part : {static_cast<const TopoDS_Shape*>(&mould), static_cast<const TopoDS_Shape*>(&base),
                                         static_cast<const TopoDS_Shape*>(&edge)}) {
            const double d = CollarDistance(plate, *part);
            if (d < 0 || d > 1e-9) return -1;
        }
        BRepExtrema_DistShapeShape passing;
        passing.SetDeflection(Precision::Confusion());
        passing.LoadS1(plate);
        passing.LoadS2(edge);
        if (!passing.Perform() || passing.NbSolution() == 0 || passing.PointOnShape2(1).Distance(gp_Pnt(x, y, 0)) > 1e-9)
            return -1;
        const TopoDS_Face outline = CollarRectangle(gp_Pnt(x - 0.02, y, 0), gp_Pnt(x + 0.02, y, 0),
                                                    gp_Pnt(x + 0.02, y, 0.03), gp_Pnt(x - 0.02, y, 0.03));
        const TopoDS_Shape prism = BRepPrimAPI_MakePrism(outline, gp_Vec(0, 0.01, 0)).Shape();
        GProp_GProps props;
        BRepGProp::VolumeProperties(prism, props);
        volume += props.Mass();
    }
    return volume * 1e9;
}

void BM_CollarPlates_VsDirect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CollarScene s = CollarBuildScene(n);
    double commits = 0, commitsCpu = 0, update = 0, direct = 0;
    for (auto _ : state) {
        const double cpu = BenchRatio::CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (tag_t bar : s.bars) {
            SteelFx::BuilderPtr<CollarFx::SteelCollarPlateBuilder> b(
                Vemo::ShipJA::SteelCollarPlateBuilderFactory::Create(s.cm, nullptr));
            b->GetSelectProfileBody()->SetValue(bar);
            b->GetSelectFace()->SetValue(s.face);
            b->SetPlateSize(0);
            const tag_t made = JAX_commit_builder(b.get());
            FEATURE_RECORD* record = FREC_ask_frec_of_object(made);
            if (!record) record = b->get_frec();
            s.collars.push_back(record);
        }
        commits += CollarSeconds(start);
        commitsCpu += BenchRatio::CpuSeconds() - cpu;
        if (!CollarVolumesRight(s)) {
            state.SkipWithError("a committed collar plate is not 40 x 30 x 10");
            break;
        }

        FREC_mark_out_of_date(PlateFx::RecordOfBody(s.plate));
        auto at = std::chrono::steady_clock::now();
        const int code = UPDATE_do_update();
        const double t = CollarSeconds(at);
        update += t;
        if (code || !CollarVolumesRight(s)) {
            state.SkipWithError("the update did not rebuild every collar plate");
            break;
        }
        at = std::chrono::steady_clock::now();
        const double volume = CollarDirectVolume(n);
        direct += CollarSeconds(at);
        if (std::fabs(volume - n * CollarFx::kCollar10Volume) > 1e-3 * n) {
            state.SkipWithError("the direct prisms are not 40 x 30 x 10");
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, update, direct, n, "collar_plate");
    BenchRatio::ReportCommits(state, commits, commitsCpu, n, "collar_plate");
    PART_close_all();
}
BENCHMARK(BM_CollarPlates_VsDirect)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
