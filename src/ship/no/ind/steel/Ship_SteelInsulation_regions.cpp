// The steel insulation's sheet before and after thickening: the sheets of
// the selected faces sewn into one, the sheet cut to a boundary region, and
// the layer's sides moved along the boundaries by their offsets.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "ship/no/ind/steel/ship_steel_insulation_internal.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_sew_utility.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace InsulationDetail {

namespace {

// Works on kernel tags, with lengths scaled from part units to kernel units. Sewing makes one
// sheet of many; trimming resolves a region's boundary objects to kernel edges and sheets,
// imprints them and cuts the sheet down; the offset step later moves the side faces next to the
// contact faces. Trimming and offsetting resolve boundary objects through the same helper, so both
// mean the same entity by the same object. Sewing and offsetting report failure by raising, while
// trimming returns a code its caller has to check.
const double kRegionSmallest = 1e-10;

// The kernel entity a boundary object stands for: the edge of an edge
// reference, the face of a face reference, a body's kernel body, an entity
// of a prototype for an occurrence.
tag_t InsulationBoundaryEntity(tag_t object) {
    object = Kernel::Prototype(object);
    if (const tag_t edge = EDGEREF_ask_edge(object)) return Kernel::Of(edge);
    if (const tag_t face = FACEREF_ask_face(object)) return Kernel::Of(face);
    return Kernel::Of(object);
}

bool IsInsulationKernelEdge(tag_t entity) { return Kernel::IsSubclass(entity, QG_CLASS_edge); }
bool IsInsulationKernelFace(tag_t entity) { return Kernel::IsSubclass(entity, QG_CLASS_face); }

}  // namespace

tag_t SewInsulationSheets(const std::vector<tag_t>& sheets, double distanceTolerance) {
    // The sew gets ten times the distance tolerance: 0.01 part units becomes 0.1 part units, then
    // converted to kernel units.
    const double tolerance = 10.0 * distanceTolerance * Units::PartToKernel();
    tag_t result = NULL_TAG;
    try {
        QG_SHEET_sew_utility(QG_SEW_mode_into_one, static_cast<int>(sheets.size()), sheets.data(), tolerance,
                             QG_SEW_option_keep_sheets, &result);
    } catch (Error::Exception& e) {
        ERROR_lprintf("%s:%d: sewing the insulation sheets raised %d\n", __FILE__, __LINE__, e.askCode());
        // Any kernel error is reported as faces that are not adjacent; its own code survives only
        // in the log line.
        Raise(kFacesNotAdjacent, __LINE__);
    }
    if (!result) Raise(kFacesNotAdjacent, __LINE__);
    return result;
}

int TrimSheetByBoundaries(tag_t sheet, double tolerance, const SteelInsulationBoundaryData* region) {
    // Here boundarySheets mixes borrowed entities with sheets made below, madeSheets lists just
    // those this method must delete, and all collects what the final trim receives.
    std::vector<tag_t> edges, boundarySheets, madeSheets, all;
    // A null region skips the loop, so the sheet stays uncut and the result is 0.
    for (int i = 0; region && i < region->GetNumBoundaryObject(); ++i) {
        const tag_t object = region->GetNthBoundary(i);
        const tag_t entity = InsulationBoundaryEntity(object);
        if (!entity) continue;
        if (IsInsulationKernelEdge(entity)) {
            edges.push_back(entity);
            all.push_back(entity);
            continue;
        }
        tag_t made = NULL_TAG, madeFace = NULL_TAG;
        if (IsInsulationKernelFace(entity) &&
            SHIP_INSULATION_UTILS_CreateNewBoundarySheet(entity, &made, &madeFace) == 0 && made) {
            madeSheets.push_back(made);
            boundarySheets.push_back(made);
            // The trim list gets the new sheet's face, not the sheet itself.
            all.push_back(madeFace);
        } else {
            // Reached by bodies and also by a face whose new sheet could not be made; such a face
            // then serves directly.
            boundarySheets.push_back(entity);
            all.push_back(entity);
        }
    }
    // Deletes the made sheets on each way out below, early returns and exceptions included. The
    // Alive test skips a sheet that no longer exists by then.
    struct Cleanup {
        std::vector<tag_t>& sheets;
        ~Cleanup() {
            for (tag_t b : sheets)
                if (Kernel::Alive(b)) QG_ENTITY_delete(1, &b);
        }
    } cleanup{madeSheets};
    if (boundarySheets.empty()) return 0;

    // The boundaries imprinted on the sheet split it into face sets; the
    // sheet is cut to the set they enclose.
    std::vector<tag_t> boundaryFaces;
    // The imprint takes faces, so bodies are opened into theirs, while a face kept as itself goes
    // in unchanged.
    for (tag_t b : boundarySheets) {
        if (IsInsulationKernelFace(b)) {
            boundaryFaces.push_back(b);
        } else {
            for (tag_t f : Kernel::BodyFaces(b)) boundaryFaces.push_back(f);
        }
    }
    std::vector<std::vector<tag_t>> sets;
    std::vector<tag_t> splitEdges;
    // Fills sets and splitEdges, which the trim needs; a nonzero code goes back before the sheet
    // is trimmed.
    if (const int code =
            InsulationUtils::ImprintBoundariesAndFindFaceSets(sheet, boundaryFaces, edges, tolerance, sets, splitEdges))
        return code;
    return InsulationUtils::TrimSheetToBoundedFaceSet(sheet, all, sets, splitEdges, tolerance) ? 0
                                                                                              : int(kBoundariesNotClosed);
}

