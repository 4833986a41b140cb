// Profile lengths and the profile topology's edge marker on bent profiles of
// 4, 16 and 64 faces, against the same base-line length and extent computed
// directly on Open CASCADE (a composite curve of the base-line arcs measured
// by abscissa, and its bounding box). Each run times both and reports the
// ratio; the times should grow no faster than the number of faces.
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "ship/no/ind/profiles/Ship_SptEdgeMarker.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling_measure.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A flat bar bent about the y axis: its web the cylindrical shell of radii
// 1000..1010 from 60 to 120 degrees, 100 high (y), cut radially into n
// pieces. The inner cylinder's faces are its marking faces, the faces at
// y = 0 its base-line faces; both carry their roles.
struct BentProfile {
    tag_t body = NULL_TAG;
    std::vector<tag_t> marking, base;
};

BentProfile MakeBentProfile(int n) {
    BentProfile p;
    p.body = PlateFx::MakeBody([n] {
        tag_t body = PlateFx::CurvedPlate(1000, 10, 100);
        for (int i = 1; i < n; ++i) {
            const double a = (60.0 + 60.0 * i / n) * kDeg;
            QG_AXIS2_sf_t frame = {{0, 0, 0}, {std::sin(a), 0, -std::cos(a)}, {0, 1, 0}};
            tag_t plane = NULL_TAG;
            QG_PLANE_create(&frame, &plane);
            QG_BODY_imprint_plane(body, plane, 0, nullptr, nullptr, nullptr);
            QG_ENTITY_delete(1, &plane);
        }
        return body;
    });
    for (tag_t f : BODY_ask_faces(p.body)) {
        double at[3], normal[3];
        MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), at, normal);
        const char* role = nullptr;
        if (std::fabs(std::hypot(at[0], at[2]) - 1.0) < 1e-6 && std::fabs(normal[1]) < 1e-9) {
            role = "MOLDINGLINE";
            p.marking.push_back(f);
        } else if (normal[1] < -0.999) {
            role = "BASELINE";
            p.base.push_back(f);
        }
        if (role) Attr::SetUserAttribute(f, "Marking", "MK_TYPE", Attr::Value(UString(role)));
    }
    return p;
}

// The base line's arcs (metres) as one wire: its length by abscissa and the
// extent of its box, as the direct counterpart of the profile length.
double DirectBaseLength(int n) {
    BRepBuilderAPI_MakeWire wire;
    const gp_Circ circle(gp_Ax2(gp::Origin(), gp::DY(), gp::DX()), 1.0);
    for (int i = 0; i < n; ++i) {
        const double a0 = (60.0 + 60.0 * i / n) * kDeg, a1 = (60.0 + 60.0 * (i + 1) / n) * kDeg;
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, a0, a1, true).Value()).Edge());
    }
    BRepAdaptor_CompCurve curve(wire.Wire());
    const double length = GCPnts_AbscissaPoint::Length(curve);
    Bnd_Box box;
    BRepBndLib::Add(wire.Wire(), box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return (length + 1e-9 * (x1 - x0)) * 1000;
}

int print(const char*, ...) { return 0; }
const Ship::LogServer kQuiet = {nullptr, print, nullptr};

// Times ours against the direct work per iteration; reports the direct time
// and the ratio.
template <typename Ours, typename Direct>
void TimeAgainst(benchmark::State& state, Ours ours, Direct direct) {
    double mine = 0, occ = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const bool ok = ours();
        const double t = Seconds(start);
        if (!ok) state.SkipWithError("no result");
        mine += t;
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(direct());
        occ += Seconds(start);
        state.SetIterationTime(t);
    }
    state.counters["faces"] = static_cast<double>(state.range(0));
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? mine / occ : 0);
}

void BM_ProfileLength_VsDirectCompCurve(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlateFx::NewPart("bench_profile_length");
    const BentProfile profile = MakeBentProfile(n);
    TimeAgainst(
        state, [&] { return SHIP_UTILS_GetProfileLength(profile.body, 0.1) > 1000; },
        [n] { return DirectBaseLength(n); });
    PART_close_all();
}
BENCHMARK(BM_ProfileLength_VsDirectCompCurve)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

// The vent-hole order of steps on all marking faces, then the base line of
// every face measured.
void BM_EdgeMarker_VsDirectCompCurve(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlateFx::NewPart("bench_edge_marker");
    const BentProfile profile = MakeBentProfile(n);
    Ship::LogService log(&kQuiet);
    Ship::SPT_SetLogServer(&log);
    TimeAgainst(
        state,
        [&] {
            Ship::SptEdgeMarker marker;
            std::vector<tag_t> base;
            std::vector<Ship::SptFaceLoop> loops;
            std::vector<Ship::SptMlfBoundry> boundaries;
            std::vector<unsigned> order;
            if (!marker.Initialize(&log, "VentHole profile %s\n  ", "bench", &base, &loops, &boundaries, &order))
                return false;
            base = profile.base;
            if (!marker.CreateMarkingFaces(profile.marking) || !marker.FindAdjacentMarkingFaces(false) ||
                !marker.AssignBaseLineEdges() || !marker.DeriveBaseAndTopLines() ||
                !marker.FindAdjacentMarkingFacesBySmoothEdges(5.0) || !marker.AssignProfileEnds() ||
                !marker.OrderMarkingFaces() || !marker.OrientMarkingFaces(false))
                return false;
            double length = 0;
            for (Ship::SptMlfBoundry& b : boundaries) {
                bool alongV = false, decreasing = false;
                Ship::SptFacePoint from, to;
                b.EvaluateBaseLine(true, &alongV, &decreasing, &from, &to);
                length += b.baseLineLength;
            }
            return std::fabs(length - 1000 * kPi / 3) < 1.0;
        },
        [n] { return DirectBaseLength(n); });
    Ship::SPT_SetLogServer(nullptr);
    PART_close_all();
}
BENCHMARK(BM_EdgeMarker_VsDirectCompCurve)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
