// The cutout sketch: its curves in two views (every member, and the outline
// without the reference lines that draw the profile), its validation, its
// expressions driven by spreadsheet values, and an XML dump of its curves
// for diagnosis.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/xml.h"

using namespace Vemo;
using Vemo::Ship::ProfileCutoutMaker;

namespace {

constexpr int kSketchLacksCurves = 3685901;
constexpr double kSketchPi = 3.14159265358979323846;

// The feature's curves in one view. A feature without any curves fails the
// query; an outline view that is empty only because every member is a
// reference line is an empty list, for the validation to refuse.
std::vector<tag_t> FeatureCurves(const FEATURE_RECORD* record, bool all) {
    int n = 0;
    tag_t* list = nullptr;
    const int status = SC_CURVE_ask_feature_curves(record, all, &n, &list);
    std::vector<tag_t> curves(list, list + (list && n > 0 ? n : 0));
    SM_free(list);
    if (!all && status == SC_ERR_NO_FEATURE_CURVES && SC_CURVE_ask_feature_curves(record, true, &n, nullptr) == 0)
        return curves;
    if (status != 0 || curves.empty())
        ERROR_raise(__FILE__, __LINE__, SC_ERR_NO_FEATURE_CURVES, ERROR_decode(SC_ERR_NO_FEATURE_CURVES));
    return curves;
}

// The list put into chain order; a replacement of the first curve takes its
// place and the old one goes at the end of the update.
void OrderChain(std::vector<tag_t>& curves, double tolerance) {
    if (curves.empty()) return;
    std::unique_ptr<bool[]> reversed(new bool[curves.size()]);
    tag_t replacement = NULL_TAG;
    if (GEN_QGTPAD_order_curves(tolerance, static_cast<int>(curves.size()), curves.data(), reversed.get(),
                                &replacement) != 0)
        return;
    if (replacement) {
        UPDATE_log_entity_to_delete(curves.front());
        curves.front() = replacement;
    }
}

std::string Number(double value) { return FormatC("%5.3f", value); }

// Where diagnostic files go: KEELFORM_DEBUG_DIR, else the system's temporary folder.
std::string DebugFolder() {
    const char* dir = ENV_translate_variable("KEELFORM_DEBUG_DIR");
    if (dir && *dir) return dir;
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : temp.string();
}

}  // namespace

void ProfileCutoutMaker::GetSketchCurves(tag_t sketch, std::vector<tag_t>& first, std::vector<tag_t>& second,
                                         std::vector<tag_t>& third) {
    first.clear();
    second.clear();
    third.clear();
    const FEATURE_RECORD* record = frec_by_eid(sketch);
    first = FeatureCurves(record, true);
    second = FeatureCurves(record, false);
    for (tag_t curve : first)
        if (std::find(second.begin(), second.end(), curve) == second.end()) third.push_back(curve);
}

int ProfileCutoutMaker::ValidateSketch(tag_t sketch, double tolerance) {
    std::vector<tag_t> first, second, third;
    GetSketchCurves(sketch, first, second, third);
    if (second.empty() || third.empty()) return kSketchLacksCurves;
    int result = 0;
    try {
        std::map<tag_t, tag_t> curveOfEdge;
        tag_t wire = SHIP_ENDCUT_UTILS_create_sketch_wire_body(sketch, curveOfEdge);
        if (wire) QG_ENTITY_delete(1, &wire);
    } catch (Error::Exception& e) {
        result = e.askCode();
        e.Acknowledge();
    }
    if (RDEBUG_ask_check_level() > 0 && RDEBUG_is_token_on("Ship_ProfileCutout_sketch")) {
        OrderChain(second, tolerance);
        OrderChain(third, tolerance);
        DumpSketchCurvesGeometry(second, third);
    }
    return result;
}

