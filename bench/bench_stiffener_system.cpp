// One stiffener system of 4, 16 and 64 offsets on a 20000 x 10000 deck at
// z = 6000, as the builder's preview makes them: the traces (offset planes
// from a reference plane cut with the deck's body, trimmed, labelled into the
// output) and the flat-bar solids of a plate-section stock (150 x 12) made
// along them by the stiffener maker, shown as they are; against the same work
// written directly on Open CASCADE: one BRepAlgoAPI_Section of the deck's
// moulding face with each offset plane and the maker's construction along
// each section edge (the edge imprinted on a copy of the moulding face and
// projected onto it; the face offset by the plate's thickness to the deck's
// top and checked, as the maker moves its placement sheet there; the trace
// projected onto that sheet and imprinted on a copy of it; the 12 x 150
// rectangle placed across the path's start, swept with
// BRepOffsetAPI_MakePipeShell, checked and its anchor found), the bars left
// apart as the preview leaves them. The maker also grows the sheet's rim
// and makes a cross-section body at the path's start, which the direct path
// leaves out (about 6 % of the module's instructions); the direct sweep
// along its path, projected twice, costs more than the maker's (about 10 % of
// the direct instructions). Each run reports the direct time, the ratio and
// the time per trace; the time per trace must stay flat (linear in traces).
// Both sides must give the same volume.
#include <BRepAlgoAPI_Section.hxx>
#include <gp_Ax3.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <Precision.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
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
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/track.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

const double kLength = 20000, kBreadth = 10000, kHeight = 6000;  // millimetres
const double kBarHeight = 150, kBarThickness = 12, kPlate = 10;
const double kFirst = 500;  // the first trace's x
const double kTolerance = 0.01;  // the system's distance tolerance

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Spacing(int traces) { return (kLength - 2 * kFirst) / traces; }

PART_part* StartModule() {
    static PART_part* part = nullptr;
    if (part) return part;
    KEELFORM_init_zanqkun();
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_stiffener_system.prt";
    std::remove(file.c_str());
    part = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    return part;
}

EXP_expression* Length(tag_t part, const std::string& rhs) {
    return EXP_create_sys_exp_with_units_all_errors(part, rhs.c_str(),
                                                    UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
}

// The deck's body: 10 mm S235 on z = 6000 between its four limit planes.
tag_t MakeDeck(PART_part* part) {
    static tag_t body = NULL_TAG;
    if (body) return body;
    const tag_t partTag = OM_ask_object_tag(part);
    FEATURE_RECORD* record = nullptr;
    CM_create_frec(PART_ask_cm_part_of_part_p(part), Ship::BasicDesign::DeckClassId, &record);
    auto* deck = static_cast<Ship::BasicDesign::Deck*>(record->GetParms());
    deck->SetDistanceTolerance(0.01);
    deck->SetAngleTolerance(0.5);
    deck->SetOffset(Length(partTag, "0"));
    Ship::PlateStock* stock = Ship::PlateStockFactory::Create(partTag);
    EXP_edit_exp(partTag, stock->GetThickness(), "10");
    deck->SetStock(stock);
    deck->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
    deck->SetType(JA_DECK_BUILDER_types_Planes);
    const double up[3] = {0, 0, 1}, alongX[3] = {1, 0, 0}, alongY[3] = {0, 1, 0};
    const double mould[3] = {0, 0, kHeight};
    deck->SetMoldFacePlane(DPLANE_create(mould, up));
    const double ends[4][3] = {{0, 0, kHeight}, {kLength, 0, kHeight}, {0, -kBreadth / 2, kHeight},
                               {0, kBreadth / 2, kHeight}};
    for (int i = 0; i < 4; ++i) deck->SetNthBoundaryPlane(i, DPLANE_create(ends[i], i < 2 ? alongX : alongY));
    deck->SetNthRegionsPoint(0, {kLength / 2, 0, kHeight});
    CM_include_frec(record, false);
    UPDATE_do_update();
    body = FREC_ask_body(record);
    return body;
}

// A stiffener system of `traces` single offsets from the plane x = 250, in no
// feature, as the builder fills one for a preview.
Ship::BasicDesign::StiffenerSystem* MakeSystem(PART_part* part, tag_t deck, int traces) {
    const tag_t partTag = OM_ask_object_tag(part);
    auto* system = Ship::BasicDesign::StiffenerSystemFactory::Create();
    system->SetDistanceTolerance(kTolerance);
    system->SetAngleTolerance(0.5);
    system->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes);
    system->SetNthShipStructure(0, deck);
    // The reference plane lies inside the deck, half the first offset in.
    const double origin[3] = {kFirst / 2, 0, kHeight}, alongX[3] = {1, 0, 0};
    system->SetOffsetPlane(DPLANE_create(origin, alongX));
    system->SetMeasureAlongMode(JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane);
    system->SetOffsetNumber(traces);
    system->SetOffsetDistance(Length(partTag, std::to_string(kFirst / 2)));
    system->SetOffsetSpacing(Length(partTag, std::to_string(Spacing(traces))));
    system->SetOrientationAngle(Length(partTag, "0"));
    Ship::StiffenerStock* stock = Ship::StiffenerStockFactory::Create(partTag);
    stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    Ship::PlateStock* plate = Ship::PlateStockFactory::Create(partTag);
    EXP_edit_exp_no_update(partTag, plate->GetThickness(), std::to_string(kBarThickness).c_str());
    stock->SetPlateStockObject(plate);
    EXP_edit_exp_no_update(partTag, stock->GetPlateHeight(), std::to_string(kBarHeight).c_str());
    system->SetStiffenerStock(stock);
    return system;
}

