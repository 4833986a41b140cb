// The kernel's modelling operations against the same Open CASCADE calls made
// directly, without tags and attribute propagation: a plate minus 50 cutout
// tools, a bulb-flat section swept along a 3-segment path, a 10-face sheet
// thickened. On the QG_ side every face and edge of the inputs carries an
// attribute, so that the history mechanism has work to do; the target is at
// most 1.2 times the direct time. Both sides let go of their result inside
// the timed region and of their inputs outside it. The plate cuts compare the
// kernel with its bulletin board off and on instead, and the undo pairs a
// boolean and a sweep under an undo mark with the same operation without one.
//
// Run: build/bin/bench_kernel_ops (the ratios are the QG/Direct time pairs).
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepBuilderAPI_FindPlane.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Line.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeAnalysis_Wire.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "hole_plate.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/kernel_ops.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

namespace {

// --- Fixtures --------------------------------------------------------------

tag_t MarkDefinition() {
    tag_t d = NULL_TAG;
    QG_ATTDEF_find("BENCH_MARK", &d);
    if (d) return d;
    const int owners[3] = {QG_CLASS_face, QG_CLASS_edge, QG_CLASS_vertex};
    const int field = QG_ATTRIB_field_integer;
    QG_ATTDEF_sf_t sf = {"BENCH_MARK", QG_ATTDEF_class_06, 3, owners, 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}

// Gives every face and edge of the body an attribute.
void MarkAll(tag_t body) {
    tag_t def = MarkDefinition();
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    for (int i = 0; i < n; ++i) {
        tag_t a;
        QG_ATTRIB_create_empty(faces[i], def, &a);
        QG_ATTRIB_set_ints(a, 0, 1, &i);
    }
    SM_free(faces);
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(body, &n, &edges);
    for (int i = 0; i < n; ++i) {
        tag_t a;
        QG_ATTRIB_create_empty(edges[i], def, &a);
        QG_ATTRIB_set_ints(a, 0, 1, &i);
    }
    SM_free(edges);
}

// A plate 2 x 1 x 0.012 with 50 round cutouts of radius 0.03 in a 10 x 5 grid.
const double kPlate[3] = {2.0, 1.0, 0.012};
const int kCutouts = 50;
const double kCutoutRadius = 0.03;

void CutoutCentre(int i, double& x, double& y) {
    x = 0.1 + 0.2 * (i % 10);
    y = 0.1 + 0.2 * (i / 10);
}

// --- Boolean ---------------------------------------------------------------

void BM_PlateMinus50Cutouts_QG(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QG_AXIS2_sf_t f = {{kPlate[0] / 2, kPlate[1] / 2, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t plate;
        QG_BODY_create_solid_block(kPlate[0], kPlate[1], kPlate[2], &f, &plate);
        MarkAll(plate);
        std::vector<tag_t> tools;
        for (int i = 0; i < kCutouts; ++i) {
            QG_AXIS2_sf_t c = {{0, 0, -0.1}, {0, 0, 1}, {1, 0, 0}};
            CutoutCentre(i, c.location[0], c.location[1]);
            tag_t t;
            QG_BODY_create_solid_cyl(kCutoutRadius, 0.2, &c, &t);
            MarkAll(t);
            tools.push_back(t);
        }
        state.ResumeTiming();
        QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
        int n = 0;
        tag_t* bodies = nullptr;
        QG_TRACK_r_t tracking;
        QG_BODY_boolean(plate, kCutouts, tools.data(), &o, &n, &bodies, &tracking, nullptr);
        benchmark::DoNotOptimize(n);
        if (n != 1) state.SkipWithError("the plate fell apart");
        QG_TRACK_r_f(&tracking);
        QG_ENTITY_delete(n, bodies);
        SM_free(bodies);
    }
}
BENCHMARK(BM_PlateMinus50Cutouts_QG)->Unit(benchmark::kMillisecond);

void BM_PlateMinus50Cutouts_Direct(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kPlate[0], kPlate[1], kPlate[2]).Solid();
        TopTools_ListOfShape args, tools;
        args.Append(plate);
        for (int i = 0; i < kCutouts; ++i) {
            double x, y;
            CutoutCentre(i, x, y);
            gp_Ax2 ax(gp_Pnt(x, y, -0.1), gp::DZ(), gp::DX());
            tools.Append(BRepPrimAPI_MakeCylinder(ax, kCutoutRadius, 0.2).Solid());
        }
        state.ResumeTiming();
        {
            BRepAlgoAPI_Cut cut;
            cut.SetArguments(args);
            cut.SetTools(tools);
            cut.SetNonDestructive(Standard_True);
            cut.Build();
            TopoDS_Shape result = cut.Shape();
            benchmark::DoNotOptimize(result);
        }
        state.PauseTiming();
        args.Clear();
        tools.Clear();
        plate.Nullify();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlateMinus50Cutouts_Direct)->Unit(benchmark::kMillisecond);

// Cuts as a feature build makes them, one tool at a time, into a plate that
// already has 50, 500 or 5,000 cuts (square holes), with the bulletin board
// off and on (a feature's build keeps it on). The board must not make a cut
// cost more as the plate's faces, edges and vertices grow: us_per_cut is read
// across the three sizes and the three modes, whose spread is the board's
// share. The plate is made before the board is switched on (the body of an
// earlier feature) or while it is on (the build's own body); either way it is
// made untimed, and so are the tools.
enum { kBoardOff, kBoardOnEarlierBody, kBoardOnOwnBody };
const int kTimedCuts = 5;

void BM_PlateCutBoard(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    state.SetLabel(mode == kBoardOff ? "board off" : mode == kBoardOnEarlierBody ? "board on, earlier body"
                                                                               : "board on, own body");
    const double mm = 0.001;
    for (auto _ : state) {
        state.PauseTiming();
        QG_BULLETIN_empty();
        tag_t plate = NULL_TAG;
        if (mode != kBoardOnOwnBody) plate = HolePlate(holes);
        QG_BULLETIN_set_status(mode == kBoardOff ? QG_BULLETIN_status_off : QG_BULLETIN_status_on);
        if (mode == kBoardOnOwnBody) plate = HolePlate(holes);
        // Round holes between the square ones and the plate's upper edge.
        std::vector<tag_t> tools;
        for (int i = 0; i < kTimedCuts; ++i) {
            QG_AXIS2_sf_t c = {{(15 + 20.0 * i * (holes / kTimedCuts)) * mm, 32 * mm, -1 * mm}, {0, 0, 1}, {1, 0, 0}};
            tag_t t;
            QG_BODY_create_solid_cyl(3 * mm, 12 * mm, &c, &t);
            tools.push_back(t);
        }
        state.ResumeTiming();
        QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
        int n = 1;
        for (tag_t t : tools) {
            tag_t* bodies = nullptr;
            QG_BODY_boolean(plate, 1, &t, &o, &n, &bodies, nullptr, nullptr);
            SM_free(bodies);
        }
        state.PauseTiming();
        if (n != 1) state.SkipWithError("the plate fell apart");
        QG_BULLETIN_set_status(QG_BULLETIN_status_off);
        QG_BULLETIN_empty();
        QG_ENTITY_delete(1, &plate);
        state.ResumeTiming();
    }
    state.counters["faces_before"] = 6 + 4 * holes;
    state.counters["us_per_cut"] = benchmark::Counter(kTimedCuts * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlateCutBoard)
    ->ArgsProduct({{50, 500, 5000}, {kBoardOff, kBoardOnEarlierBody, kBoardOnOwnBody}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// --- Sweep ---------------------------------------------------------------------

// A bulb flat in the plane x = 0: a web 0.01 thick (y from -0.005 to 0.005)
// and 0.2 high, with a round bulb of radius 0.012 centred at (0.006, 0.19)
// on its right side. The outline: bottom, right side up to the bulb, round
// the bulb over the top to the left side, down the left side.
struct BulbFlat {
    double t = 0.01, r = 0.012, yc = 0.006, zc = 0.19;
    double zRight() const { return zc - std::sqrt(r * r - (t / 2 - yc) * (t / 2 - yc)); }
    double zLeft() const { return zc + std::sqrt(r * r - (-t / 2 - yc) * (-t / 2 - yc)); }
    double a0() const { return std::atan2(zRight() - zc, t / 2 - yc) + 2 * M_PI; }
    double a1() const { return std::atan2(zLeft() - zc, -t / 2 - yc) + 2 * M_PI; }
};

// The path: three segments in the xy plane.
const double kPath[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1.5, 0}, {4, 2, 0}};

void BM_SweepBulbFlat_QG(benchmark::State& state) {
    BulbFlat bf;
    for (auto _ : state) {
        state.PauseTiming();
        const double p[4][3] = {{0, -bf.t / 2, 0}, {0, bf.t / 2, 0}, {0, -bf.t / 2, bf.zLeft()}, {0, -bf.t / 2, 0}};
        const double d[3][3] = {{0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
        tag_t curves[4];
        QG_INTERVAL_t iv[4] = {{{0, bf.t}}, {{0, bf.zRight()}}, {{bf.a0(), bf.a1()}}, {{0, bf.zLeft()}}};
        QG_LINE_create(p[0], d[0], &curves[0]);
        QG_LINE_create(p[1], d[1], &curves[1]);
        QG_AXIS2_sf_t circle = {{0, bf.yc, bf.zc}, {1, 0, 0}, {0, 1, 0}};
        QG_CIRCLE_create(&circle, bf.r, &curves[2]);
        QG_LINE_create(p[2], d[2], &curves[3]);
        tag_t profile;
        QG_CURVE_make_wire_body(4, curves, iv, nullptr, &profile, nullptr, nullptr, nullptr);
        QG_ENTITY_delete(4, curves);
        int n;
        tag_t* edges;
        QG_BODY_ask_edges(profile, &n, &edges);
        logical yes = true;
        QG_EDGE_make_faces_from_wire(1, edges, &yes, nullptr, nullptr);
        SM_free(edges);
        MarkAll(profile);
        tag_t lines[3];
        QG_INTERVAL_t piv[3];
        for (int i = 0; i < 3; ++i) {
            double dir[3] = {kPath[i + 1][0] - kPath[i][0], kPath[i + 1][1] - kPath[i][1], 0};
            QG_LINE_create(kPath[i], dir, &lines[i]);
            piv[i] = {{0, std::hypot(dir[0], dir[1])}};
        }
        tag_t path;
        QG_CURVE_make_wire_body(3, lines, piv, nullptr, &path, nullptr, nullptr, nullptr);
        QG_ENTITY_delete(3, lines);
        MarkAll(path);
        state.ResumeTiming();
        tag_t body = NULL_TAG;
        QG_TRACK_r_t tracking;
        QG_BODY_make_swept_body(1, &profile, path, nullptr, nullptr, &body, &tracking, nullptr);
        benchmark::DoNotOptimize(body);
        if (body == NULL_TAG) state.SkipWithError("no swept body");
        QG_TRACK_r_f(&tracking);
        QG_ENTITY_delete(1, &body);
        state.PauseTiming();
        tag_t inputs[2] = {profile, path};
        QG_ENTITY_delete(2, inputs);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SweepBulbFlat_QG)->Unit(benchmark::kMillisecond);

void BM_SweepBulbFlat_Direct(benchmark::State& state) {
    BulbFlat bf;
    for (auto _ : state) {
        state.PauseTiming();
        gp_Pnt b0(0, -bf.t / 2, 0), b1(0, bf.t / 2, 0), r1(0, bf.t / 2, bf.zRight()), l1(0, -bf.t / 2, bf.zLeft());
        gp_Circ circle(gp_Ax2(gp_Pnt(0, bf.yc, bf.zc), gp::DX(), gp::DY()), bf.r);
        BRepBuilderAPI_MakeWire mw;
        mw.Add(BRepBuilderAPI_MakeEdge(b0, b1).Edge());
        mw.Add(BRepBuilderAPI_MakeEdge(b1, r1).Edge());
        mw.Add(BRepBuilderAPI_MakeEdge(circle, bf.a0(), bf.a1()).Edge());
        mw.Add(BRepBuilderAPI_MakeEdge(l1, b0).Edge());
        TopoDS_Wire profile = mw.Wire();
        BRepBuilderAPI_MakePolygon poly;
        for (const auto& q : kPath) poly.Add(gp_Pnt(q[0], q[1], q[2]));
        TopoDS_Wire spine = poly.Wire();
        state.ResumeTiming();
        {
            // The same checks and calls the kernel makes, without its bookkeeping.
            BRepBuilderAPI_FindPlane fp(profile, 1e-6);
            TopoDS_Face support = BRepBuilderAPI_MakeFace(fp.Plane()->Pln()).Face();
            ShapeAnalysis_Wire saw(profile, support, 1e-7);
            benchmark::DoNotOptimize(saw.CheckSelfIntersection());
            BRepOffsetAPI_MakePipeShell pipe(spine);
            pipe.SetTolerance(1e-6, 1e-6, 1e-2);
            pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
            pipe.SetMode(Standard_False);
            pipe.Add(profile);
            pipe.Build();
            pipe.MakeSolid();
            BRepCheck_Analyzer check(pipe.Shape());
            benchmark::DoNotOptimize(check.IsValid());
        }
        state.PauseTiming();
        profile.Nullify();
        spine.Nullify();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SweepBulbFlat_Direct)->Unit(benchmark::kMillisecond);

// --- Thickening ------------------------------------------------------------------

// A sheet of 10 planar strips round a quarter circle of radius 2 (in the xz
// plane), 1 wide along y.
const int kStrips = 10;

gp_Pnt StripCorner(int i) {
    double a = i * M_PI / 2 / kStrips;
    return gp_Pnt(2 * std::sin(a), 0, 2 - 2 * std::cos(a));
}

void BM_Thicken10FaceSheet_QG(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<tag_t> lines;
        std::vector<QG_INTERVAL_t> iv;
        for (int i = 0; i < kStrips; ++i) {
            gp_Pnt a = StripCorner(i), b = StripCorner(i + 1);
            const double p[3] = {a.X(), a.Y(), a.Z()}, d[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
            tag_t l;
            QG_LINE_create(p, d, &l);
            lines.push_back(l);
            iv.push_back({{0, a.Distance(b)}});
        }
        const double width[3] = {0, 1, 0};
        tag_t sheet;
        QG_BODY_create_prism(kStrips, lines.data(), iv.data(), width, &sheet);
        QG_ENTITY_delete(kStrips, lines.data());
        MarkAll(sheet);
        state.ResumeTiming();
        QG_TRACK_r_t tracking;
        QG_BODY_thicken(sheet, 0.02, 0, nullptr, &tracking, nullptr);
        int type = 0;
        QG_BODY_ask_type(sheet, &type);
        if (type != QG_BODY_type_solid) state.SkipWithError("the sheet was not thickened");
        QG_TRACK_r_f(&tracking);
        QG_ENTITY_delete(1, &sheet);
    }
}
BENCHMARK(BM_Thicken10FaceSheet_QG)->Unit(benchmark::kMillisecond);

void BM_Thicken10FaceSheet_Direct(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // The sheet made as the kernel makes a prism of curves.
        Handle(TopTools_HSequenceOfShape) loose = new TopTools_HSequenceOfShape;
        for (int i = 0; i < kStrips; ++i) {
            gp_Pnt a = StripCorner(i), b = StripCorner(i + 1);
            Handle(Geom_Line) line = new Geom_Line(a, gp_Dir(gp_Vec(a, b)));
            loose->Append(BRepBuilderAPI_MakeEdge(line, 0, a.Distance(b)).Edge());
        }
        Handle(TopTools_HSequenceOfShape) wires;
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(loose, 1e-6, Standard_False, wires);
        TopoDS_Shape sheet = BRepPrimAPI_MakePrism(wires->Value(1), gp_Vec(0, 1, 0), Standard_True).Shape();
        state.ResumeTiming();
        {
            // The same calls the kernel makes: thicken a copy, check the result.
            BRepBuilderAPI_Copy copier(sheet, Standard_True, Standard_False);
            BRepOffset_MakeOffset mo;
            mo.Initialize(copier.Shape(), 0.02, 1e-7, BRepOffset_Skin, Standard_False, Standard_False,
                          GeomAbs_Intersection, Standard_True);
            mo.MakeOffsetShape();
            BRepCheck_Analyzer check(mo.Shape());
            benchmark::DoNotOptimize(check.IsValid());
        }
        state.PauseTiming();
        sheet.Nullify();
        loose.Nullify();
        wires.Nullify();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Thicken10FaceSheet_Direct)->Unit(benchmark::kMillisecond);

// --- Undo ------------------------------------------------------------------------

// An operation under an undo mark (set before it, closed keeping the change
// after it, as a successful commit does) against the same operation without
// a mark, on a small and a large body. The mark records the changed body's
// entities and attributes (shapes by handle), which must cost a few per cent
// of the operation, not a copy of the model: compare the pairs. The plate's
// record is also timed alone (a mark, one attribute value changed, which
// records the whole body, the mark closed), which measures it more steadily
// than the difference of two booleans on a busy machine.
enum { kUndoOff, kUndoMark, kUndoRecordAlone };

const char* UndoLabel(int mode, int size, const char* unit) {
    static std::string label;
    label = std::to_string(size) + unit +
            (mode == kUndoOff ? ", no mark" : mode == kUndoMark ? ", under a mark" : ", the record alone");
    return label.c_str();
}

// A plate with `holes` cutouts, every face and edge carrying an attribute;
// one more cutout is cut from a copy of it in place.
void BM_UndoPlateBoolean(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    state.SetLabel(UndoLabel(mode, holes, " holes"));
    QG_AXIS2_sf_t f = {{kPlate[0] / 2, kPlate[1] / 2, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t plate;
    QG_BODY_create_solid_block(kPlate[0], kPlate[1], kPlate[2], &f, &plate);
    const int columns = 20;
    std::vector<tag_t> tools;
    for (int i = 0; i < holes; ++i) {
        QG_AXIS2_sf_t c = {{0.05 + 0.095 * (i % columns), 0.05 + 0.095 * (i / columns), -0.1}, {0, 0, 1}, {1, 0, 0}};
        tag_t t;
        QG_BODY_create_solid_cyl(0.02, 0.2, &c, &t);
        tools.push_back(t);
    }
    QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_BODY_boolean(plate, holes, tools.data(), &o, &n, &bodies, nullptr, nullptr);
    SM_free(bodies);
    MarkAll(plate);
    for (auto _ : state) {
        state.PauseTiming();
        tag_t copy, tool;
        QG_ENTITY_copy(plate, &copy);
        QG_AXIS2_sf_t c = {{1.95, 0.95, -0.1}, {0, 0, 1}, {1, 0, 0}};
        QG_BODY_create_solid_cyl(0.02, 0.2, &c, &tool);
        int nFaces = 0;
        tag_t *faces = nullptr, attrib = NULL_TAG;
        QG_BODY_ask_faces(copy, &nFaces, &faces);
        QG_ENTITY_ask_first_attrib(faces[0], MarkDefinition(), &attrib);
        SM_free(faces);
        state.ResumeTiming();
        int mark = mode == kUndoOff ? 0 : UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "bench");
        if (mode == kUndoRecordAlone) {
            const int value = -1;
            QG_ATTRIB_set_ints(attrib, 0, 1, &value);
        } else {
            QG_BODY_boolean(copy, 1, &tool, &o, &n, &bodies, nullptr, nullptr);
        }
        if (mark) UNDO_ZAN_delete_mark(mark, "bench");
        state.PauseTiming();
        if (mode != kUndoRecordAlone && n != 1) state.SkipWithError("the plate fell apart");
        if (mode != kUndoRecordAlone) SM_free(bodies);
        tag_t left[2] = {copy, tool};
        QG_ENTITY_delete(mode == kUndoRecordAlone ? 2 : 1, left);
        state.ResumeTiming();
    }
    QG_ENTITY_delete(1, &plate);
}
BENCHMARK(BM_UndoPlateBoolean)
    ->Args({20, kUndoOff})
    ->Args({20, kUndoMark})
    ->Args({20, kUndoRecordAlone})
    ->Args({200, kUndoOff})
    ->Args({200, kUndoMark})
    ->Args({200, kUndoRecordAlone})
    ->Unit(benchmark::kMillisecond);

// A round profile of `sides` straight edges, every edge marked, swept along
// the 3-segment path into a new body.
void BM_UndoPolygonSweep(benchmark::State& state) {
    const int sides = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    state.SetLabel(UndoLabel(mode, sides, " profile edges"));
    std::vector<double> corners;
    for (int i = 0; i < sides; ++i) {
        double a = 2 * M_PI * i / sides;
        corners.insert(corners.end(), {0, 0.05 * std::cos(a), 0.05 * std::sin(a)});
    }
    tag_t profile;
    QG_BODY_create_sheet_planar(sides, reinterpret_cast<const double(*)[3]>(corners.data()), &profile);
    MarkAll(profile);
    tag_t lines[3];
    QG_INTERVAL_t piv[3];
    for (int i = 0; i < 3; ++i) {
        double dir[3] = {kPath[i + 1][0] - kPath[i][0], kPath[i + 1][1] - kPath[i][1], 0};
        QG_LINE_create(kPath[i], dir, &lines[i]);
        piv[i] = {{0, std::hypot(dir[0], dir[1])}};
    }
    tag_t path;
    QG_CURVE_make_wire_body(3, lines, piv, nullptr, &path, nullptr, nullptr, nullptr);
    QG_ENTITY_delete(3, lines);
    MarkAll(path);
    for (auto _ : state) {
        int mark = mode == kUndoMark ? UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "bench") : 0;
        tag_t body = NULL_TAG;
        QG_BODY_make_swept_body(1, &profile, path, nullptr, nullptr, &body, nullptr, nullptr);
        if (mark) UNDO_ZAN_delete_mark(mark, "bench");
        state.PauseTiming();
        if (body == NULL_TAG) state.SkipWithError("no swept body");
        QG_ENTITY_delete(1, &body);
        state.ResumeTiming();
    }
    tag_t inputs[2] = {profile, path};
    QG_ENTITY_delete(2, inputs);
}
BENCHMARK(BM_UndoPolygonSweep)
    ->Args({8, kUndoOff})
    ->Args({8, kUndoMark})
    ->Args({64, kUndoOff})
    ->Args({64, kUndoMark})
    ->Unit(benchmark::kMillisecond);

}  // namespace
