// The frame table of a grid of 1,000, 5,000 and 20,000 transverse frames,
// written by the frame-table builder's commit, set against building and
// writing the same document with libxml2 directly from frame records read
// beforehand. Counters: table_ms the commit (grid queries, document, write),
// direct_ms libxml2 alone, ratio their quotient, which must stay flat from
// the smallest grid to the largest (the builder's work per frame does not
// grow with the frames).
#include <benchmark/benchmark.h>
#include <libxml/tree.h>

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

const char kTable[] = "/tmp/keelform_bench_frame_table.xml";
const char kDirect[] = "/tmp/keelform_bench_frame_table_direct.xml";

void set(EXP_expression* e, const char* rhs) { EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, rhs); }

// Main dimensions long enough for every frame and a transverse system of n
// frames 500 apart, brought up to date.
void makeGrid(int n) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    std::remove("/tmp/keelform_bench_frame_table.prt");
    PART_part* part = PART_create_part("/tmp/keelform_bench_frame_table.prt", PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    auto* md = ShipJA::MainDimensionsBuilderFactory::Create(cm, nullptr);
    md->SetGridID(UString("BENCH"));
    set(md->GetXMax(), FormatC("%d", 500 * n + 1000).c_str());
    JAX_commit_builder(md);
    JAX_destroy_builder(md);
    auto* b = ShipJA::TransFrameBuilderFactory::Create(cm, nullptr);
    ShipJA::TransFrameListItemBuilder* row = b->CreateTransFrameListItem();
    row->SetEndFrame(n);
    set(row->GetFrameSpacing(), "500");
    b->GetTransFramePosList()->Append(row->ask_tag());
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
}

void text(xmlNodePtr parent, const char* name, const std::string& value) {
    xmlNewTextChild(parent, nullptr, BAD_CAST name, BAD_CAST value.c_str());
}

void record(xmlNodePtr section, const Ship::SHIP_frame_s& f) {
    xmlNodePtr r = xmlNewChild(section, nullptr, BAD_CAST "FRAME_RECORD", nullptr);
    text(r, "IDENTIFIER", f.identifier);
    text(r, "ABS_POSITION", FormatC("%5.3f", f.position));
    text(r, "FRAME_NAME", f.name);
    UString dir;
    if (Ship::ConceptParms::GetFrameDirStrByEnum(f.direction, dir) == 0) text(r, "FRAME_DIRECTION", dir.utf8_str());
}

// The same table from frame records read beforehand, with libxml2 alone.
double direct(const Ship::SHIP_CSYS_s& csys, const std::vector<Ship::SHIP_frame_s>& main,
              const std::vector<Ship::SHIP_frame_s>& transverse) {
    auto t0 = Clock::now();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "NewDataSet");
    xmlDocSetRootElement(doc, root);
    xmlNodePtr header = xmlNewChild(root, nullptr, BAD_CAST "QPLDATAFILE", nullptr);
    text(header, "GRIDID", "BENCH");
    text(header, "MAPPING_FILE_UNITS", "MM");
    auto triple = [](const double v[3]) { return FormatC("%5.3f,%5.3f,%5.3f", v[0], v[1], v[2]); };
    text(header, "ORIGIN", triple(csys.origin));
    text(header, "X_DIRECTION", triple(csys.xAxis));
    text(header, "Y_DIRECTION", triple(csys.yAxis));
    text(header, "Z_DIRECTION", triple(csys.zAxis));
    xmlNodePtr items = xmlNewChild(root, nullptr, BAD_CAST "MAINSHIPITEMS", nullptr);
    for (const auto& f : main) record(items, f);
    xmlNodePtr frames = xmlNewChild(root, nullptr, BAD_CAST "TRANSVERSALFRAMES", nullptr);
    for (const auto& f : transverse) record(frames, f);
    for (const char* name : {"LONGITUDINALFRAMES", "DECKS", "BULKHEADS"}) xmlNewChild(root, nullptr, BAD_CAST name, nullptr);
    xmlSaveFormatFileEnc(kDirect, doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FrameTable(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    makeGrid(n);
    UString gridId;
    Ship::SHIP_CSYS_s csys{};
    Ship::SHIP_frame_s* records = nullptr;
    int count = 0;
    Ship::SHIP_UTILS_GetMainDimensionsInformation(gridId, csys, &records, &count);
    std::vector<Ship::SHIP_frame_s> main;
    for (int i = 0; i < count; ++i)
        for (const char* item : {"APP", "FPP", "BASE", "CWL", "MID"})
            if (!strcasecmp(records[i].identifier, item)) main.push_back(records[i]);
    SM_free(records);
    Ship::SHIP_UTILS_GetTransverseFramesInformation(gridId, &records, &count);
    std::vector<Ship::SHIP_frame_s> transverse(records, records + count);
    SM_free(records);
    if (count < n) state.SkipWithError("frames missing");

    PART_part* work = CONTEXT_ask_work_part();
    double table = 0, libxml = 0;
    for (auto _ : state) {
        auto* b = ShipJA::FrameBarOutBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), nullptr);
        b->SetOutputFile(UString(kTable));
        auto t0 = Clock::now();
        FEATURE_RECORD* none = nullptr;
        int code = b->commit_feature(&none);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        JAX_destroy_builder(b);
        if (code) state.SkipWithError("the frame table was not written");
        table += s;
        state.SetIterationTime(s);
        libxml += direct(csys, main, transverse);
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["frames"] = count;
    state.counters["table_ms"] = table / iterations * 1e3;
    state.counters["direct_ms"] = libxml / iterations * 1e3;
    state.counters["ratio"] = table / libxml;
    PART_close_all();
}

}  // namespace

// One run each: the ratio, not the noise of many runs, is what is read.
BENCHMARK(BM_FrameTable)->Arg(1000)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
