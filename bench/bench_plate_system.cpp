// A deck plate system's body: a deck on the plane z = 6000 cut by 10, 40 and
// 160 transverse planes, with a region point in every region, built by the
// deck's CreateBody (planar sheet, imprint, trim to the regions, thickening,
// labels) against the same split written directly on Open CASCADE
// (BRepAlgoAPI_Splitter of the sheet by the planes, the face holding each
// point picked by distance among the faces whose box holds it,
// BRepOffsetAPI_MakeThickSolid of the picked faces, checked as the kernel
// checks what it thickens; the split leaves its inputs untouched, as the
// kernel's does). Each run reports the
// direct time, the ratio and the time per region; both must give the same
// area. The time per region must stay flat (linear in regions).
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

const double kLength = 20000, kBreadth = 10000, kHeight = 6000;  // millimetres

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

PART_part* StartModule() {
    static PART_part* part = nullptr;
    if (part) return part;
    KEELFORM_init_zanqkun();
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_plate_system.prt";
    std::remove(file.c_str());
    part = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    return part;
}

double PlanePosition(int i, int cuts) { return kLength * (i + 1) / (cuts + 1); }

// A deck record in the part's history: its four boundary planes and the
// transverse cuts, a point in the middle of every region.
Ship::BasicDesign::Deck* MakeDeck(PART_part* part, int cuts, FEATURE_RECORD** record) {
    const tag_t partTag = OM_ask_object_tag(part);
    CM_create_frec(PART_ask_cm_part_of_part_p(part), Ship::BasicDesign::DeckClassId, record);
    auto* deck = static_cast<Ship::BasicDesign::Deck*>((*record)->GetParms());
    auto length = [&](const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(partTag, rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    };
    deck->SetDistanceTolerance(0.01);
    deck->SetAngleTolerance(0.5);
    deck->SetOffset(length("0"));
    Ship::PlateStock* stock = Ship::PlateStockFactory::Create(partTag);
    EXP_edit_exp(partTag, stock->GetThickness(), "10");
    deck->SetStock(stock);
    deck->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
    deck->SetType(JA_DECK_BUILDER_types_Planes);
    const double up[3] = {0, 0, 1}, alongX[3] = {1, 0, 0}, alongY[3] = {0, 1, 0};
    const double mould[3] = {0, 0, kHeight};
    deck->SetMoldFacePlane(DPLANE_create(mould, up));
    std::vector<tag_t> planes;
    const double ends[4][3] = {{0, 0, kHeight}, {kLength, 0, kHeight}, {0, -kBreadth / 2, kHeight},
                               {0, kBreadth / 2, kHeight}};
    for (int i = 0; i < 4; ++i) planes.push_back(DPLANE_create(ends[i], i < 2 ? alongX : alongY));
    for (int i = 0; i < cuts; ++i) {
        const double at[3] = {PlanePosition(i, cuts), 0, kHeight};
        planes.push_back(DPLANE_create(at, alongX));
    }
    for (std::size_t i = 0; i < planes.size(); ++i) deck->SetNthBoundaryPlane(static_cast<int>(i), planes[i]);
    for (int i = 0; i <= cuts; ++i) {
        const double from = i == 0 ? 0 : PlanePosition(i - 1, cuts), to = i == cuts ? kLength : PlanePosition(i, cuts);
        deck->SetNthRegionsPoint(i, {(from + to) / 2, 0, kHeight});
    }
    CM_include_frec(*record, false);
    UPDATE_do_update();
    return deck;
}

double HostArea(tag_t body) {
    double area = 0, bound = 0;
    QG_TOPOL_eval_area(1, &body, 1e-9, &area, &bound);
    return area;
}

// The same work on Open CASCADE (metres): the sheet over the deck's box split
// by every plane, the faces that hold a region point kept and thickened.
double DirectDeck(int cuts) {
    const double margin = std::hypot(kLength, kBreadth) / 10 * 1e-3;
    const gp_Pln deck(gp_Pnt(0, 0, kHeight * 1e-3), gp::DZ());
    TopoDS_Face sheet = BRepBuilderAPI_MakeFace(deck, -margin, kLength * 1e-3 + margin, -kBreadth / 2 * 1e-3 - margin,
                                                kBreadth / 2 * 1e-3 + margin)
                            .Face();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(sheet);
    const double big = 100;
    auto cutter = [&](const gp_Pnt& at, const gp_Dir& normal) {
        tools.Append(BRepBuilderAPI_MakeFace(gp_Pln(at, normal), -big, big, -big, big).Face());
    };
    cutter(gp_Pnt(0, 0, 0), gp::DX());
    cutter(gp_Pnt(kLength * 1e-3, 0, 0), gp::DX());
    cutter(gp_Pnt(0, -kBreadth / 2 * 1e-3, 0), gp::DY());
    cutter(gp_Pnt(0, kBreadth / 2 * 1e-3, 0), gp::DY());
    for (int i = 0; i < cuts; ++i) cutter(gp_Pnt(PlanePosition(i, cuts) * 1e-3, 0, 0), gp::DX());
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.SetNonDestructive(Standard_True);
    splitter.Build();
    // Each face's box once, so that a point is measured only against the
    // faces whose box holds it, as the deck ranges a point only to the
    // regions whose box holds it.
    std::vector<TopoDS_Face> faces;
    std::vector<Bnd_Box> boxes;
    for (TopExp_Explorer f(splitter.Shape(), TopAbs_FACE); f.More(); f.Next()) {
        faces.push_back(TopoDS::Face(f.Current()));
        boxes.emplace_back();
        BRepBndLib::Add(faces.back(), boxes.back());
        boxes.back().Enlarge(1e-5);
    }
    BRepBuilderAPI_Sewing sewing(1e-7);
    double area = 0;
    for (int i = 0; i <= cuts; ++i) {
        const double from = i == 0 ? 0 : PlanePosition(i - 1, cuts), to = i == cuts ? kLength : PlanePosition(i, cuts);
        const gp_Pnt point((from + to) / 2 * 1e-3, 0, kHeight * 1e-3);
        const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(point).Vertex();
        for (std::size_t f = 0; f < faces.size(); ++f) {
            if (boxes[f].IsOut(point)) continue;
            BRepExtrema_DistShapeShape distance(vertex, faces[f]);
            if (distance.IsDone() && distance.Value() < 1e-5) {
                sewing.Add(faces[f]);
                GProp_GProps props;
                BRepGProp::SurfaceProperties(faces[f], props);
                area += props.Mass();
                break;
            }
        }
    }
    sewing.Perform();
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidBySimple(sewing.SewedShape(), 0.01);
    if (!BRepCheck_Analyzer(thick.Shape()).IsValid()) return 0;
    return area;
}

void BM_DeckCreateBody_VsDirect(benchmark::State& state) {
    PART_part* part = StartModule();
    const int cuts = static_cast<int>(state.range(0)), regions = cuts + 1;
    FEATURE_RECORD* record = nullptr;
    Ship::BasicDesign::Deck* deck = MakeDeck(part, cuts, &record);
    double mine = 0, occ = 0;
    for (auto _ : state) {
        int body = 0;
        auto start = std::chrono::steady_clock::now();
        deck->CreateBody(record, 0, &body);
        const double t = Seconds(start);
        mine += t;
        const double hostArea = body ? HostArea(static_cast<tag_t>(body)) : 0;
        if (body) {
            tag_t made = static_cast<tag_t>(body);
            QG_ENTITY_delete(1, &made);
        }
        start = std::chrono::steady_clock::now();
        const double directArea = DirectDeck(cuts);
        occ += Seconds(start);
        if (!body || std::fabs(hostArea - directArea) > 1e-6 * directArea) {
            const std::string message = "the deck's and the direct sheet differ in area: " +
                                        std::to_string(hostArea) + " and " + std::to_string(directArea);
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, mine, occ, regions, "region");
}
BENCHMARK(BM_DeckCreateBody_VsDirect)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
