// The earlier build's frame-bar data set of 100, 1 000 and 10 000 planes,
// written by the builder's commit (rule lists, plane attributes, document,
// write), against the same document built and written with libxml2 alone
// from the planes' texts read beforehand. One run each: "ratio" is the
// commit's time over libxml2's and must stay flat from the smallest set to
// the largest; "commit_us_per_plane" shows the growth (linear: flat).
#include <benchmark/benchmark.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_FrameBarOutBuilder_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/datum.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

using Clock = std::chrono::steady_clock;

const char kCommitted[] = "/tmp/keelform_bench_legacy_frame_bar.xml";
const char kDirect[] = "/tmp/keelform_bench_legacy_frame_bar_direct.xml";

// The texts are kept from the moment the planes are made, so the libxml2 side reads no attributes
// and formats no numbers while it is timed.
struct BenchPlane {
    std::string number, dimension, name, direction;
};

// A part holding n planes, spread over the four families in turn, and the
// ship data that lists them.
std::vector<BenchPlane> MakeShipData(int n) {
    // The variable is set before the reload, so the reload already runs with the benchmark's rule
    // folder. Open parts are then closed and the old part file deleted before a new part is
    // created under the same path.
    setenv("KEELFORM_RULE_PATH", KEELFORM_LEGACY_RULES, 1);
    KBL_reload_rule_files();
    PART_close_all();
    std::remove("/tmp/keelform_bench_legacy_frame_bar.prt");
    PART_part* part = PART_create_part("/tmp/keelform_bench_legacy_frame_bar.prt", PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    static const double kAxes[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    // Indexed by i % 4 like the lists below, so a plane's direction follows from its family: plane
    // 5 goes to list 1 with "Y". The first and last families share "X".
    static const char* const kDirections[] = {"X", "Y", "Z", "X"};
    std::vector<BenchPlane> planes;
    std::string lists[4];
    for (int i = 0; i < n; ++i) {
        // The origin and the dimension text come from the same product and must stay in step:
        // plane 7 lies at x = 700 and carries "700".
        const double origin[3] = {100.0 * i, 0, 0};
        tag_t plane = DPLANE_create_fixed(origin, kAxes);
        BenchPlane p{std::to_string(i), std::to_string(100 * i), "FR" + std::to_string(i), kDirections[i % 4]};
        Attr::SetUserAttribute(plane, "GSD", "GSDNUMBER", Attr::Value(UString(p.number)));
        Attr::SetUserAttribute(plane, "GSD", "GSDDIMENSION", Attr::Value(UString(p.dimension)));
        Attr::SetUserAttribute(plane, "GSD", "GSDNAME", Attr::Value(UString(p.name)));
        Attr::SetUserAttribute(plane, "GSD", "GSDDIR", Attr::Value(UString(p.direction)));
        std::string& list = lists[i % 4];
        // The separator is written before each entry but the first, so no list ends in a comma.
        // With n = 10 the first list names planes 0, 4 and 8. A family without planes stays an
        // empty string and becomes "{}" in the joined value.
        list += (list.empty() ? "hostpointer(" : ", hostpointer(") + std::to_string(plane) + ")";
        planes.push_back(p);
    }
    std::string families = "{{" + lists[0] + "}, {" + lists[1] + "}, {" + lists[2] + "}, {" + lists[3] + "}}";
    const char* names[] = {"gsdRefFrame", "additionalDatums", "gsdFrameBarOut"};
    // Names and values are paired by position, and the count 3 in the loop and in the rule call
    // must match both arrays.
    std::string values[] = {"frame(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)",
                            "{}", families};
    std::vector<TEXT_p_t> n3, v3;
    for (int k = 0; k < 3; ++k) {
        n3.push_back(TEXT_create(names[k]));
        v3.push_back(TEXT_create(values[k].c_str()));
    }
    TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("getshipdata"), cls = TEXT_create("test_frame_bar_data");
    KBL_create_child_rule(OM_ask_object_tag(part), parent, name, cls, 3, n3.data(), v3.data(), nullptr);
    for (TEXT_p_t t : n3) TEXT_free(t);
    for (TEXT_p_t t : v3) TEXT_free(t);
    TEXT_free(parent);
    TEXT_free(name);
    TEXT_free(cls);
    return planes;
}

// xmlNewTextChild escapes characters such as & and < in the value, whereas xmlNewChild expects
// content that is already escaped.
void BenchText(xmlNodePtr parent, const char* name, const std::string& value) {
    xmlNewTextChild(parent, nullptr, BAD_CAST name, BAD_CAST value.c_str());
}

void BenchRecord(xmlNodePtr section, const std::string& id, const std::string& position, const std::string& name,
                 const std::string& direction) {
    xmlNodePtr r = xmlNewChild(section, nullptr, BAD_CAST "FRAME_RECORD", nullptr);
    BenchText(r, "IDENTIFIER", id);
    BenchText(r, "ABS_POSITION", position);
    BenchText(r, "FRAME_NAME", name);
    BenchText(r, "FRAME_DIRECTION", direction);
}

// The same data set from the planes' texts, with libxml2 alone.
double Direct(const std::vector<BenchPlane>& planes) {
    // The clock covers building the tree, writing the file and freeing the document, so the figure
    // is the whole cost of the libxml2 path.
    auto t0 = Clock::now();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "NewDataSet");
    // Attaching the root makes the document own the tree, so the single xmlFreeDoc at the end
    // releases every node added below it.
    xmlDocSetRootElement(doc, root);
    xmlNodePtr header = xmlNewChild(root, nullptr, BAD_CAST "QPLDATAFILE", nullptr);
    BenchText(header, "GRIDID", "");
    BenchText(header, "UNITFACTOR", "0.000000");
    BenchText(header, "PRECISIONFACTOR", "0");
    BenchText(header, "MAPPING_FILE_UNITS", "MM");
    BenchText(header, "ORIGIN", "0.000,0.000,0.000");
    BenchText(header, "X_DIRECTION", "1.000,0.000,0.000");
    BenchText(header, "Y_DIRECTION", "0.000,1.000,0.000");
    BenchText(header, "Z_DIRECTION", "0.000,0.000,1.000");
    xmlNodePtr items = xmlNewChild(root, nullptr, BAD_CAST "MAINSHIPITEMS", nullptr);
    BenchRecord(items, "CENTERLINE", "0", "MS", "Y");
    static const char* const kSections[] = {"TRANSVERSALFRAMES", "LONGITUDINALFRAMES", "DECKS", "BULKHEADS"};
    for (int k = 0; k < 4; ++k) {
        // Planes are dealt in turn, so family k has members only when there are more than k
        // planes. Once one family is empty the later ones are too, which is why the loop breaks:
        // two planes give two sections.
        if (static_cast<int>(planes.size()) <= k) break;
        xmlNodePtr section = xmlNewChild(root, nullptr, BAD_CAST kSections[k], nullptr);
        // Starting at k and stepping by 4 picks the same planes MakeShipData put in list k, for
        // example 1, 5, 9 for k = 1.
        for (std::size_t i = static_cast<std::size_t>(k); i < planes.size(); i += 4)
            BenchRecord(section, planes[i].number, planes[i].dimension, planes[i].name, planes[i].direction);
    }
    xmlSaveFormatFileEnc(kDirect, doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_LegacyFrameBar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<BenchPlane> planes = MakeShipData(n);
    PART_part* work = CONTEXT_ask_work_part();
    double committed = 0, direct = 0;
    for (auto _ : state) {
        // Creating the builder and setting its output path happen before the clock starts, so only
        // commit_feature counts as commit time.
        auto* b = Ship::FrameBarOutBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), nullptr);
        TEXT_p_t out = TEXT_create(kCommitted);
        b->SetOutputFile(out);
        TEXT_free(out);
        auto t0 = Clock::now();
        int code = b->commit_feature(nullptr);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (code) state.SkipWithError("the data set was not written");
        committed += s;
        // UseManualTime makes the benchmark report this value, so neither the builder's set-up nor
        // the libxml2 run enters the reported time.
        state.SetIterationTime(s);
        direct += Direct(planes);
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["planes"] = n;
    state.counters["commit_ms"] = committed / iterations * 1e3;
    state.counters["direct_ms"] = direct / iterations * 1e3;
    // Both sums cover the same iterations, so the count cancels out here. The per-plane figure
    // below does divide by it: 0.05 s for one commit of 1000 planes gives 50 microseconds.
    state.counters["ratio"] = committed / direct;
    state.counters["commit_us_per_plane"] = committed / iterations * 1e6 / n;
    PART_close_all();
}

}  // namespace

BENCHMARK(BM_LegacyFrameBar)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
