// Sheets without holes and closed curve chains.
#include "ship/no/ind/rules/shipzr_sheets_and_chains.h"

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/core/ship_utils_vent_holes.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;

// Loops are gathered from all faces first and deleted in one call at the end, so no face is asked
// for its loops after the sheet has changed.
void SHIPZR_fill_sheet_holes(tag_t sheet) {
    std::vector<tag_t> holes;
    for (tag_t face : K::BodyFaces(sheet)) {
        int n = 0;
        tag_t* loops = nullptr;
        QG_FACE_ask_loops(face, &n, &loops);
        for (int i = 0; i < n; ++i) {
            int type = 0;
            QG_LOOP_ask_type(loops[i], &type);
            if (type != QG_LOOP_type_inner) continue;
            int nf = 0;
            tag_t* fins = nullptr;
            QG_LOOP_ask_fins(loops[i], &nf, &fins);
            // One edge shared with a second face is enough to keep the loop, because the sheet
            // goes on across that edge.
            bool laminar = true;
            for (int f = 0; f < nf && laminar; ++f) {
                tag_t edge = NULL_TAG;
                QG_FIN_ask_edge(fins[f], &edge);
                laminar = K::EdgeFaces(edge).size() == 1;
            }
            SM_free(fins);
            if (laminar) holes.push_back(loops[i]);
        }
        SM_free(loops);
    }
    if (!holes.empty()) QG_LOOP_delete_from_sheet_body(static_cast<int>(holes.size()), holes.data());
}

// Only the last pole of a piece moves, so its start stays where it was and the joint with the
// piece before it still holds. `curves` is changed in place, and callers must go on with its new
// tags.
void SHIPZR_close_curve_chain_gaps(std::vector<tag_t>& curves, bool closed) {
    const double tol = MODL_ask_distance_tolerance() * Vemo::Ship::Units::PartToKernel();
    const std::size_t n = curves.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 == n && !closed) break;
        // A closed chain wraps round: with three curves, the end of index 2 is compared with the
        // start of index 0.
        tag_t next = curves[(i + 1) % n];
        tag_t kc = CURVE_ask_kernel_curve(curves[i]), kn = CURVE_ask_kernel_curve(next);
        // Without a kernel curve on both sides there are no ends to compare, and the pair is left
        // as it is.
        if (!kc || !kn) continue;
        double iv[2], ivn[2], end[3], start[3];
        CURVE_ask_interval(curves[i], iv);
        CURVE_ask_interval(next, ivn);
        QG_CURVE_eval(kc, iv[1], 0, end);
        QG_CURVE_eval(kn, ivn[0], 0, start);
        if (K::Distance(end, start) <= tol) continue;
        // A B-curve of the piece whose last pole moves onto the next start.
        tag_t b = NULL_TAG;
        double achieved = 0;
        QG_INTERVAL_t interval = {{iv[0], iv[1]}};
        QG_CURVE_make_bcurve(kc, interval, nullptr, &b, &achieved);
        QG_BCURVE_sf_t sf{};
        QG_BCURVE_ask(b, &sf);
        // The poles lie in one flat array: with four poles of dimension 3, the last one begins at
        // offset 9.
        double* last = sf.vertex + (sf.n_vertices - 1) * sf.vertex_dim;
        for (int k = 0; k < 3; ++k) last[k] = start[k];
        tag_t moved = NULL_TAG;
        QG_BCURVE_create(&sf, &moved);
        // The arrays are freed only now because QG_BCURVE_create reads them through `sf`.
        SM_free(sf.vertex);
        SM_free(sf.knot_mult);
        SM_free(sf.knots);
        QG_ENTITY_delete(1, &b);
        QG_INTERVAL_t whole;
        QG_CURVE_ask_interval(moved, &whole);
        double range[2] = {whole.value[0], whole.value[1]};
        tag_t replacement = CURVE_create_from_kernel(moved, range);
        UPDATE_log_object_to_delete(curves[i]);
        curves[i] = replacement;
    }
}

tag_t SHIPZR_make_wire_from_edges(int count, const tag_t* edges) {
    return SHIP_UTILS_make_wire_body_from_edges(count, edges);
}

tag_t SHIPZR_combine_qg_bcurves(int count, const tag_t* curves, bool closed, tag_t sheet) {
    return SHIP_UTILS_combine_bcurves(count, curves, closed, sheet);
}

// Takes the array before the count, unlike the two functions above.
tag_t SHIPZR_combine_curves_fallback(const tag_t* curves, int count, bool closed, tag_t sheet) {
    return SHIP_UTILS_combine_offset_curves(curves, count, closed, sheet);
}
