// Steel insulation 50 thick built by the feature's update against the same
// work written directly on Open CASCADE:
// - on 1, 16 and 64 adjacent faces (a deck 2000 x 1000 whose top is cut
//   into that many strips across its length): the faces sewn into one
//   sheet, the sheet thickened and the thick solid's redundant edges and
//   faces merged, as the feature's layer has them;
// - on one deck face 1000 wide and 125 long for each of 1, 4, 16, 50 and
//   200 flat bars 200 x 12 standing across it, insulated 120 high: the
//   layer and the bars' webs and tops thickened, united, capped at the
//   height and the bars cut out.
// Thickening follows the kernel's: a flat sheet is swept, another offset,
// and the thick solid checked; the booleans leave their arguments untouched
// (SetNonDestructive), as the kernel's keep them for undo. Each run reports the direct time, the ratio and the time per face or
// bar; both must give the same volume. The time per face and per bar must
// stay flat (linear in faces and bars).
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "../tests/platefx/plate_sheets.h"
#include "../tests/platefx/steel_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Millimetres; kernel and Open CASCADE work in metres. The deck's top lies
// at z = 0.
constexpr double kLength = 2000, kWidth = 1000, kPlate = 10, kThickness = 50, kHeight = 120;
constexpr double kBarHeight = 200, kBarThickness = 12;
constexpr double kM = 1e-3;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

EXP_expression* Length(PART_part* part, const char* rhs) {
    return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(part), rhs,
                                                    UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
}

// An insulation record of the faces (and bars, insulated to the height),
// put into the history and built.
FEATURE_RECORD* Insulate(PART_part* part, const std::vector<tag_t>& faces, const std::vector<tag_t>& bars) {
    FEATURE_RECORD* record = nullptr;
    CM_create_frec(PART_ask_cm_part_of_part_p(part), Ship::SteelInsulationClassId, &record);
    auto* p = static_cast<Ship::SteelInsulation*>(record->GetParms());
    p->SetInsulationFace(static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(PlateFx::Collector(faces))));
    p->SetThickness(Length(part, std::to_string(kThickness).c_str()));
    p->SetMaterialDensity(Length(part, "2e-7"));
    p->SetInsulationHeight(Length(part, bars.empty() ? "0" : std::to_string(kHeight).c_str()));
    p->SetDistanceTolerance(0.01);
    p->SetMaterialName("Rockwool");
    p->SetInsulateProfile(!bars.empty());
    for (std::size_t i = 0; i < bars.size(); ++i)
        p->SetNthProfileBody(static_cast<int>(i),
                             static_cast<BREF*>(OM::TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(bars[i]))));
    CM_include_frec(record, false);
    UPDATE_do_update();
    return record;
}

double RecordVolume(FEATURE_RECORD* record) {
    double volume = 0;
    if (const tag_t body = FREC_ask_kernel_body(record)) volume += PlateFx::VolumeMm3(body);
    for (tag_t b : FREC_ask_tool_bodies(record)) volume += PlateFx::VolumeMm3(SOLID_ask_kernel_body(b));
    return volume;
}

// Rebuilds the record; the seconds taken.
double Rebuild(FEATURE_RECORD* record) {
    FREC_mark_out_of_date(record);
    const auto start = std::chrono::steady_clock::now();
    UPDATE_do_update();
    return Seconds(start);
}

double SignedVolume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass() / (kM * kM * kM);
}

double VolumeOf(const TopoDS_Shape& shape) { return SignedVolume(shape); }

