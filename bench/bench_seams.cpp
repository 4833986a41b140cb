// A deck split by seams: a flat deck sheet of 20 x 10 m divided by 10, 40,
// 160 and 640 seam lines across it through the host's divide-face
// parameters (every section member imprinted along the face normals, then
// every face beside a seam labelled with its section element and side),
// beside imprinting the same lines on the same sheet with Open CASCADE
// directly (BRepAlgoAPI_Splitter of the face by the line edges). The direct
// path does less than the division: it only splits, and labels no face, so
// its ratio is no same-work comparison; the division is judged by its time
// per seam, which must stay flat (linear in seams). Both must give one face
// more than there are seams.
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopTools_ListOfShape.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/divide_face_parms.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace {

const double kDeckLength = 20000, kDeckWidth = 10000;  // millimetres

double SeamSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void SeamStartModule() {
    static bool started = false;
    if (started) return;
    started = true;
    KEELFORM_init_zanqkun();
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_seams.prt";
    std::remove(file.c_str());
    CONTEXT_set_work_part(PART_create_part(file.c_str(), PART_UNITS_METRIC));
}

double SeamX(int i, int seams) { return kDeckLength * (i + 1) / (seams + 1); }

// The deck as a body object of the work part: one planar sheet face.
tag_t SeamHostDeck() {
    return PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t plane = NULL_TAG, sheet = NULL_TAG;
        QG_PLANE_create(&frame, &plane);
        QG_UVBOX_t box = {{0, -kDeckWidth / 2e3, kDeckLength / 1e3, kDeckWidth / 2e3}};
        QG_SURF_make_sheet_body(plane, box, &sheet);
        return sheet;
    });
}

int SeamDirectFaces(int seams) {
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, kDeckLength / 1e3, -kDeckWidth / 2e3,
                                                     kDeckWidth / 2e3)
                                 .Face();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(face);
    for (int i = 0; i < seams; ++i) {
        const double x = SeamX(i, seams) / 1e3;
        tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(x, -kDeckWidth / 2e3 - 0.1, 0), gp_Pnt(x, kDeckWidth / 2e3 + 0.1, 0))
                         .Edge());
    }
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    int faces = 0;
    for (TopExp_Explorer e(splitter.Shape(), TopAbs_FACE); e.More(); e.Next()) ++faces;
    return faces;
}

void BM_DeckSplitBySeams_VsDirect(benchmark::State& state) {
    SeamStartModule();
    const int seams = static_cast<int>(state.range(0));
    double mine = 0, occ = 0;
    for (auto _ : state) {
        const tag_t deck = SeamHostDeck();
        std::vector<tag_t> lines;
        for (int i = 0; i < seams; ++i) {
            const double a[3] = {SeamX(i, seams), -kDeckWidth / 2 - 100, 0};
            const double b[3] = {SeamX(i, seams), kDeckWidth / 2 + 100, 0};
            lines.push_back(CURVE_create_line(a, b));
        }
        Vemo::DIVIDEFACE_PARMS* divide = Vemo::DIVIDEFACE_PARMS::CreateNew();
        divide->SetFaceCollector(Vemo::DIVIDEFACE_create_body_collector(deck));
        divide->SetSection(Vemo::DIVIDEFACE_create_seam_section(lines, 0.01, 0.5));
        divide->SetTolerance(0.01);

        auto start = std::chrono::steady_clock::now();
        divide->Apply(nullptr);
        const double t = SeamSeconds(start);
        mine += t;
        const int hostFaces = static_cast<int>(BODY_ask_faces(deck).size());
        const int labelled = static_cast<int>(divide->AskFacesOfElement(0, 1).size());

        start = std::chrono::steady_clock::now();
        const int directFaces = SeamDirectFaces(seams);
        occ += SeamSeconds(start);
        if (hostFaces != seams + 1 || directFaces != seams + 1 || labelled == 0) {
            const std::string message = "faces after the split: module " + std::to_string(hostFaces) + ", direct " +
                                        std::to_string(directFaces) + ", expected " + std::to_string(seams + 1);
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, mine, occ, seams, "seam");
}
BENCHMARK(BM_DeckSplitBySeams_VsDirect)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Arg(640)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