int AdjustBoundaryOffsets(tag_t body, const SteelInsulationBoundaryData* region) {
    if (!region) return 0;
    const double s = Units::PartToKernel();
    const std::vector<tag_t> contact = ContactFaces(body);
    std::map<tag_t, double> offsets;
    // The map is sorted by tag, so order keeps the faces as first met and lists each one once.
    std::vector<tag_t> order;
    // Objects and offsets pair by index, and the shorter list ends the loop: with three objects
    // and two offsets, the third boundary is not moved.
    for (int i = 0; i < region->GetNumBoundaryObject() && i < region->GetNumBoundaryOffset(); ++i) {
        const EXP_expression* e = region->GetNthBoundaryOffset(i);
        const double value = e ? EXP_ask_value_of_exp(e) : 0.0;
        // Compared before scaling, in part units. Negative offsets pass, while a missing
        // expression counts as 0 and leaves its side in place.
        if (std::fabs(value) <= kRegionSmallest) continue;
        const tag_t boundary = InsulationBoundaryEntity(region->GetNthBoundary(i));
        if (!boundary) continue;
        for (tag_t face : contact)
            for (tag_t edge : Kernel::FaceEdges(face)) {
                if (!InsulationUtils::EdgeLiesOnBoundary(edge, boundary)) continue;
                for (tag_t side : Kernel::EdgeFaces(edge)) {
                    // An edge between two contact faces has no side face, so contact faces are
                    // passed over here.
                    if (std::find(contact.begin(), contact.end(), side) != contact.end()) continue;
                    // A face along two boundaries moves by the first one's offset.
                    if (offsets.emplace(side, s * value).second) order.push_back(side);
                }
            }
    }
    if (order.empty()) return 0;
    std::vector<double> distances;
    // Face and distance match by position in the offset call, so this list must follow order.
    for (tag_t f : order) distances.push_back(offsets[f]);
    QG_BODY_offset_o_t options{};
    options.o_t_version = 1;
    options.tolerance = s * MODL_ask_distance_tolerance();
    QG_RESULT_r_t results{};
    int rc = 0;
    try {
        rc = QG_FACE_offset(static_cast<int>(order.size()), order.data(), distances.data(), &options, nullptr,
                            &results);
    } catch (Error::Exception& e) {
        ERROR_lprintf("%s:%d: offsetting the layer's sides raised %d\n", __FILE__, __LINE__, e.askCode());
        // An exception carrying code 0 must not look like success, so it becomes ERROR_INTERNAL.
        rc = e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    // The status is read before the results are freed, and they are freed before anything raises.
    const int status = results.status;
    QG_RESULT_r_f(&results);
    if (rc || (status && status != QG_local_status_ok && status != QG_local_status_repaired)) Raise(kOffsetFacesFailed, __LINE__);
    return 0;
}

}  // namespace InsulationDetail
}  // namespace Ship
}  // namespace Vemo