// The thick solid of a sheet: a single flat face swept across the
// thickness along its normal, else the sheet offset with its neighbours
// intersected; turned outside out when it came inside out.
TopoDS_Shape Thick(const TopoDS_Shape& sheet, double thickness) {
    TopoDS_Shape solid;
    TopExp_Explorer faces(sheet, TopAbs_FACE);
    const TopoDS_Face first = TopoDS::Face(faces.Current());
    faces.Next();
    if (!faces.More()) {
        BRepGProp_Face props(first);
        double u0, u1, v0, v1;
        props.Bounds(u0, u1, v0, v1);
        gp_Pnt at;
        gp_Vec normal;
        props.Normal((u0 + u1) / 2, (v0 + v1) / 2, at, normal);
        solid = BRepPrimAPI_MakePrism(sheet, normal.Normalized() * thickness).Shape();
    } else {
        BRepOffset_MakeOffset offset;
        offset.Initialize(sheet, thickness, 1e-7, BRepOffset_Skin, Standard_False, Standard_False,
                          GeomAbs_Intersection, Standard_True);
        offset.MakeOffsetShape();
        solid = offset.Shape();
    }
    if (!BRepCheck_Analyzer(solid).IsValid()) return TopoDS_Shape();
    return SignedVolume(solid) < 0 ? solid.Reversed() : solid;
}

// A planar face of four corners (millimetres), facing by the turn of the
// corners.
TopoDS_Face Quad(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, const gp_Pnt& d) {
    auto m = [](const gp_Pnt& p) { return gp_Pnt(p.X() * kM, p.Y() * kM, p.Z() * kM); };
    return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(m(a), m(b), m(c), m(d), Standard_True).Wire(),
                                   Standard_True)
        .Face();
}

// The strips of the deck's top, sewn and thickened; the strips' seams left
// on the thick solid's top and bottom merged away.
double DirectFaces(int strips) {
    BRepBuilderAPI_Sewing sewing(1e-7);
    for (int i = 0; i < strips; ++i) {
        const double x0 = kLength * i / strips, x1 = kLength * (i + 1) / strips;
        sewing.Add(Quad({x0, 0, 0}, {x1, 0, 0}, {x1, kWidth, 0}, {x0, kWidth, 0}));
    }
    sewing.Perform();
    ShapeUpgrade_UnifySameDomain unify(Thick(sewing.SewedShape(), kThickness * kM), Standard_True, Standard_True,
                                       Standard_False);
    unify.SetSafeInputMode(Standard_True);
    unify.Build();
    return VolumeOf(unify.Shape());
}

// The deck under the bars grows with them: each bar stands in the middle of
// its own 125 of deck.
constexpr double kBarSpacing = 125;
double DeckLength(int bars) { return kBarSpacing * bars; }
double BarAt(int i) { return kBarSpacing * (i + 0.5) - kBarThickness / 2; }

// The deck's layer with the bars' webs and tops thickened, united, capped
// at the height and the bars cut out.
double DirectBars(int bars) {
    const double length = DeckLength(bars);
    TopoDS_Shape layer = Thick(Quad({0, 0, 0}, {length, 0, 0}, {length, kWidth, 0}, {0, kWidth, 0}), kThickness * kM);
    TopTools_ListOfShape pieces, cutters;
    for (int i = 0; i < bars; ++i) {
        const double x0 = BarAt(i), x1 = x0 + kBarThickness, top = kBarHeight;
        BRepBuilderAPI_Sewing sewing(1e-7);
        sewing.Add(Quad({x0, 0, 0}, {x0, 0, top}, {x0, kWidth, top}, {x0, kWidth, 0}));  // facing -x
        sewing.Add(Quad({x1, 0, 0}, {x1, kWidth, 0}, {x1, kWidth, top}, {x1, 0, top}));  // facing +x
        sewing.Add(Quad({x0, 0, top}, {x1, 0, top}, {x1, kWidth, top}, {x0, kWidth, top}));
        sewing.Perform();
        pieces.Append(Thick(sewing.SewedShape(), kThickness * kM));
        cutters.Append(BRepPrimAPI_MakeBox(gp_Pnt(x0 * kM, 0, 0), kBarThickness * kM, kWidth * kM, top * kM).Shape());
    }
    BRepAlgoAPI_Fuse fuse;
    TopTools_ListOfShape arguments;
    arguments.Append(layer);
    fuse.SetArguments(arguments);
    fuse.SetTools(pieces);
    fuse.SetFuzzyValue(1e-5);
    fuse.SetNonDestructive(Standard_True);
    fuse.Build();
    const TopoDS_Shape slab = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), length * kM, kWidth * kM, kHeight * kM).Shape();
    BRepAlgoAPI_Common common;
    TopTools_ListOfShape layered, slabs;
    layered.Append(fuse.Shape());
    slabs.Append(slab);
    common.SetArguments(layered);
    common.SetTools(slabs);
    common.SetNonDestructive(Standard_True);
    common.Build();
    const TopoDS_Shape capped = common.Shape();
    BRepAlgoAPI_Cut cut;
    TopTools_ListOfShape target;
    target.Append(capped);
    cut.SetArguments(target);
    cut.SetTools(cutters);
    cut.SetFuzzyValue(1e-5);
    cut.SetNonDestructive(Standard_True);
    cut.Build();
    return VolumeOf(cut.Shape());
}