double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// The edge projected onto the face along its normal and imprinted on a copy
// of it, as the kernel imprints a curve on a sheet (the projection to the
// system's distance tolerance): the projected edge, null when the projection
// gives none.
TopoDS_Edge ProjectAndImprint(const TopoDS_Shape& face, const TopoDS_Edge& edge) {
    BRepAlgo_NormalProjection projection(face);
    projection.Add(edge);
    projection.SetParams(kTolerance * 1e-3, 1e-7, GeomAbs_C2, 14, 64);
    projection.SetLimit(Standard_True);
    projection.Compute3d(Standard_True);
    projection.Build();
    TopExp_Explorer projected(projection.Projection(), TopAbs_EDGE);
    if (!projected.More()) return TopoDS_Edge();
    BRepAlgoAPI_Splitter imprint;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(BRepBuilderAPI_Copy(face).Shape());
    tools.Append(projected.Current());
    imprint.SetArguments(arguments);
    imprint.SetTools(tools);
    imprint.SetNonDestructive(Standard_True);
    imprint.Build();
    return imprint.IsDone() ? TopoDS::Edge(projected.Current()) : TopoDS_Edge();
}

// The same work on Open CASCADE (metres), the stiffener maker's construction
// along each trace: the section of the deck's moulding face by the offset
// plane; the trace imprinted on a copy of the face and projected onto it;
// the face offset by the plate's thickness to the top and checked, as the
// maker moves its placement sheet; the projected trace imprinted on a copy of
// that sheet and projected onto it, the path; the 12 x 150 rectangle made a
// face at the origin and placed across the path's start, standing on the
// top; swept along the path into a solid and checked; the anchor found as the
// bar's nearest point to the path's start. The bars' total volume.
double DirectSystem(int traces) {
    const double k = 1e-3, mould = kHeight * k, t = kBarThickness * k / 2;
    const TopoDS_Face deck = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, mould), gp::DZ()), 0, kLength * k,
                                                     -kBreadth / 2 * k, kBreadth / 2 * k)
                                 .Face();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(
                                    BRepBuilderAPI_MakePolygon(gp_Pnt(-t, 0, 0), gp_Pnt(t, 0, 0),
                                                               gp_Pnt(t, kBarHeight * k, 0),
                                                               gp_Pnt(-t, kBarHeight * k, 0), Standard_True)
                                        .Wire(),
                                    Standard_True)
                                    .Face();
    double volume = 0;
    for (int i = 0; i < traces; ++i) {
        const double x = (kFirst + i * Spacing(traces)) * k;
        BRepAlgoAPI_Section cut(deck, gp_Pln(gp_Pnt(x, 0, 0), gp::DX()), false);
        cut.Build();
        for (TopExp_Explorer e(cut.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge derived = ProjectAndImprint(deck, TopoDS::Edge(e.Current()));
            if (derived.IsNull()) continue;
            BRepBuilderAPI_Copy sheet(deck, Standard_True, Standard_False);
            BRepOffset_MakeOffset offset;
            offset.Initialize(sheet.Shape(), kPlate * k, Precision::Confusion(), BRepOffset_Skin, Standard_False,
                              Standard_False, GeomAbs_Intersection, Standard_False);
            offset.MakeOffsetShape();
            if (!offset.IsDone() || !BRepCheck_Analyzer(offset.Shape()).IsValid()) continue;
            const TopoDS_Edge path = ProjectAndImprint(offset.Shape(), derived);
            if (path.IsNull()) continue;
            const gp_Pnt start = BRep_Tool::Pnt(TopExp::FirstVertex(path, Standard_True));
            const gp_Pnt end = BRep_Tool::Pnt(TopExp::LastVertex(path, Standard_True));
            BRepBuilderAPI_MakeWire spine(path);
            // Across the path at its start, its height along the top's normal.
            gp_Trsf place;
            const gp_Dir along(gp_Vec(start, end));
            place.SetDisplacement(gp_Ax3(), gp_Ax3(start, along, gp::DZ().Crossed(along)));
            const TopoDS_Shape placed = BRepBuilderAPI_Transform(section, place, Standard_True).Shape();
            TopoDS_Wire profile;
            for (TopExp_Explorer w(placed, TopAbs_WIRE); w.More(); w.Next()) profile = TopoDS::Wire(w.Current());
            // The path is straight: the profile keeps a fixed binormal, the
            // top's normal, along it, as the kernel sweeps a straight path.
            BRepOffsetAPI_MakePipeShell pipe(spine.Wire());
            pipe.SetMode(gp::DZ());
            pipe.Add(profile);
            pipe.Build();
            pipe.MakeSolid();
            if (!BRepCheck_Analyzer(pipe.Shape()).IsValid()) continue;
            BRepExtrema_DistShapeShape anchor(BRepBuilderAPI_MakeVertex(start).Vertex(), pipe.Shape());
            benchmark::DoNotOptimize(anchor.Value());
            volume += Volume(pipe.Shape());
        }
    }
    return volume;
}

