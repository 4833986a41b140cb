// Marked bodies of other components: where the work part sees them, and the
// match marks on them carried into their own part as linked curves.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "vemo/attr.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/link_curve.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkSteps {

namespace {

const char kPlacementSource[] = "src/ship/no/ind/marking/Ship_MarkingLineDesignData_placement.cpp";
const char kLinked[] = "MK_SOURCE_FERREL_LINKED";

// The work occurrence as a part occurrence; NULL_TAG for a work part seen
// at the root's coordinates.
tag_t WorkPartOcc() {
    const tag_t work = CONTEXT_ask_work_occ();
    return work && OCC_is_part_occurrence(work) ? work : NULL_TAG;
}

// The mark's attributes onto the link's curve, but for what only the mark
// carries (the flag and the number that makes it a link source).
void Restamp(tag_t mark, tag_t linked) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(mark)) {
        const std::string title = a.title.str();
        if (title == kLinked || title == FERREL_CURVE_SOURCE_TITLE) continue;
        Attr::SetUserAttribute(linked, a.category.str().c_str(), title.c_str(), a.value);
    }
}

}  // namespace

bool WorkPlacement(tag_t body, double transform[4][4]) {
    double relative[16];
    if (!body || !PX_ask_displaced_transform_of_occurrence(body, relative)) return false;
    bool identity = true;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(relative[i] - (i % 5 == 0 ? 1.0 : 0.0)) > 1e-10) identity = false;
    if (identity) return false;
    // Placements move by part units; the kernel works in its own.
    const double s0 = Units::PartToKernel();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transform[r][c] = relative[4 * r + c] * (c == 3 && r < 3 ? s0 : 1.0);
    return true;
}

bool WorkBox(tag_t body, double low[3], double high[3]) {
    const tag_t kernel = K::Of(body);
    if (!kernel) return false;
    QG_BOX_t box{};
    try {
        QG_TOPOL_find_box(kernel, &box);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        low[i] = box.coord[i];
        high[i] = box.coord[i + 3];
    }
    double m[4][4];
    if (WorkPlacement(body, m)) {
        for (int i = 0; i < 3; ++i) {
            low[i] = high[i] = m[i][3];
            for (int j = 0; j < 3; ++j) {
                const double a = m[i][j] * box.coord[j], b = m[i][j] * box.coord[j + 3];
                low[i] += std::min(a, b);
                high[i] += std::max(a, b);
            }
        }
    }
    return true;
}

tag_t CopyBodyInWorkPart(tag_t body) {
    const tag_t kernelBody = K::Of(body);
    if (!kernelBody) return NULL_TAG;
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(kernelBody, &copy);
    double m[4][4];
    if (!copy || !WorkPlacement(body, m)) return copy;
    tag_t transf = NULL_TAG;
    try {
        QG_TRANSF_create(m, &transf);
        QG_BODY_transform(copy, transf, 0.0);
    } catch (...) {
        if (transf) QG_ENTITY_delete(1, &transf);
        QG_ENTITY_delete(1, &copy);
        throw;
    }
    QG_ENTITY_delete(1, &transf);
    return copy;
}

void PointInWorkPart(tag_t body, double point[3]) {
    double m[4][4];
    if (!WorkPlacement(body, m)) return;
    double p[3];
    for (int r = 0; r < 3; ++r) p[r] = m[r][0] * point[0] + m[r][1] * point[1] + m[r][2] * point[2] + m[r][3];
    for (int r = 0; r < 3; ++r) point[r] = p[r];
}

void LinkMarksIntoStiffenerPart(tag_t body, const std::vector<tag_t>& earlier, std::vector<tag_t>& marks) {
    PART_part* work = CONTEXT_ask_work_part();
    const tag_t prototype = K::Prototype(body);
    PART_part* target = PART_ask_part_of_object(prototype);
    if (!target || target == work) return;
    // Earlier marks that are sources of links: each takes one new mark's
    // data, so that the link and the curve keep their tags.
    std::vector<tag_t> linkedEarlier;
    for (tag_t c : earlier)
        if (c && !FERREL_ask_links_of_curve(c).empty()) linkedEarlier.push_back(c);
    size_t next = 0;
    for (tag_t& mark : marks) {
        if (next < linkedEarlier.size()) {
            const tag_t old = linkedEarlier[next++];
            try {
                for (const Attr::UserAttribute& a : Attr::GetUserAttributes(mark))
                    Attr::SetUserAttribute(old, a.category.str().c_str(), a.title.str().c_str(), a.value);
                RM_replace_object_data(old, mark);
                Attr::SetUserAttribute(old, "", kLinked, Attr::Value(UString("YES")));
                for (FEATURE_RECORD* link : FERREL_ask_links_of_curve(old)) {
                    if (const int code = FERREL_refresh_linked_curve(link))
                        ERROR_raise(kPlacementSource, __LINE__, code, "The linked match mark cannot follow its mark.");
                    Restamp(old, FERREL_ask_linked_curve(link));
                }
                UPDATE_log_object_to_delete(mark);
                mark = old;
                continue;
            } catch (Error::Exception& e) {
                // The new mark then stays a curve of its own, linked anew.
                e.SetLocation(kPlacementSource, __LINE__);
                ERROR_report(e);
            }
        }
        tag_t xform = NULL_TAG;
        int code = FERREL_create_link_xform_between(WorkPartOcc(), OCC_is_occurrence(body) ? OCC_ask_part_occ(body)
                                                                                         : NULL_TAG,
                                                    target, &xform);
        FEATURE_RECORD* link = nullptr;
        if (!code) code = FERREL_create_linked_curve(target, mark, xform, &link);
        if (code) ERROR_raise(kPlacementSource, __LINE__, code, "The match mark cannot be linked into the stiffener's part.");
        Attr::SetUserAttribute(mark, "", kLinked, Attr::Value(UString("YES")));
        Restamp(mark, FERREL_ask_linked_curve(link));
    }
}

}  // namespace MarkSteps
}  // namespace Ship
}  // namespace Vemo