// Each iteration rebuilds the record and does the direct work; both must
// give the same volume. The part is closed at the end.
void TimeAgainstDirect(benchmark::State& state, FEATURE_RECORD* record, const std::function<double()>& directWork,
                       int units, const char* unitName) {
    double mine = 0, direct = 0;
    for (auto _ : state) {
        const double t = Rebuild(record);
        mine += t;
        const auto start = std::chrono::steady_clock::now();
        const double directVolume = directWork();
        direct += Seconds(start);
        const double volume = RecordVolume(record);
        if (std::fabs(volume - directVolume) > 1e-6 * directVolume) {
            state.SkipWithError(("the feature's and the direct volume differ: " + std::to_string(volume) + " and " +
                                 std::to_string(directVolume))
                                    .c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, mine, direct, units, unitName);
    PART_close_all();
}

void BM_InsulationOnAdjacentFaces_VsDirect(benchmark::State& state) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    const int strips = static_cast<int>(state.range(0));
    PART_part* part = PlateFx::NewPart("bench_insulation_faces");
    // The deck's profile with its top edge cut into the strips.
    std::vector<std::pair<double, double>> xz = {{0, -kPlate}, {kLength, -kPlate}};
    for (int i = strips; i > 0; --i) xz.push_back({kLength * i / strips, 0});
    xz.push_back({0, 0});
    const tag_t deck = PlateFx::MakeBody([&] { return PlateFx::PolygonPrism(xz, kWidth); }, true);
    UPDATE_do_update();
    std::vector<tag_t> faces;
    for (tag_t face : BODY_ask_faces(deck)) {
        double box[6];
        QG_BOX_t b{};
        QG_TOPOL_find_box(TOPOL_ask_kernel_entity(face), &b);
        for (int k = 0; k < 6; ++k) box[k] = b.coord[k] / kM;
        if (std::fabs(box[2]) < 1e-6 && std::fabs(box[5]) < 1e-6) faces.push_back(face);
    }
    if (static_cast<int>(faces.size()) != strips) {
        state.SkipWithError(("the deck has " + std::to_string(faces.size()) + " top faces").c_str());
        return;
    }
    TimeAgainstDirect(state, Insulate(part, faces, {}), [&] { return DirectFaces(strips); }, strips, "face");
}
BENCHMARK(BM_InsulationOnAdjacentFaces_VsDirect)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_InsulationUpBars_VsDirect(benchmark::State& state) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    const int bars = static_cast<int>(state.range(0));
    PART_part* part = PlateFx::NewPart("bench_insulation_bars");
    const double length = DeckLength(bars);
    const tag_t plate =
        PlateFx::MakeBody([length] { return PlateFx::FlatPlate(length, kWidth, kPlate, -kPlate); }, true);
    std::vector<tag_t> bodies;
    for (int i = 0; i < bars; ++i) bodies.push_back(SteelFx::MarkedFlatBar(BarAt(i), kBarHeight, kBarThickness));
    UPDATE_do_update();
    TimeAgainstDirect(state, Insulate(part, {PlateFx::FaceFacing(plate, 0, 0, 1)}, bodies),
                      [&] { return DirectBars(bars); }, bars, "bar");
}
BENCHMARK(BM_InsulationUpBars_VsDirect)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