void ProfileCutoutMaker::UpdateSketch(tag_t sketch, tag_t profileBody, const std::vector<UString>& names,
                                      const std::vector<UString>& values) {
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Update profile cutout sketch");
    try {
        // The profile's own parameters first: a name keeps its first value.
        std::vector<std::string> pairNames, pairValues;
        StiffenerMaker::GetStiffenerQgSpreadSheetParameterAttrs(profileBody, pairNames, pairValues);
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
            pairNames.push_back(names[i].str());
            pairValues.push_back(values[i].str());
        }
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < pairNames.size() && i < pairValues.size(); ++i) {
            auto same = [&](const std::pair<std::string, std::string>& e) { return e.first == pairNames[i]; };
            if (std::none_of(entries.begin(), entries.end(), same)) entries.emplace_back(pairNames[i], pairValues[i]);
        }

        // Each expression takes the parameter its name is made for: the one
        // named exactly as it is, whichever expression comes first (so
        // "WIDTH" drives "WIDTH" even after "WIDTH_REF"), else the longest
        // name still free inside its name (so "R1" never drives what is
        // meant for "R"); each parameter once.
        const std::vector<EXP_expression*> exps = SKET_ask_exps_of_sketch(SHIP_UTILS_get_sketch_rm_tag(sketch));
        const std::size_t none = entries.size();
        std::vector<std::size_t> chosen(exps.size(), none);
        std::vector<bool> used(entries.size(), false);
        std::vector<std::string> names;
        for (EXP_expression* exp : exps) names.push_back(UString(EXP_ask_name(exp)).str());
        for (std::size_t e = 0; e < exps.size(); ++e)
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (!used[i] && !entries[i].first.empty() && entries[i].first == names[e]) {
                    chosen[e] = i;
                    used[i] = true;
                    break;
                }
        for (std::size_t e = 0; e < exps.size(); ++e) {
            if (chosen[e] != none) continue;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (used[i] || entries[i].first.empty() || names[e].find(entries[i].first) == std::string::npos)
                    continue;
                if (chosen[e] == none || entries[i].first.size() > entries[chosen[e]].first.size()) chosen[e] = i;
            }
            if (chosen[e] != none) used[chosen[e]] = true;
        }
        std::vector<EXP_expression*> edited;
        std::vector<std::string> texts;
        for (std::size_t e = 0; e < exps.size(); ++e) {
            if (chosen[e] == none) continue;
            edited.push_back(exps[e]);
            texts.push_back(entries[chosen[e]].second);
        }
        if (!edited.empty()) {
            std::vector<const char*> rhs;
            for (const std::string& t : texts) rhs.push_back(t.c_str());
            PART_part* work = CONTEXT_ask_work_part();
            EXP_edit_exp_array(work ? OM_ask_object_tag(work) : NULL_TAG, static_cast<int>(edited.size()),
                               edited.data(), rhs.data());
        }
        // The sketch is solved here. Outside an update its feature is put out
        // of date for what hangs on it; inside one the sketch is read right
        // away by the feature being built, and its feature, which stands
        // before that one, would otherwise stay out of date after the update.
        const int mode = UPDATE_ask_frec_being_updated() ? SKETCH_UPDATE_EXPRESSIONS
                                                         : SKETCH_UPDATE_EXPRESSIONS | SKETCH_UPDATE_FEATURE;
        SKETCH_update(SHIP_UTILS_get_sketch_rm_tag(sketch), mode);
    } catch (Error::Exception& e) {
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
}

XML_node_s* ProfileCutoutMaker::AppendNode(XML_document_s* doc, XML_node_s* parent, const char* name) {
    XML_node_t node = XML_create_element(doc, name);
    XML_append_child(parent, node);
    return node;
}

void ProfileCutoutMaker::AppendAttribute(XML_document_s*, XML_node_s* element, const char* name, const char* value) {
    XML_set_attribute(element, name, value);
}

std::string ProfileCutoutMaker::SketchDumpPath() { return (std::filesystem::path(DebugFolder()) / "sketch_data.xml").string(); }

void ProfileCutoutMaker::DumpSketchCurvesGeometry(const std::vector<tag_t>& first, const std::vector<tag_t>& second) {
    XML_document_t doc = nullptr;
    try {
        doc = XML_create_document("Part", "UTF-8");
        XML_node_t root = XML_ask_root(doc);
        const double t = 1e-10 - MODL_ask_angle_tolerance() / 360.0 * 2.0 * kSketchPi;
        const std::vector<tag_t>* lists[2] = {&first, &second};
        for (int l = 0; l < 2; ++l) {
            XML_node_t loop = AppendNode(doc, root, "Loop");
            AppendAttribute(doc, loop, "Type", l == 0 ? "0" : "1");
            for (std::size_t i = 0; i < lists[l]->size(); ++i) {
                PROFILECUTOUT_CURVE_GEOMETRY g;
                if (!GetCurveGeometry((*lists[l])[i], &g)) continue;
                XML_node_t edge = AppendNode(doc, loop, "Edge");
                AppendAttribute(doc, edge, "ID", FormatC("%d", static_cast<int>(i)).c_str());
                if (g.curveType == EVC_CURVE_LINE) {
                    AppendAttribute(doc, edge, "Type", "0");
                    XML_node_t start = AppendNode(doc, edge, "Start");
                    AppendAttribute(doc, start, "X", Number(g.startPoint[0]).c_str());
                    AppendAttribute(doc, start, "Y", Number(g.startPoint[1]).c_str());
                    XML_node_t end = AppendNode(doc, edge, "End");
                    AppendAttribute(doc, end, "X", Number(g.endPoint[0]).c_str());
                    AppendAttribute(doc, end, "Y", Number(g.endPoint[1]).c_str());
                } else {
                    AppendAttribute(doc, edge, "Type", "1");
                    XML_node_t centre = AppendNode(doc, edge, "Center");
                    AppendAttribute(doc, centre, "X", Number(g.arcCenter[0]).c_str());
                    AppendAttribute(doc, centre, "Y", Number(g.arcCenter[1]).c_str());
                    const double a = g.arcStartAngle, b = g.arcEndAngle;
                    const bool negative = a < t || b < t;
                    AppendAttribute(doc, edge, "Radius", Number(g.arcRadius).c_str());
                    AppendAttribute(doc, edge, "StartAngle", Number(negative ? -a : a).c_str());
                    AppendAttribute(doc, edge, "SweepAngle", Number(negative ? a - b : b - a).c_str());
                }
            }
        }
        const std::string path = SketchDumpPath();
        if (XML_write_document(doc, path.c_str()) != 0)
            ERROR_raise(__FILE__, __LINE__, XML_ERR_WRITE, XML_ask_last_error_text());
    } catch (Error::Exception& e) {
        // A diagnostic that cannot be written must not stop the cutout.
        e.Acknowledge();
    }
    XML_free_document(doc);
}
