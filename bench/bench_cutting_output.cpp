// The plate-cutting output against the same work done directly.
//
// One plate 2000 x 1000 x 10 with 1, 10 and 100 holes of radius 20 and as
// many marking lines: the builder's commit (cutting face, loops, curves,
// Property copies, labels, the file) against approximating the same contour
// and marking curves with GCPnts_TangentialDeflection and writing the same
// elements with libxml2. The ratio must stay flat as holes and markings
// grow: a tried label position looks only at what lies near it.
//
// The builder over an assembly of 10, 40, 160 and 1000 component parts, each
// one plate: the time per part must stay flat (linear in parts). The direct
// path writes each plate's file as above; it does less than the builder,
// which also finds each plate's cutting face, makes its part the work part,
// asks the output guard about each file's path (whether it is a file of any
// part of the session), undoes the part's temporary changes and writes the
// summary sheet: this case is judged by its growth, not its ratio.
// `cpu_ms_per_part` is the builder's CPU time: on a shared machine the wall
// time moves with the load and the disk.
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/platefx/manprep_fixtures.h"
#include "../tests/platefx/plate_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ManufacturingOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/env.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

const double kCutBenchSpacing = 90.0;

double CutBenchSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::filesystem::path CutBenchDir() {
    return std::filesystem::temp_directory_path() / ("bench_cutting_output_" + std::to_string(::getpid()));
}

void CutBenchString(tag_t object, const char* title, const char* value) {
    Attr::SetUserAttribute(object, "", title, Attr::Value(UString(value)));
}

// The configuration: a file per part, a Property on every segment and a
// label on every marking.
std::string CutBenchConfig() {
    const std::filesystem::path path = CutBenchDir() / "config.xml";
    std::ofstream(path) << "<C><Directive name=\"XMLSubdirectoryName\"><Value>plates</Value></Directive>"
                           "<Directive name=\"XMLFileName\"><Value orvodynamic=\"SimplePartName\"/>"
                           "<Value>.xml</Value></Directive>"
                           "<Directive name=\"XMLUpdate\"><Value>Always</Value></Directive>"
                           "<Directive name=\"MarkingLineLabel\"><Value>M</Value></Directive>"
                           "<Directive name=\"FontSizeScale\"><Value name=\"FontSizeScaleMarking\">0.2</Value>"
                           "</Directive>"
                           "<Property destination=\"Curve\" name=\"Seg\"/></C>";
    return path.string();
}

// The plate of the part, its n holes in a row pattern, n marking lines
// beside them and the plate system.
tag_t CutBenchPlate(int holes) {
    const tag_t body = PlateFx::MakeBody([holes] {
        tag_t block = PlateFx::FlatPlate(2000, 1000, 10);
        std::vector<tag_t> tools;
        for (int i = 0; i < holes; ++i) {
            const double x = 60 + (i % 20) * kCutBenchSpacing, y = 60 + (i / 20) * 180.0;
            QG_AXIS2_sf_t frame = {{x * 0.001, y * 0.001, -0.005}, {0, 0, 1}, {1, 0, 0}};
            tag_t cylinder = 0;
            QG_BODY_create_solid_cyl(0.02, 0.02, &frame, &cylinder);
            tools.push_back(cylinder);
        }
        QG_BODY_boolean_o_t options{1, QG_boolean_subtract, 0};
        int n = 0;
        tag_t* bodies = nullptr;
        QG_BODY_boolean(block, static_cast<int>(tools.size()), tools.data(), &options, &n, &bodies, nullptr, nullptr);
        SM_free(bodies);
        return block;
    });
    CutBenchString(body, "VUZ_TYPE", ManPrepFx::kSheetType);
    for (int i = 0; i < holes; ++i) {
        const double x = 60 + (i % 20) * kCutBenchSpacing, y = 120 + (i / 20) * 180.0;
        const double a[3] = {x - 30, y, 10}, b[3] = {x + 30, y, 10};
        const tag_t line = CURVE_create_line(a, b);
        CutBenchString(line, "MK_TYPE", "markingLine");
        CutBenchString(line, "MK_ATTACH_TYPE", "manufacturing");
        CutBenchString(line, "MK_SOURCE", FormatC("P%d", i).c_str());
    }
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    CutBenchString(CSYS_create(o, x, y), "MK_TYPE", "plate coordinate system");
    return body;
}

void CutBenchPoint(xmlNodePtr parent, const char* name, double x, double y) {
    xmlNodePtr p = xmlNewChild(parent, nullptr, BAD_CAST name, nullptr);
    xmlNewTextChild(p, nullptr, BAD_CAST "X", BAD_CAST FormatC(" %.5f", x).c_str());
    xmlNewTextChild(p, nullptr, BAD_CAST "Y", BAD_CAST FormatC(" %.5f", y).c_str());
}