// The module's side, as the builder's preview does it: the solids of the
// stock along the traces it makes (shown as they are: the preview unites
// nothing; the traces go with the preview); their total volume (mm³).
double ModuleSystem(Ship::BasicDesign::StiffenerSystem* system) {
    system->SetNewOutput(TRACK_label_table::Create());
    std::vector<int> bodies;
    system->CreateSolidBodies(bodies, true);
    double volume = 0;
    for (int b : bodies) {
        tag_t body = static_cast<tag_t>(b);
        double amount = 0, mass = 0, centre[3];
        QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
        volume += amount;
        QG_ENTITY_delete(1, &body);
    }
    return volume * 1e9;
}

void BM_StiffenerSystemPreview_VsDirect(benchmark::State& state) {
    PART_part* part = StartModule();
    const int traces = static_cast<int>(state.range(0));
    Ship::BasicDesign::StiffenerSystem* system = MakeSystem(part, MakeDeck(part), traces);
    double mine = 0, occ = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const double moduleVolume = ModuleSystem(system);
        const double t = Seconds(start);
        mine += t;
        start = std::chrono::steady_clock::now();
        const double directVolume = DirectSystem(traces) * 1e9;
        occ += Seconds(start);
        if (std::fabs(moduleVolume - directVolume) > 1e-6 * directVolume) {
            const std::string message = "the system's and the direct bars differ in volume: " +
                                        std::to_string(moduleVolume) + " and " + std::to_string(directVolume);
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, mine, occ, traces, "trace");
}
BENCHMARK(BM_StiffenerSystemPreview_VsDirect)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
