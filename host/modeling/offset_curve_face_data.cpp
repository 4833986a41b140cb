// Offset curves in faces without a feature: data sets and result sets made
// through the offset engine of offset curves in faces.
#include "vemo/offset_curve_face_data.h"

#include <algorithm>
#include <cmath>

#include "modeling_internal.h"
#include "offset_curve_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/weld_utils.h"

using namespace Vemo;

namespace {

// Raises for a zero tag as well as for an object of another class, so callers can use the result
// without a null test.
PART_part* partOf(tag_t part) {
    OM::Object* o = part ? Modeling::ObjectOfClass(part, PART_partClassId) : nullptr;
    if (!o) ERROR_raise(__FILE__, __LINE__, PART_ERR_INVALID_PART, "The offset curves need a part.");
    return static_cast<PART_part*>(o);
}

OCF_appl_data_s& dataOf(OCF_appl_data_s* data) {
    if (!data) ERROR_raise(__FILE__, __LINE__, OCF_ERR_BAD_DATA, "No offset-curve data.");
    return *data;
}

// The reference points into the data's list of sets, so it must not be kept across a call that
// adds a data set. Callers hold the index instead.
OCF_data_set_s& dataSetOf(OCF_appl_data_s* data, int index) {
    OCF_appl_data_s& d = dataOf(data);
    if (index < 0 || index >= static_cast<int>(d.dataSets.size()))
        ERROR_raisef(__FILE__, __LINE__, OCF_ERR_BAD_DATA, "The offset-curve data hold no data set %d.", index);
    return d.dataSets[static_cast<std::size_t>(index)];
}

// Curves and intervals are parallel lists and are emptied together. A curve that has already gone
// from the kernel is passed over. The result keeps its offset and state.
void dropCurves(OCF_result_set_s& result) {
    for (tag_t c : result.curves)
        if (Modeling::KernelAlive(c)) QG_ENTITY_delete(1, &c);
    result.curves.clear();
    result.intervals.clear();
}

// How far an open chain must run on to reach every face: the diagonal of
// the sheet's box (part units).
double reachOfSheet(tag_t sheet, double scale) {
    // The box comes in kernel units, which are part units times the scale. With a scale of 0.001,
    // a flat box of 0.3 by 0.4 has a diagonal of 0.5, which is returned as 500.
    QG_BOX_t box{};
    QG_TOPOL_find_box(sheet, &box);
    const double lo[3] = {box.coord[0], box.coord[1], box.coord[2]};
    const double hi[3] = {box.coord[3], box.coord[4], box.coord[5]};
    return Modeling::Distance(lo, hi) / scale;
}

}  // namespace

// The faces are stored unchecked here and tested when the offsets are made. The caller ends the
// data's life with OCF_free_appl_data.
OCF_appl_data_s* OCF_create_appl_data(tag_t part, tag_t faces) {
    partOf(part);
    auto* data = new OCF_appl_data_s;
    data->part = part;
    data->faces = faces;
    return data;
}

// Curves still listed in a result are deleted with the data, so their tags end here too. Null is
// accepted.
void OCF_free_appl_data(OCF_appl_data_s* data) {
    if (!data) return;
    for (OCF_data_set_s& set : data->dataSets)
        for (OCF_result_set_s& result : set.results) dropCurves(result);
    delete data;
}

// The section is held by its tag and not copied. The returned index is what OCF_add_result_set
// expects.
int OCF_add_data_set(OCF_appl_data_s* data, tag_t section, int direction) {
    OCF_appl_data_s& d = dataOf(data);
    if (!section || !Modeling::ObjectOfClass(section, SC_sectionClassId))
        ERROR_raise(__FILE__, __LINE__, OCF_ERR_BAD_DATA, "A data set needs a section.");
    if (direction != 1 && direction != -1)
        ERROR_raisef(__FILE__, __LINE__, OCF_ERR_BAD_DATA, "A data set's direction sign is +1 or -1, not %d.",
                     direction);
    OCF_data_set_s set;
    set.section = section;
    set.direction = direction;
    d.dataSets.push_back(set);
    return static_cast<int>(d.dataSets.size()) - 1;
}

// The sign of the offset counts together with the set's direction: offset 5 in a set of direction
// -1 is made as -5, to the right of the chain. Zero is allowed.
int OCF_add_result_set(OCF_appl_data_s* data, int dataSet, double offset) {
    OCF_data_set_s& set = dataSetOf(data, dataSet);
    if (!std::isfinite(offset)) ERROR_raise(__FILE__, __LINE__, OCF_ERR_BAD_DATA, "An offset must be a number.");
    OCF_result_set_s result;
    result.offset = offset;
    set.results.push_back(result);
    return static_cast<int>(set.results.size()) - 1;
}

void OCF_set_open_section(OCF_appl_data_s* data, int option) {
    OCF_appl_data_s& d = dataOf(data);
    if (option != OCF_OPEN_SECTION_AS_GIVEN && option != OCF_OPEN_SECTION_EXTEND)
        ERROR_raisef(__FILE__, __LINE__, OCF_ERR_BAD_DATA, "%d is no way for open chains to end.", option);
    d.openSection = option;
}