// The direct work of one plate: each curve approximated by the tangential
// deflection and written as its segments.
double CutBenchDirect(int holes, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "RareVireDesignCuttingInterface");
    xmlDocSetRootElement(doc, root);
    xmlNodePtr part = xmlNewChild(root, nullptr, BAD_CAST "Part", nullptr);
    auto write = [&](xmlNodePtr parent, const Handle(Geom_Curve) & curve, double t0, double t1) {
        GeomAdaptor_Curve adaptor(curve);
        GCPnts_TangentialDeflection td(adaptor, t0, t1, 0.1, 0.01, 2);
        for (int i = 1; i < td.NbPoints(); ++i) {
            xmlNodePtr seg = xmlNewChild(parent, nullptr, BAD_CAST "Line", nullptr);
            xmlNewChild(seg, nullptr, BAD_CAST "Property", nullptr);
            CutBenchPoint(seg, "StartPoint", td.Value(i).X(), td.Value(i).Y());
            CutBenchPoint(seg, "EndPoint", td.Value(i + 1).X(), td.Value(i + 1).Y());
        }
    };
    xmlNodePtr outer = xmlNewChild(part, nullptr, BAD_CAST "Loop", nullptr);
    const gp_Pnt corners[4] = {{0, 0, 10}, {2000, 0, 10}, {2000, 1000, 10}, {0, 1000, 10}};
    for (int k = 0; k < 4; ++k) {
        Handle(Geom_Line) line = new Geom_Line(corners[k], gp_Dir(gp_Vec(corners[k], corners[(k + 1) % 4])));
        write(outer, line, 0, corners[k].Distance(corners[(k + 1) % 4]));
    }
    for (int i = 0; i < holes; ++i) {
        const double x = 60 + (i % 20) * kCutBenchSpacing, y = 60 + (i / 20) * 180.0;
        xmlNodePtr loop = xmlNewChild(part, nullptr, BAD_CAST "Loop", nullptr);
        Handle(Geom_Circle) circle = new Geom_Circle(gp_Circ(gp_Ax2(gp_Pnt(x, y, 10), gp::DZ()), 20));
        write(loop, circle, 0, 2 * M_PI);
        xmlNodePtr marking = xmlNewChild(part, nullptr, BAD_CAST "Marking", nullptr);
        Handle(Geom_Line) line = new Geom_Line(gp_Pnt(x - 30, y + 60, 10), gp::DX());
        write(marking, line, 0, 60);
    }
    xmlSaveFormatFileEnc(path.c_str(), doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    return CutBenchSeconds(start);
}

// The builder's commit: its wall seconds, and its CPU seconds added to *cpu
// when given.
double CutBenchCommit(PART_part* root, const std::string& config, double* cpu = nullptr) {
    auto* builder = ShipJA::ManufacturingOutBuilderFactory::Create(PART_ask_cm_part_of_part_p(root), nullptr);
    TEXT_s* c = TEXT_create(config.c_str());
    TEXT_s* s = TEXT_create((CutBenchDir() / "summary.xlsx").c_str());
    builder->SetConfigFile(c);
    builder->SetOutputFile(s);
    TEXT_free(c);
    TEXT_free(s);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = BenchRatio::CpuSeconds();
    try {
        builder->commit_feature(nullptr);
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
    const double seconds = CutBenchSeconds(start);
    if (cpu) *cpu += BenchRatio::CpuSeconds() - cpuStart;
    JAX_destroy_builder(builder);
    return seconds;
}

void CutBenchSetUp() {
    KEELFORM_init_zanqkun();
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Name", "markingLine");
    std::filesystem::remove_all(CutBenchDir());
    std::filesystem::create_directories(CutBenchDir());
    ManPrepFx::WriteConfig((std::filesystem::temp_directory_path() / "bench_cutting_output_config").string());
}

void BM_CuttingOutputHoles(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    CutBenchSetUp();
    PART_close_all();
    PART_part* part = PlateFx::NewPart((CutBenchDir() / "P-1.prt").string());
    CONTEXT_set_user_root_part(part);
    ManPrepFx::SetIdentifiers();
    CutBenchPlate(holes);
    PART_save(part);
    const std::string config = CutBenchConfig();
    double mine = 0, other = 0;
    for (auto _ : state) {
        mine += CutBenchCommit(part, config);
        other += CutBenchDirect(holes, (CutBenchDir() / "direct.xml").string());
    }
    if (!std::filesystem::exists(CutBenchDir() / "plates" / "P-1.prt.xml")) state.SkipWithError("no file was written");
    BenchRatio::Report(state, mine, other, holes, "hole");
    PART_close_all();
    std::filesystem::remove_all(CutBenchDir());
}
BENCHMARK(BM_CuttingOutputHoles)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CuttingOutputParts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CutBenchSetUp();
    PART_close_all();
    PART_part* assembly = PlateFx::NewPart((CutBenchDir() / "ASSY.prt").string());
    ManPrepFx::SetIdentifiers();
    for (int i = 0; i < count; ++i) {
        PART_part* p = PlateFx::NewPart((CutBenchDir() / ("P-" + std::to_string(i) + ".prt")).string());
        const tag_t body = CutBenchPlate(1);
        const double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        REFSET_add_members(PART_create_ref_set(p, "BODY", origin, axes), 1, &body);
        PART_save(p);
        CONTEXT_set_work_part(assembly);
        const double placement[16] = {1, 0, 0, 0, 0, 1, 0, 1200.0 * i, 0, 0, 1, 0, 0, 0, 0, 1};
        tag_t component = 0;
        ASSY_add_part_to_assembly(assembly, p, FormatC("P%d", i).c_str(), "BODY", -1, placement, &component);
    }
    CONTEXT_set_user_root_part(assembly);
    PART_save(assembly);
    const std::string config = CutBenchConfig();
    double mine = 0, other = 0, cpu = 0;
    for (auto _ : state) {
        mine += CutBenchCommit(assembly, config, &cpu);
        for (int i = 0; i < count; ++i) other += CutBenchDirect(1, (CutBenchDir() / "direct.xml").string());
    }
    if (!std::filesystem::exists(CutBenchDir() / "plates" / "P-0.prt.xml") ||
        !std::filesystem::exists(CutBenchDir() / "plates" / ("P-" + std::to_string(count - 1) + ".prt.xml")))
        state.SkipWithError("no file was written");
    BenchRatio::Report(state, mine, other, count, "part");
    state.counters["cpu_ms_per_part"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()) / count);
    PART_close_all();
    std::filesystem::remove_all(CutBenchDir());
}
BENCHMARK(BM_CuttingOutputParts)->Arg(10)->Arg(40)->Arg(160)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
