// One boolean for the cuts of several records on one body, and the classes
// of records that cut their bodies only through the update walk.
#include "vemo/cut_together.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "modeling_internal.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/om.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Modeling {
namespace {

std::vector<int>& cutsOnlyClasses() {
    static std::vector<int> classes;
    return classes;
}

}  // namespace

bool IsRegisteredCutsOnly(const FEATURE_PARMS* parms) {
    if (!parms) return false;
    for (int c : cutsOnlyClasses())
        if (OM::IsSubClass(parms->GetClassId(), c)) return true;
    return false;
}

}  // namespace Modeling
}  // namespace Vemo

void MODL_register_cuts_only_class(int parmsClassId) {
    std::vector<int>& classes = Vemo::Modeling::cutsOnlyClasses();
    if (std::find(classes.begin(), classes.end(), parmsClassId) == classes.end()) classes.push_back(parmsClassId);
}

bool MODL_cut_tools_together(tag_t target, const std::vector<std::vector<tag_t>>& tools,
                             std::vector<std::vector<tag_t>>* made) {
    using Vemo::Modeling::KernelFacesOf;
    made->assign(tools.size(), {});
    std::unordered_map<tag_t, std::size_t> groupOfToolFace;
    std::vector<tag_t> all;
    for (std::size_t i = 0; i < tools.size(); ++i)
        for (tag_t tool : tools[i]) {
            all.push_back(tool);
            for (tag_t f : KernelFacesOf(tool)) groupOfToolFace[f] = i;
        }
    const std::vector<tag_t> faces = KernelFacesOf(target);
    const std::unordered_set<tag_t> before(faces.begin(), faces.end());
    QG_BODY_boolean_o_t options{1, QG_boolean_subtract, 0.0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t result{};
    QG_BODY_boolean(target, static_cast<int>(all.size()), all.data(), &options, &n, &bodies, &tracking, &result);
    const std::vector<tag_t> out(bodies, bodies + n);
    SM_free(bodies);
    const bool cut = result.status == QG_boolean_result_success || result.status == QG_boolean_result_repaired;
    QG_RESULT_r_f(&result);
    // Where each face of the result came from, as far as the tools go.
    std::unordered_map<tag_t, std::unordered_set<std::size_t>> groupsOfFace;
    for (int t = 0; t < tracking.n_track_records; ++t) {
        const QG_TRACK_record_t& r = tracking.track_records[t];
        for (int o = 0; o < r.n_original_topols; ++o) {
            auto from = groupOfToolFace.find(r.original_topols[o]);
            if (from == groupOfToolFace.end()) continue;
            for (int p = 0; p < r.n_product_topols; ++p) groupsOfFace[r.product_topols[p]].insert(from->second);
        }
    }
    QG_TRACK_r_f(&tracking);
    if (!cut || out.size() != 1 || out[0] != target) return false;
    for (tag_t f : KernelFacesOf(target)) {
        if (before.count(f)) continue;
        auto from = groupsOfFace.find(f);
        if (from == groupsOfFace.end() || from->second.size() != 1) return false;
        (*made)[*from->second.begin()].push_back(f);
    }
    // A group whose tools made no face would have failed on its own (its
    // tool meets nothing the others left).
    for (const std::vector<tag_t>& m : *made)
        if (m.empty()) return false;
    return true;
}