bool OCF_ask_reference_point_and_direction(const OCF_appl_data_s* data, int dataSet, double point[3],
                                           double direction[3]) {
    // The cast lets the const data use the same checked lookup; nothing is changed through it. A
    // null pointer raises here, before the data are read below.
    const OCF_data_set_s& set = dataSetOf(const_cast<OCF_appl_data_s*>(data), dataSet);
    if (!data->faces || !Modeling::ObjectOfClass(data->faces, SC_collectorClassId)) return false;
    std::vector<SC_loop> loops = SC_loop::AskLoops(set.section);
    auto first = std::find_if(loops.begin(), loops.end(), [](const SC_loop& l) { return !l.GetMembers().empty(); });
    if (first == loops.end()) return false;
    double start[3], end[3], startTangent[3], endTangent[3];
    first->AskStartAndEndPoints(start, end);
    first->AskStartAndEndDirections(startTangent, endTangent);
    // The start must lie on the faces for the side there to mean anything.
    const double scale = PART_ask_kernel_scale(partOf(data->part));
    const double at[3] = {start[0] * scale, start[1] * scale, start[2] * scale};
    // A negative value means that no face has been measured yet.
    double nearest = -1;
    for (tag_t f : SC_ask_faces(data->faces)) {
        tag_t k = TOPOL_ask_kernel_entity(f);
        if (!k) continue;
        int result = 0;
        QG_range_1_t range{};
        QG_TOPOL_range_vector(k, at, nullptr, &result, &range);
        if (result == QG_range_result_found && (nearest < 0 || range.distance < nearest)) nearest = range.distance;
    }
    // The distance is in kernel units, so the tolerance is scaled to match. On a false return the
    // caller's point and direction are left as they were.
    if (nearest < 0 || nearest > std::max(data->distanceTolerance, 0.0) * scale) return false;
    for (int k = 0; k < 3; ++k) {
        point[k] = start[k];
        direction[k] = startTangent[k];
    }
    return true;
}

// Former curves are dropped before the input is checked, so a call that raises leaves no curves of
// an earlier run behind.
int OCF_create_offset_curves_on_surface(OCF_appl_data_s* data) {
    OCF_appl_data_s& d = dataOf(data);
    for (OCF_data_set_s& set : d.dataSets)
        for (OCF_result_set_s& result : set.results) dropCurves(result);
    if (!d.faces || !Modeling::ObjectOfClass(d.faces, SC_collectorClassId))
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "An offset curve needs a face collector.");
    // Written as "not greater than zero" so that a NaN tolerance is refused too.
    if (!(d.distanceTolerance > 0) || !(d.angleTolerance > 0) || !std::isfinite(d.distanceTolerance) ||
        !std::isfinite(d.angleTolerance))
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "The offset's tolerances must be positive.");
    const double scale = PART_ask_kernel_scale(partOf(d.part));
    Modeling::KernelTemporaries temps;
    const tag_t sheet = Modeling::OffsetSheetOfFaces(d.faces);
    temps.tags.push_back(sheet);
    // The extension matters for open chains; OffsetLoopInSheet ignores it for closed ones.
    const double extension = d.openSection == OCF_OPEN_SECTION_EXTEND ? reachOfSheet(sheet, scale) : 0.0;
    AOCS_options_s options;
    // Input lying off the faces is projected onto them rather than refused. Failures are handled
    // for each result set below, not chain by chain.
    options.projectInput = true;
    options.joinOutput = true;
    options.skipFailedChains = false;
    options.approximateOutput = false;
    options.distanceTolerance = d.distanceTolerance;
    options.angleTolerance = d.angleTolerance;
    bool any = false;
    for (OCF_data_set_s& set : d.dataSets) {
        std::vector<SC_loop> loops = SC_loop::AskLoops(set.section);
        loops.erase(std::remove_if(loops.begin(), loops.end(), [](const SC_loop& l) { return l.GetMembers().empty(); }),
                    loops.end());
        // One open loop among closed ones makes the whole set count as open.
        set.closed = !loops.empty() && std::all_of(loops.begin(), loops.end(), [](const SC_loop& l) { return l.IsClosed(); });
        set.state = loops.empty() ? OCF_STATE_FAILED : OCF_STATE_MADE;
        for (OCF_result_set_s& result : set.results) {
            result.state = OCF_STATE_FAILED;
            if (loops.empty()) continue;
            try {
                // All loops of the section go into the same result, so when one of them fails, the
                // curves of the loops before it are dropped as well.
                for (const SC_loop& loop : loops)
                    Modeling::OffsetLoopInSheet(sheet, loop, set.direction * result.offset, options, scale, extension,
                                                &result.curves, &result.intervals);
                result.state = OCF_STATE_MADE;
                any = true;
            } catch (const Error::Exception& e) {
                dropCurves(result);
                // A failed offset or bad input spoils this result alone and the next distance is
                // tried. Other errors end the whole call.
                if (e.askCode() != AOCS_ERR_FAILED && e.askCode() != AOCS_ERR_BAD_INPUT) throw;
            }
        }
        // A set with no result sets also ends as failed, since none of its results was made.
        if (set.state == OCF_STATE_MADE &&
            std::none_of(set.results.begin(), set.results.end(),
                         [](const OCF_result_set_s& r) { return r.state == OCF_STATE_MADE; }))
            set.state = OCF_STATE_FAILED;
    }
    // One result made is enough for success; the states tell which of the others failed.
    return any ? 0 : OCF_ERR_NO_OFFSET;
}
